// The shell's keys, heard on the whole window while a vault is open (also while a text field has focus).

export type ShellKeyAction = "palette" | "gate" | "close-modal";

type KeyLike = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey">;

/**
 * Ctrl/Cmd+K opens the palette, Ctrl/Cmd+N the new-insight gate, Escape closes a modal. The letter must arrive in
 * lower case: with Shift (or Caps Lock) the combination does nothing.
 */
export function shellKeyAction(event: KeyLike): ShellKeyAction | null {
  if (event.key === "Escape") return "close-modal";
  if (!(event.ctrlKey || event.metaKey)) return null;
  if (event.key === "k") return "palette";
  if (event.key === "n") return "gate";
  return null;
}

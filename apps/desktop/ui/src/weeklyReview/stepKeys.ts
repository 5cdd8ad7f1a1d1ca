// Which key presses move the weekly review on.

const OWN_ENTER = new Set(["TEXTAREA", "BUTTON", "SELECT", "A"]);

/**
 * A plain Enter that nothing else handles: not inside a multi-line field or an editable area, not on a control that
 * Enter already activates (a focused button would otherwise act twice), not while composing text, and not taken by
 * another handler first.
 */
export function isStepKey(event: KeyboardEvent): boolean {
  if (event.key !== "Enter" || event.defaultPrevented || event.isComposing) return false;
  if (event.shiftKey || event.ctrlKey || event.metaKey || event.altKey) return false;
  const target = event.target as HTMLElement | null;
  if (!target || typeof target.tagName !== "string") return true;
  if (OWN_ENTER.has(target.tagName) || target.isContentEditable) return false;
  return true;
}

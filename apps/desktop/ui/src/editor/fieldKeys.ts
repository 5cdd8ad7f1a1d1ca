// The keys the hosting view may take over. They are decided before any editor extension sees the key.

export interface FieldKeyHandlers {
  onEnterSubmit?: () => void;
  onCtrlEnterSubmit?: () => void;
  onEscape?: () => void;
  onCtrlSSubmit?: () => void;
}

type KeyLike = Pick<KeyboardEvent, "key" | "shiftKey" | "ctrlKey" | "metaKey" | "preventDefault">;

/**
 * Handles one key for the field. True when the key is consumed (no extension sees it); false leaves it to the
 * editor's normal handling (slash menu, shortcuts, typing rules).
 */
export function handleFieldKey(event: KeyLike, handlers: FieldKeyHandlers): boolean {
  const mod = event.ctrlKey || event.metaKey;
  if (event.key === "Escape") {
    handlers.onEscape?.();
    return true;
  }
  if (event.key === "Enter" && mod && handlers.onCtrlEnterSubmit) {
    handlers.onCtrlEnterSubmit();
    return true;
  }
  if (event.key === "Enter" && !event.shiftKey && !mod && handlers.onEnterSubmit) {
    handlers.onEnterSubmit();
    return true;
  }
  if (event.key === "s" && mod && !event.shiftKey && handlers.onCtrlSSubmit) {
    event.preventDefault();
    handlers.onCtrlSSubmit();
    return true;
  }
  return false;
}

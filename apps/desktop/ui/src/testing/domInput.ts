// Driving form fields in component tests the way a user's typing reaches React: the native value setter, then the
// events React listens to.

/** Sets the value of an input, text area or select as typing would, and fires its input and change events. */
export function typeInto(field: Element | null, text: string): void {
  if (!field) throw new Error("no field to type into");
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(field, text);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  field.dispatchEvent(new Event("change", { bubbles: true }));
}

/** Moves the focus out of a field (React's onBlur listens to focusout). */
export function leave(field: Element | null): void {
  if (!field) throw new Error("no field to leave");
  field.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
  field.dispatchEvent(new FocusEvent("blur"));
}

/** The button whose trimmed text or aria-label is `label`, within `root`. */
export function buttonNamed(root: ParentNode, label: string): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].find((b) => b.textContent?.trim() === label || b.getAttribute("aria-label") === label);
  if (!found) throw new Error(`no button ${JSON.stringify(label)}`);
  return found as HTMLButtonElement;
}


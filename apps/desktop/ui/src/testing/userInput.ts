// Drives a mounted interface the way a user does: typing into fields, pressing keys, clicking and leaving fields,
// and finding buttons by what they say. Each step lets React and the store settle before it returns.

import type { Editor } from "@tiptap/core";
import { settle, settleAll } from "./render";

type Field = HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;

/**
 * Puts the whole new `value` into an input, text area or drop-down as typing or picking does: the field takes the
 * focus, its native value setter runs, then the event React listens to ("input", "change" for a drop-down).
 */
export async function typeInto(field: Element | null, value: string): Promise<void> {
  if (!field) throw new Error("no field to type into");
  const element = field as Field;
  await settle(() => {
    if (document.activeElement !== element) element.focus();
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value")!.set!.call(element, value);
    element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
  await settleAll();
}

/**
 * Moves the focus out of a field (React's onBlur listens to focusout; a field that does not hold the focus gets the
 * same events), then lets the store's writes settle.
 */
export async function leave(field: Element | null): Promise<void> {
  if (!field) throw new Error("no field to leave");
  await settle(() => {
    if (document.activeElement === field) (field as HTMLElement).blur();
    else {
      field.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
      field.dispatchEvent(new FocusEvent("blur"));
    }
  });
  await settleAll();
}

/**
 * Clicks an element, then lets React and the store's writes settle. As in the window, a press elsewhere first takes
 * the focus from the field being edited.
 */
export async function click(element: Element | null): Promise<void> {
  if (!element) throw new Error("nothing to click");
  await settle(() => {
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && focused !== document.body && !focused.contains(element)) focused.blur();
    (element as HTMLElement).click();
  });
  await settleAll();
}

/** Dispatches a key press on `target`; the returned event tells whether a handler took it (`defaultPrevented`). */
export function keyDown(target: EventTarget, key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

/** The first element matching `selector` below `within`; throws when there is none. */
export function find<T extends Element = HTMLElement>(selector: string, within: ParentNode = document.body): T {
  const found = within.querySelector<T>(selector);
  if (!found) throw new Error(`nothing matches ${selector}`);
  return found;
}

/** The first element matching `selector` below `root` whose trimmed text is `text`; throws when there is none. */
export function byText(root: ParentNode, selector: string, text: string): HTMLElement {
  const found = [...root.querySelectorAll<HTMLElement>(selector)].find((e) => e.textContent?.trim() === text);
  if (!found) throw new Error(`no ${selector} reading ${JSON.stringify(text)}`);
  return found;
}

/**
 * The first button below `within` (an element, or the first one matching a selector) whose trimmed text or accessible
 * label is `label`; throws when there is none.
 */
export function button(label: string, within: ParentNode | string = document.body): HTMLButtonElement {
  const root = typeof within === "string" ? find(within) : within;
  const found = [...root.querySelectorAll("button")].find((b) => b.textContent?.trim() === label || b.getAttribute("aria-label") === label);
  if (!found) throw new Error(`no button ${JSON.stringify(label)}`);
  return found;
}

/** The rich-text fields below `root`, in document order. */
export function richFields(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(".ProseMirror")];
}

/** The editor behind a rich-text field. */
export function editorOf(field: Element): Editor {
  return (field as unknown as { editor: Editor }).editor;
}

/** Types text at the end of a rich-text field, as one change. */
export async function typeRich(field: HTMLElement, text: string): Promise<void> {
  await settle(() => {
    const editor = editorOf(field);
    editor.commands.insertContentAt(editor.state.doc.content.size - 1, text);
  });
  await settleAll();
}

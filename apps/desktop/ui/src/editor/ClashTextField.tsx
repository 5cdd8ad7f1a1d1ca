// A field whose text holds a clash block (both devices changed the same lines and sync kept both versions) is
// edited as plain text: the markers and both versions show line by line, as they stand in the note, instead of
// being drawn as headings, rules and nested quotes. Once the last block is settled the field is no longer this one
// (`RichTextarea` turns it rich at once and hands it the focus).

import { useEffect, useLayoutEffect, useRef } from "react";
import { handleFieldKey } from "./fieldKeys";
import type { RichTextareaProps } from "./RichTextarea";
import "./clashTextField.css";

export const CLASH_NOTICE = "Merged — both versions inside. Keep what you want, then delete the marker lines.";

export interface ClashTextFieldProps extends RichTextareaProps {
  /** Told when the field gains (true) or loses (false) focus. */
  onFocusChange(focused: boolean): void;
}

export function ClashTextField(props: ClashTextFieldProps) {
  const { value, onValueChange, onBlur, onFocusChange, readOnly = false, autoFocus = false, style, minRows = 2 } = props;
  const area = useRef<HTMLTextAreaElement>(null);
  const lines = Math.max(minRows, value.split("\n").length);

  useEffect(() => {
    if (autoFocus) area.current?.focus();
  }, [autoFocus]);

  // The field grows with its text, so both versions show whole without a scroll bar of their own.
  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    element.style.height = "auto";
    if (element.scrollHeight > 0) element.style.height = `${element.scrollHeight + 2}px`;
  }, [value]);

  return (
    <div className="clash-text-field" style={style} data-testid="clash-text-field">
      <div className="clash-text-notice">{CLASH_NOTICE}</div>
      <textarea
        ref={area}
        className="clash-text-area"
        value={value}
        readOnly={readOnly}
        rows={lines}
        spellCheck={false}
        onChange={(event) => onValueChange(event.target.value)}
        onFocus={() => onFocusChange(true)}
        onBlur={() => {
          onFocusChange(false);
          onBlur?.();
        }}
        onKeyDown={(event) => {
          // Enter writes a line here; the view's other keys keep their meaning.
          const { onEscape, onCtrlEnterSubmit, onCtrlSSubmit } = props;
          if (handleFieldKey(event, { onEscape, onCtrlEnterSubmit, onCtrlSSubmit })) event.preventDefault();
        }}
      />
    </div>
  );
}

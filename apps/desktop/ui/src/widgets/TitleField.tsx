// A one-line title that wraps: a long title stays readable whole instead of running out of its field. It holds one
// line of text all the same: Enter adds no line break, and pasted line breaks become spaces.

import { useCallback, useLayoutEffect, useRef, type KeyboardEvent, type TextareaHTMLAttributes } from "react";

export type TitleFieldProps = Omit<TextareaHTMLAttributes<HTMLTextAreaElement>, "value" | "onChange" | "rows"> & {
  value: string;
  onChange(value: string): void;
};

/** The text as one line: every line break (with the blanks around it) becomes one space. */
export function oneLine(text: string): string {
  return text.replace(/[ \t]*(?:\r\n|\r|\n)[ \t]*/g, " ");
}

export function TitleField({ value, onChange, onKeyDown, className, ...rest }: TitleFieldProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const fit = useCallback(() => {
    const element = field.current;
    if (!element) return;
    element.style.height = "auto";
    // The height set covers the borders too (border-box sizing), and scrollHeight does not count them.
    element.style.height = `${element.scrollHeight + element.offsetHeight - element.clientHeight}px`;
  }, []);
  useLayoutEffect(fit, [value, fit]);
  useLayoutEffect(() => {
    // The width decides where the title wraps: refit when the window (and the field with it) changes size.
    window.addEventListener("resize", fit);
    return () => window.removeEventListener("resize", fit);
  }, [fit]);
  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    onKeyDown?.(event);
    if (event.key === "Enter" && !event.defaultPrevented) event.preventDefault();
  };
  return (
    <textarea
      {...rest}
      ref={field}
      rows={1}
      className={`title-field${className ? ` ${className}` : ""}`}
      value={value}
      onChange={(e) => onChange(oneLine(e.target.value))}
      onKeyDown={keyDown}
    />
  );
}

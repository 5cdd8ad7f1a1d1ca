// A titled section of a knowledge note's page: its heading, a hint under it when given, then what it holds.

import type { ReactNode } from "react";
import { RichTextarea, type RichTextareaProps } from "../editor/RichTextarea";

export interface NoteSectionHeading {
  title: ReactNode;
  hint?: string;
  testId?: string;
}

export function NoteSection({ title, hint, testId, children }: NoteSectionHeading & { children: ReactNode }) {
  return (
    <section className="k-section" data-testid={testId}>
      <h3 className="k-section-title">{title}</h3>
      {hint && <div className="k-hint">{hint}</div>}
      {children}
    </section>
  );
}

/** A section that holds one rich-text field of the note. */
export function NoteTextSection({ title, hint, testId, ...field }: NoteSectionHeading & RichTextareaProps) {
  return (
    <NoteSection title={title} hint={hint} testId={testId}>
      <RichTextarea {...field} />
    </NoteSection>
  );
}

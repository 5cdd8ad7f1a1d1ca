// A section heading of the content dashboard: a small icon, then the heading text (which opens with a blank).

import type { ComponentType, ReactNode } from "react";

export interface SectionHeadingProps {
  icon?: ComponentType<{ size?: number; "aria-hidden"?: boolean }>;
  text: string;
  /** What stands at the right of the heading (buttons, counts, a legend). */
  children?: ReactNode;
}

export function SectionHeading({ icon: Icon, text, children }: SectionHeadingProps) {
  return (
    <div className="content-section-head">
      <h2 className="content-section-title">
        {Icon && <Icon size={14} aria-hidden />}
        {text}
      </h2>
      {children !== undefined && <div className="content-section-tools">{children}</div>}
    </div>
  );
}

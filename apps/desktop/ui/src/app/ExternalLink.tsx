// An address from a file (a note, a project, an area) shown as a link. It becomes a link only when it is an http,
// https or mailto address; anything else stays plain text. The window's link handler opens the link with the
// system, never inside the window.

import type { ReactNode } from "react";
import { openableUrl } from "../editor/externalLinks";

export interface ExternalLinkProps {
  url: string;
  children: ReactNode;
  className?: string;
  title?: string;
  "aria-label"?: string;
}

export function ExternalLink({ url, children, className, title, "aria-label": ariaLabel }: ExternalLinkProps) {
  const href = openableUrl(url);
  if (!href) {
    return (
      <span className={className} title={title}>
        {children}
      </span>
    );
  }
  return (
    <a href={href} target="_blank" rel="noopener noreferrer" className={className} title={title} aria-label={ariaLabel}>
      {children}
    </a>
  );
}

// A link to an address outside the interface, for addresses from files (notes, projects, areas, references). Only an
// address the system may open (http, https, mailto) becomes a link, which the window's link handler hands to the
// system: never opened in the window, with no opener and no referrer. Any other text is shown plain.

import type { ReactNode } from "react";
import { openableUrl } from "./externalLinks";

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
    <a
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      referrerPolicy="no-referrer"
      className={className}
      title={title}
      aria-label={ariaLabel}
    >
      {children}
    </a>
  );
}

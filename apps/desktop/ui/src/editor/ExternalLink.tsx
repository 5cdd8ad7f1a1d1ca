// A link to an address outside the interface. Only an address the system may open (http, https, mailto) becomes a
// link, which the window's link handler hands to the system: never opened in the window, with no opener and no
// referrer. Any other text is shown plain.

import type { ReactNode } from "react";
import { openableUrl } from "./externalLinks";

export function ExternalLink({ url, className, children }: { url: string; className?: string; children: ReactNode }) {
  const href = openableUrl(url);
  if (!href) return <span className={className}>{children}</span>;
  return (
    <a className={className} href={href} target="_blank" rel="noopener noreferrer" referrerPolicy="no-referrer">
      {children}
    </a>
  );
}

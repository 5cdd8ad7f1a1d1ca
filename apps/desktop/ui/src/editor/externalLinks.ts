// Which link addresses the interface hands to the system, and the one click rule for links. A link never navigates
// the window: the page is the whole program.

const OPENABLE_PROTOCOLS = new Set(["http:", "https:", "mailto:"]);

/** The address when it is an http, https or mailto address the system may open, else null. */
export function openableUrl(href: string | null | undefined): string | null {
  if (!href) return null;
  try {
    const url = new URL(href);
    return OPENABLE_PROTOCOLS.has(url.protocol) ? url.href : null;
  } catch {
    return null;
  }
}

/** The link element a click landed on, if any. */
export function clickedLink(event: MouseEvent): HTMLAnchorElement | null {
  const target = event.target as Element | null;
  return (target?.closest?.("a[href]") as HTMLAnchorElement | null) ?? null;
}

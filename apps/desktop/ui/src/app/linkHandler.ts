// The page never navigates away from the interface. A click on a link that would open a new window (target
// "_blank", or a Ctrl/Shift click) or leave the interface's own pages opens an http, https or mailto address with
// the system instead; anything else such a click would open is cancelled. Fields that own their links (the
// rich-text field) decide first and cancel the click themselves.

import { openUrl } from "../bridge/windowBridge";
import { clickedLink, openableUrl } from "../editor/externalLinks";

export function handleLinkClick(event: MouseEvent, open: (url: string) => void): void {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const link = clickedLink(event);
  if (!link) return;
  const newWindow = link.target === "_blank" || event.ctrlKey || event.shiftKey;
  if (!newWindow && isOwnPage(link)) return;
  event.preventDefault();
  const url = openableUrl(link.getAttribute("href"));
  if (url) open(url);
}

function isOwnPage(link: HTMLAnchorElement): boolean {
  try {
    return new URL(link.href, window.location.href).origin === window.location.origin;
  } catch {
    return false;
  }
}

/** Installs the handler on the window (bubbling, so fields see the click first); returns its removal. */
export function installLinkHandler(): () => void {
  const listener = (event: MouseEvent) =>
    handleLinkClick(event, (url) => {
      openUrl(url).catch((e) => console.debug("open link refused:", e));
    });
  window.addEventListener("click", listener);
  return () => window.removeEventListener("click", listener);
}

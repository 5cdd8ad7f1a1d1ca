// The host injects the window's label before any page script runs; a plain browser (tests) has none.
declare global {
  interface Window {
    __VELMORA__?: { label: string };
  }
}

export function currentWindowLabel(): string {
  return window.__VELMORA__?.label ?? "main";
}

// The colour theme: which token set the document uses. Only the shell sets `data-theme`; before a vault is open
// the page keeps the light tokens.

import { THEME_KEY, readPref } from "../prefs/localPrefs";

export type Theme = "light" | "dark";

export const THEME_ANIMATION_MS = 220;

/** The stored theme when it reads "light" or "dark", else null. */
export function readStoredTheme(): Theme | null {
  const value = readPref(THEME_KEY, null);
  return value === "dark" || value === "light" ? value : null;
}

export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  root.setAttribute("data-theme", theme);
}

/**
 * Cross-fades theme changes: adds `theme-animating` to the document element, runs the change, and removes the
 * class 220 ms after the latest change (a second change within that time restarts the timer). `dispose` clears
 * the timer and the class.
 */
export function createThemeAnimator(root: HTMLElement = document.documentElement) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  return {
    run(change: () => void) {
      root.classList.add("theme-animating");
      change();
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = null;
        root.classList.remove("theme-animating");
      }, THEME_ANIMATION_MS);
    },
    dispose() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      root.classList.remove("theme-animating");
    },
  };
}

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createThemeAnimator, readStoredTheme } from "./theme";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

describe("theme", () => {
  it("keeps the cross-fade class for 220 ms after the latest change", () => {
    const root = document.createElement("div");
    const animator = createThemeAnimator(root);
    animator.run(() => {});
    vi.advanceTimersByTime(150);
    animator.run(() => {});
    vi.advanceTimersByTime(150);
    expect(root.classList.contains("theme-animating")).toBe(true);
    vi.advanceTimersByTime(70);
    expect(root.classList.contains("theme-animating")).toBe(false);
  });

  it.each([
    ["dark", "dark"],
    ["light", "light"],
    ["blue", null],
    [null, null],
  ])("reads a stored %j as %j", (stored, theme) => {
    if (stored !== null) localStorage.setItem("velmora-theme", stored);
    expect(readStoredTheme()).toBe(theme);
  });
});

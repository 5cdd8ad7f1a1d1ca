// Runs component tests in a chosen locale: the web view reports its user's locale as `navigator.language`, which
// the interface writes its days by; here that report is replaced for each test of a describe block.

import { afterEach, beforeEach, vi, type MockInstance } from "vitest";

/** The locales the date tests run under: US English, and German with its own order and month names. */
export const TEST_LOCALES = ["en-US", "de-DE"] as const;

/** Inside a describe block: the page reports `locale` as its user's during each of the block's tests. */
export function inLocaleForBlock(locale: string): void {
  let reported: MockInstance | null = null;
  beforeEach(() => {
    reported = vi.spyOn(navigator, "language", "get").mockReturnValue(locale);
  });
  afterEach(() => reported?.mockRestore());
}

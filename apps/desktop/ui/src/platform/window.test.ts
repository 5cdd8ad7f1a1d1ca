import { afterEach, describe, expect, it } from "vitest";
import { currentWindowLabel } from "./window";

describe("currentWindowLabel", () => {
  afterEach(() => {
    delete window.__VELMORA__;
  });

  it("reads the label the host injected", () => {
    window.__VELMORA__ = { label: "floating-capture" };
    expect(currentWindowLabel()).toBe("floating-capture");
  });

  it("falls back to the main window outside the host", () => {
    expect(currentWindowLabel()).toBe("main");
  });
});

// @vitest-environment node
import { describe, expect, it } from "vitest";
import { boundedText } from "./boundedText";

describe("boundedText", () => {
  it.each([
    ["a short text stays as it is", "io: disk full", 20, "io: disk full"],
    ["a text of the limit stays", "abcd", 4, "abcd"],
    ["a longer one is cut and marked", "abcdef", 4, "abcd…"],
    ["a pair at the cut is left out whole", "abc😀def", 4, "abc…"],
  ])("%s", (_what, text, limit, shown) => {
    expect(boundedText(text, limit)).toBe(shown);
  });

  it("cuts a 50 MB text to the default bound", () => {
    expect(boundedText("x".repeat(50 * 1024 * 1024)).length).toBe(2001);
  });
});

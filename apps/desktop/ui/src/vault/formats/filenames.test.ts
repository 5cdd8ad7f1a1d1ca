// @vitest-environment node
import { describe, expect, it } from "vitest";
import { sanitizeFilename } from "./filenames";

describe("sanitizeFilename", () => {
  it.each([
    ['a<b>c:d"e/f\\g|h?i*j', "abcdefghij"],
    ["two  words here", "two-words-here"],
    ["a tab\tis a control character", "a-tabis-a-control-character"],
  ])("%j gives %j", (text, name) => {
    expect(sanitizeFilename(text)).toBe(name);
  });
});

import { describe, expect, it } from "vitest";
import { cleanCopyText } from "./copyText";

describe("cleanCopyText", () => {
  it.each([
    ["plain", "plain"],
    ["  padded \n", "padded"],
    ["line one\\\nline two", "line one\nline two"],
    ["a\\\r\nb", "a\r\nb"],
    ["keeps a\\b inside", "keeps a\\b inside"],
    ["para\n \nnext", "para\n\nnext"],
    ["two spaces\n  \nstay", "two spaces\n  \nstay"],
    [" \nlead", "lead"],
  ])("%j becomes %j", (text, cleaned) => {
    expect(cleanCopyText(text)).toBe(cleaned);
  });
});

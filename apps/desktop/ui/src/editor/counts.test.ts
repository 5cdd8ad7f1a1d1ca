import { describe, expect, it } from "vitest";
import { countMarkdownWords, countWords } from "./counts";

describe("countWords", () => {
  it.each([
    ["", 0, 0],
    ["   ", 0, 3],
    ["one", 1, 3],
    ["  two  words \n", 2, 14],
    ["a\n\nb", 2, 4],
  ])("%j gives %i words and %i chars", (text, words, chars) => {
    expect(countWords(text)).toEqual({ words, chars });
  });
});

describe("countMarkdownWords", () => {
  it.each([
    ["# Title here", 2],
    ["**bold** and *it* and `code`", 5],
    ["[a link](https://example.com/long/path)", 2],
    ["1. first second", 2],
    ["- [ ] open item\n- [x] done", 3],
    ["> quoted words", 2],
    ["__x__ _y_", 2],
  ])("%j counts %i words", (markdown, words) => {
    expect(countMarkdownWords(markdown).words).toBe(words);
  });
});

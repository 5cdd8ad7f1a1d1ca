import { describe, expect, it } from "vitest";
import { draftWords, targetBar, wordTargetOf } from "./wordTarget";

const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i}`).join(" ");

describe("the draft's word target", () => {
  it.each([
    ["long-form", 1200],
    ["short-form", 280],
    ["build-log", 400],
    ["drop", 200],
    [undefined, 280],
    ["essay", 280],
  ])("a %s entry aims at %i words", (type, target) => {
    expect(wordTargetOf(type)).toBe(target);
  });

  it.each([
    ["", 0],
    ["   \n ", 0],
    ["One two", 2],
    ["# Heading\n\n- item one", 5],
    ["  spaced   out\n\nwords  ", 3],
  ])("%j counts %i words", (markdown, count) => {
    expect(draftWords(markdown)).toBe(count);
  });

  it.each([
    [224, 280, 80, "green"],
    [223, 280, 80, "green"],
    [111, 280, 40, "amber"],
    [110, 280, 39, "red"],
    [0, 280, 0, "red"],
    [2000, 1200, 100, "green"],
  ])("%i of %i words fill %i%% in %s", (count, target, percent, colour) => {
    expect(targetBar(draftWords(words(count)), target)).toEqual({ percent, colour });
  });
});

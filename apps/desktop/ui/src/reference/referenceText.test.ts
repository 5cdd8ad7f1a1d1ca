import { describe, expect, it } from "vitest";
import { hostOf, stripTags } from "./referenceText";

describe("reference texts", () => {
  it.each([
    ["plain text", "plain text"],
    ["<p>One</p><p>Two</p>", "One Two"],
    ["  a \n\n\t b  ", "a b"],
    ['<img src="x" onerror="alert(1)">after', "after"],
    ["a < b and c > d", "a d"],
    ["<mark>hi</mark>", "hi"],
    ["unclosed <tag", "unclosed <tag"],
    ["", ""],
  ])("stripTags(%j) is %j", (input, expected) => {
    expect(stripTags(input)).toBe(expected);
  });

  it.each([
    ["https://www.example.com/path?q=1", "example.com"],
    ["http://docs.example.org", "docs.example.org"],
    ["https://WWW.Example.COM", "example.com"],
    ["https://wwwexample.com", "wwwexample.com"],
    ["https://www2.example.com", "www2.example.com"],
    ["ftp://files.example.net/a", "files.example.net"],
    ["mailto:someone@example.com", ""],
    ["javascript:alert(1)", ""],
    ["example.com", ""],
    ["not a url", ""],
    ["", ""],
  ])("hostOf(%j) is %j", (url, host) => {
    expect(hostOf(url)).toBe(host);
  });
});

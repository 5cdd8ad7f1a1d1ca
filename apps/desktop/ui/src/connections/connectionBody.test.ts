// @vitest-environment node
import { describe, expect, it } from "vitest";
import { parseConnectionBody, serializeConnectionBody } from "./connectionBody";

describe("connection bodies", () => {
  it.each([
    // stored body → sections read → body written back
    ["", ["", ""], ""],
    ["Just the text\n", ["Just the text", ""], "Just the text"],
    ["Text\n\n--- Possible Use ---\nUse it", ["Text", "Use it"], "Text\n\n--- Possible Use ---\nUse it"],
    ["--- Possible Use ---\nOnly use", ["", "Only use"], "--- Possible Use ---\nOnly use"],
    ["Old text\n\n--- Implications ---\nOld use\n", ["Old text", "Old use"], "Old text\n\n--- Possible Use ---\nOld use"],
    ["T\n--- Why This Matters ---\nbecause\n--- Possible Use ---\nU", ["T", "U"], "T\n\n--- Possible Use ---\nU"],
    ["T\n--- Why This Matters ---\nbecause\n", ["T", ""], "T"],
    ["T\n--- Why This Matters ---\nwhy\n--- Implications ---\nI", ["T", "I"], "T\n\n--- Possible Use ---\nI"],
    ["A\n--- Implications ---\nI\n--- Possible Use ---\nP", ["A\n--- Implications ---\nI", "P"], "A\n--- Implications ---\nI\n\n--- Possible Use ---\nP"],
    // A marker without its line break is ordinary text.
    ["Ends --- Possible Use ---", ["Ends --- Possible Use ---", ""], "Ends --- Possible Use ---"],
  ])("%j", (body, [connection, possibleUse], written) => {
    const sections = parseConnectionBody(body);
    expect(sections).toEqual({ connection, possibleUse });
    expect(serializeConnectionBody(sections)).toBe(written);
    expect(parseConnectionBody(written)).toEqual(sections);
  });
});

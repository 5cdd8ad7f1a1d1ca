// @vitest-environment node
import { describe, expect, it } from "vitest";
import { parseFeed } from "../formats/kinds/feed";
import { buildEodText, buildFeedEntry } from "./captureText";

describe("capture texts", () => {
  const TIME = Date.parse("2025-03-14T10:00:00.000Z");

  it.each([
    ["idea", "✦ Thought", " my take ", "✦ Thought\n\n→ my take"],
    ["question", "? Why", "   ", "? Why"],
  ])("buildFeedEntry(%s)", (type, text, reaction, body) => {
    const { id, content } = buildFeedEntry(type, text, reaction, TIME);
    expect(id).toBe(`feed-${TIME}`);
    expect(content).toBe(
      `---\nid: feed-${TIME}\ncaptureType: ${type}\nage: 0\nflagged: false\ncreated: 2025-03-14T10:00:00.000Z\n---\n${body}`,
    );
    expect(parseFeed(content, TIME).created).toBe("2025-03-14T10:00:00.000Z");
  });

  it.each([
    ["hit", "shipped the draft", "", "EOD · HIT · shipped the draft"],
    [null, "  ", " ", "EOD · LOG"],
    ["miss", "x", "  ", "EOD · MISS · x"],
    ["partial", "a", "b", "EOD · PARTIAL · a · b"],
  ])("buildEodText(%s, %j, %j) = %j", (verdict, moved, improve, text) => {
    expect(buildEodText(verdict, moved, improve)).toBe(text);
  });
});

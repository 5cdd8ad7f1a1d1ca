// @vitest-environment node
import { describe, expect, it } from "vitest";
import { addTopic, cleanTagInput, knownTopicTags, storedTags, tagSuggestions, topicTagsOf } from "./topicTags";

describe("topic tags", () => {
  it.each([
    ["Systems", "Systems"],
    [" ", ""],
    ["#", ""],
    [".", ""],
    ["deep work, #x.y", "deepworkxy"],
    ["a-b_c9", "a-b_c9"],
    ["café", "caf"],
  ])("the input keeps %j as %j", (typed, kept) => {
    expect(cleanTagInput(typed)).toBe(kept);
  });

  it("adds a trimmed lower-cased topic once, and stores it behind #linked", () => {
    expect(addTopic([], "Systems")).toEqual(["systems"]);
    expect(addTopic(["systems"], "SYSTEMS")).toBeNull();
    expect(addTopic(["a"], "  ")).toBeNull();
    expect(storedTags(["systems", "#kept"])).toEqual(["#linked", "#systems", "#kept"]);
    expect(topicTagsOf(["#linked", "#systems", "plain"])).toEqual(["systems", "plain"]);
  });

  it("suggests up to five known topics holding the input, without those chosen", () => {
    const known = knownTopicTags([
      { tags: ["#linked", "#systems", "#system-design"] },
      { tags: ["#linked", "#systems", "#ecosystems", "#sys1", "#sys2", "#sys3", "#other"] },
      { tags: "broken" as unknown as string[] },
    ]);
    expect(known).toEqual(["ecosystems", "other", "sys1", "sys2", "sys3", "system-design", "systems"]);
    expect(tagSuggestions(known, "SYS", [])).toEqual(["ecosystems", "sys1", "sys2", "sys3", "system-design"]);
    expect(tagSuggestions(known, "sys", ["sys1"])).toEqual(["ecosystems", "sys2", "sys3", "system-design", "systems"]);
    expect(tagSuggestions(known, "", [])).toEqual([]);
    expect(tagSuggestions(known, "other", ["other"])).toEqual([]);
  });
});

import { describe, expect, it } from "vitest";
import { alignRowKeys, northStarNudge, removeThemeRow, updateThemeRow, withLabel, withMoc } from "./northStar";

const NOW = Date.UTC(2026, 2, 4, 15, 30);

describe("the north star's review nudge", () => {
  it.each([
    [undefined, "Not reviewed in ever — still accurate?"],
    ["not a date", "Not reviewed in ever — still accurate?"],
    ["2026-03-04", null],
    ["2025-12-05", null], // 89 days
    ["2025-12-04", "Not reviewed in 90d — still accurate?"],
    ["2025-01-01", "Not reviewed in 427d — still accurate?"],
  ])("reviewed %j gives %j", (reviewed, nudge) => {
    expect(northStarNudge(reviewed, NOW)).toBe(nudge);
  });
});

describe("core theme rows", () => {
  let n = 0;
  const newKey = () => `k${++n}`;

  it("keeps each row's key when a middle theme is removed, so later saves land on the right theme", () => {
    const themes = [{ label: "One" }, { label: "Two", mocId: "m2" }, { label: "Three" }];
    const keys = alignRowKeys([], themes.length, newKey);
    expect(new Set(keys).size).toBe(3);
    const removed = removeThemeRow(themes, keys, keys[1]);
    expect(removed.themes).toEqual([{ label: "One" }, { label: "Three" }]);
    expect(removed.keys).toEqual([keys[0], keys[2]]);
    // The third row's field, edited and left after the removal, names its own theme.
    const relabelled = updateThemeRow(removed.themes, removed.keys, keys[2], (t) => withLabel(t, "Third"));
    expect(relabelled).toEqual([{ label: "One" }, { label: "Third" }]);
    // A late blur of the removed row changes nothing.
    expect(updateThemeRow(removed.themes, removed.keys, keys[1], (t) => withLabel(t, "Two"))).toEqual(removed.themes);
  });

  it("gives new themes new keys and drops keys of themes a reload removed", () => {
    const keys = alignRowKeys(["a", "b"], 3, newKey);
    expect(keys.slice(0, 2)).toEqual(["a", "b"]);
    expect(keys[2]).not.toMatch(/^[ab]$/);
    expect(alignRowKeys(["a", "b", "c"], 1, newKey)).toEqual(["a"]);
  });

  it("links and unlinks a map of content", () => {
    expect(withMoc({ label: "A" }, "m1")).toEqual({ label: "A", mocId: "m1" });
    expect(withMoc({ label: "A", mocId: "m1" }, "")).toEqual({ label: "A" });
  });
});

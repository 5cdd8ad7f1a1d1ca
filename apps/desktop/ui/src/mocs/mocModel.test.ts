// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Moc } from "../vault/formats/types";
import { connection, insight } from "../shell/testing";
import { contributingConnections, sourceInsights, staleBannerCount, staleMocs } from "./mocModel";

const NOW = Date.parse("2026-03-02T09:00:00.000Z");
const moc = (id: string, confirmedAt: string, status = "active"): Moc => ({
  id, theme: id, tag: id, contributingNotes: [], confirmedAt, status, purpose: "",
});

describe("maps of content", () => {
  it.each([
    ["2025-12-01", true], // 91 days
    ["2025-12-02", false], // 90 days
    ["2026-03-02", false],
    ["", false],
    ["not a date", false],
    // A time stamp counts from its moment, as every other whole-days count does (it used to count from its date).
    ["2025-12-01T08:00:00.000Z", true], // 91 days and an hour
    ["2025-12-01T10:00:00.000Z", false], // 90 days and 23 hours
  ])("confirmed %s stale: %s", (confirmedAt, stale) => {
    expect(staleMocs([moc("m", confirmedAt)], NOW).length === 1).toBe(stale);
  });

  it("leaves archived maps out of the review and counts in the banner's words", () => {
    expect(staleMocs([moc("a", "2020-01-01", "archived"), moc("b", "2020-01-01")], NOW).map((m) => m.id)).toEqual(["b"]);
    expect(staleBannerCount(1)).toBe("1 MOC");
    expect(staleBannerCount(2)).toBe("2 MOCs");
  });

  it("resolves contributing notes in store order and skips those that are gone", () => {
    const connections = [connection("c3", { sources: ["i2", "gone", "i1"] }), connection("c1"), connection("c2")];
    const m = { ...moc("m", "2026-01-01"), contributingNotes: ["c1", "c3", "missing"] };
    expect(contributingConnections(m, connections).map((c) => c.id)).toEqual(["c3", "c1"]);
    expect(sourceInsights(connections[0], [insight("i1"), insight("i2")]).map((i) => i.id)).toEqual(["i2", "i1"]);
  });
});

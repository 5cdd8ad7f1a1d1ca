import { describe, expect, it } from "vitest";
import { recentInsights } from "./sidebarModel";
import { insight } from "./testing";

describe("sidebar facts", () => {
  it("lists at most five recent insights, latest first", () => {
    const list = ["2026-01-03", "2026-01-07", "2026-01-01", "2026-01-05", "2026-01-02", "2026-01-09"].map((updated, i) =>
      insight(`n${i}`, { updated }),
    );
    expect(recentInsights(list).map((n) => n.updated)).toEqual(["2026-01-09", "2026-01-07", "2026-01-05", "2026-01-03", "2026-01-02"]);
  });
});

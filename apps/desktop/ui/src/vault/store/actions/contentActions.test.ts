// @vitest-environment node
import { describe, expect, it } from "vitest";
import { fakeClockPerTest } from "../../../testing/fakeClock";
import { formatContentEntry } from "../../state/contentFiles";
import { MemoryVault } from "../../testing/memoryVault";
import { flush, openStore } from "../../testing/storeHarness";

fakeClockPerTest(Date.parse("2025-03-14T10:00:00.000Z"));

const perf = (title: string, opens: number) => ({ title, date: "2025-03-14", platform: "X", opens, clicks: 0, note: "" });

describe("content actions", () => {
  it("saves only what changed and deletes every performance entry of that date and title", async () => {
    const vault = new MemoryVault();
    vault.put(".velmora/content/north-star.md", "---\naudience: A\npromise: P\nthemes: []\n---\n\n");
    vault.put(".velmora/content/performance/2025-03-14-Post.md", formatContentEntry("performance", perf("Post", 1)));
    vault.put(".velmora/content/performance/2025-03-14-Other.md", formatContentEntry("performance", perf("Other", 2)));
    const { store, vault: v } = await openStore(vault);
    v.log.length = 0;
    store.actions.saveContent({ northStar: { audience: "B", promise: "P", themes: [] } });
    await flush();
    expect(v.log).toEqual(["write .velmora/content/north-star.md"]);
    store.actions.saveContent({ performance: [...store.getState().vault.content.performance, perf("Post", 9)] });
    await flush();
    expect(v.log.slice(1)).toEqual(["write .velmora/content/performance/2025-03-14-Post-2.md"]);
    store.actions.deletePerformanceEntry(perf("Post", 0));
    await flush();
    expect(store.getState().vault.content.performance.map((p) => p.title)).toEqual(["Other"]);
    expect(v.list(".velmora/content/performance")).toEqual([".velmora/content/performance/2025-03-14-Other.md"]);
    store.stop();
  });
});

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeHost } from "../../bridge/testing/fakeHost";
import { readVault } from "../state/readVault";
import { seedVault } from "../state/seedVault";
import { hostVaultIO } from "./hostVaultIO";

let host: FakeHost;
let uninstall: () => void;

beforeEach(() => {
  host = new FakeHost();
  uninstall = host.install();
  host.fs.mkdirp("/vault/.velmora");
});
afterEach(() => uninstall());

describe("hostVaultIO", () => {
  it("seeds and reads a vault through the host bridge", async () => {
    await seedVault(hostVaultIO, "/vault");
    const { vault } = await readVault(hostVaultIO, "/vault");
    expect(vault.insights.map((i) => i.id)).toEqual(["seed-insight-001", "seed-insight-002"]);
    expect(vault.content.calendar.map((c) => c.id)).toEqual(["seed-cal-001"]);
  });

  it("lists every file name and gives modification times", async () => {
    host.fs.put("/vault/.velmora/daily-logs/2025-01-01.json", "{}");
    host.fs.put("/vault/.velmora/daily-logs/notes.txt", "");
    expect((await hostVaultIO.listFileNames("/vault/.velmora/daily-logs")).sort()).toEqual(["2025-01-01.json", "notes.txt"]);
    expect(typeof (await hostVaultIO.modifiedTime("/vault/.velmora/daily-logs/notes.txt"))).toBe("number");
  });

  it("pairs each conflict copy the host finds with its original", async () => {
    host.fs.put("/vault/plan (conflict, x, 2025-01-02)", "");
    host.fs.put("/vault/insights/a (conflict, dev-1, 2025-01-02).md", "");
    host.fs.put("/vault/insights/a.md", "");
    host.fs.put("/vault/.velmora/today (conflict, d, 2025-01-02).json", "");
    expect(await hostVaultIO.scanConflictFiles("/vault")).toEqual([
      { original: ".velmora/today.json", copy: ".velmora/today (conflict, d, 2025-01-02).json" },
      { original: "plan", copy: "plan (conflict, x, 2025-01-02)" },
      { original: "insights/a.md", copy: "insights/a (conflict, dev-1, 2025-01-02).md" },
    ]);
  });

  it("copies a file's bytes through the host, whatever they hold", async () => {
    host.fs.put("/vault/bin.png", "\ufffdPNG");
    host.fs.put("/vault/b.png", "old");
    await hostVaultIO.copyFile("/vault/bin.png", "/vault/b.png");
    expect(host.fs.readFile("/vault/b.png")).toBe("\ufffdPNG");
  });
});

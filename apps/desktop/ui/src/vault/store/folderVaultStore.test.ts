// @vitest-environment node
// The store over a real temporary folder: real modification times, real bytes.

import { utimes, readFile, writeFile } from "node:fs/promises";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { seedVault } from "../state/seedVault";
import { FolderVault } from "../testing/folderVault";
import { createVaultStore } from "./vaultStore";

let vault: FolderVault;
const WAIT = { timeout: 15_000, interval: 20 };

beforeEach(() => {
  vault = new FolderVault();
  vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval"] });
});
afterEach(() => {
  vi.useRealTimers();
  vault.dispose();
});

describe("the store over a folder", () => {
  it("opens a starter vault, reloads after an outside edit, and saves to disk", async () => {
    await seedVault(vault, vault.root);
    let n = 0;
    const store = createVaultStore({ vaultPath: vault.root, host: vault, preferences: null, random: () => 0.5, newId: () => `id-${++n}` });
    store.start();
    await vi.waitFor(() => expect(store.getState().loading).toBe(false), WAIT);
    expect(store.getState().vault.insights).toHaveLength(2);
    await vi.waitFor(async () => {
      await vi.advanceTimersByTimeAsync(0);
      expect(store.getState().vault.feed).toHaveLength(3);
    }, WAIT);
    // Let the first poll cycle record its fingerprint.
    await vi.advanceTimersByTimeAsync(3000);
    await new Promise((r) => setImmediate(r));

    const path = `${vault.root}/insights/seed-insight-001.md`;
    const text = await readFile(path, "utf8");
    await writeFile(path, text.replace("title: Small consistent inputs compound into large outputs", "title: Edited elsewhere"));
    const later = new Date(Date.now() + 10_000);
    await utimes(path, later, later);
    await vi.waitFor(async () => {
      await vi.advanceTimersByTimeAsync(3000);
      expect(store.getState().vault.insights.map((i) => i.title)).toContain("Edited elsewhere");
    }, WAIT);

    store.actions.handleNewArea("From the store");
    await vi.waitFor(async () => expect(await readFile(`${vault.root}/areas/id-1.md`, "utf8")).toContain("name: From the store"), WAIT);
    store.stop();
  });
});

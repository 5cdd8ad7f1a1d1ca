// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../../testing/fakeClock";
import { openStore } from "../../testing/storeHarness";

fakeClockPerTest(Date.parse("2025-03-14T10:00:00.000Z"));
afterEach(() => {
  vi.restoreAllMocks();
});

describe("settings.json", () => {
  it("is written whole with the three keys; a failed write is logged only", async () => {
    const { store, vault } = await openStore();
    await store.actions.saveSettings({ theme: "dark", name: "Ada", timezone: "Europe/Paris" });
    expect(vault.text(".velmora/settings.json")).toBe('{\n  "theme": "dark",\n  "name": "Ada",\n  "timezone": "Europe/Paris"\n}');
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    vault.failWrites.add("/vault/.velmora/settings.json");
    await store.actions.saveSettings({ theme: "light", name: "Ada", timezone: "UTC" });
    expect(error.mock.calls[0][0]).toBe("Failed to write settings:");
    expect(store.getState().writeError).toBeNull();
    expect(vault.text(".velmora/settings.json")).toContain('"dark"');
    store.stop();
  });
});

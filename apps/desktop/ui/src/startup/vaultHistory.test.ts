import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HISTORY_KEY, MAX_HISTORY, historyLabel, loadHistory, removeFromHistory, saveToHistory } from "./vaultHistory";
import { readRememberedVault, rememberVault } from "./rememberedVault";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("vault history", () => {
  it("keeps one entry per vault, most recent first, at most five", () => {
    for (const p of ["/a", "/b", "/a"]) saveToHistory(p);
    expect(loadHistory()).toEqual(["/a", "/b"]);
    for (const p of ["/c", "/d", "/e", "/f"]) saveToHistory(p);
    expect(loadHistory()).toHaveLength(MAX_HISTORY);
    expect(loadHistory()).toEqual(["/f", "/e", "/d", "/c", "/a"]);
    removeFromHistory("/d");
    expect(loadHistory()).toEqual(["/f", "/e", "/c", "/a"]);
  });

  it.each([["not json"], ['{"a":1}'], ["[1, \"/x\"]"]])("reads %j as what it can", (stored) => {
    localStorage.setItem(HISTORY_KEY, stored);
    expect(loadHistory()).toEqual(stored.includes("/x") ? ["/x"] : []);
    saveToHistory("/y");
    expect(loadHistory()[0]).toBe("/y");
  });

  it.each([
    ["/home/u/Notes", "Notes"],
    ["C:/Vaults/Work", "Work"],
    ["/", "/"],
  ])("labels %j as %j", (path, label) => {
    expect(historyLabel(path)).toBe(label);
  });

  it("survives a storage that refuses every access", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    expect(loadHistory()).toEqual([]);
    expect(() => saveToHistory("/a")).not.toThrow();
    expect(readRememberedVault()).toBeNull();
    expect(() => rememberVault("/a")).not.toThrow();
  });
});

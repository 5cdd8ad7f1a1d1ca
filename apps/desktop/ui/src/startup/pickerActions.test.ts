import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { EXISTING_VAULT_QUESTION, NOT_A_VAULT, createNewVault, openExistingVault, reopenRecentVault } from "./pickerActions";
import { loadHistory, saveToHistory } from "./vaultHistory";

let host: FakeHost;
let uninstall: () => void;
let vaults: Set<string>;
let picked: string | null;
let confirmAnswer: boolean;

beforeEach(() => {
  localStorage.clear();
  vaults = new Set(["/home/u/Existing"]);
  picked = null;
  confirmAnswer = true;
  host = new FakeHost()
    .handle("pick_folder", () => picked)
    .handle("check_vault", ({ path }) => vaults.has(path))
    .handle("open_vault_scope", ({ path }) => vaults.has(path))
    .handle("init_vault", ({ path }) => {
      vaults.add(path);
      return null;
    })
    .handle("dialog.message", () => confirmAnswer);
  uninstall = host.install();
});

afterEach(() => uninstall());

describe("Open Vault", () => {
  it.each([
    ["a cancelled dialog", null, { kind: "cancelled" }],
    ["a folder without a vault", "/home/u/Plain", { kind: "error", message: NOT_A_VAULT }],
    ["a vault, normalised", "/home/u/Existing/", { kind: "selected", path: "/home/u/Existing" }],
  ])("%s", async (_name, folder, outcome) => {
    picked = folder;
    if (folder === "/home/u/Existing/") vaults.add(folder);
    expect(await openExistingVault()).toEqual(outcome);
  });
});

describe("Create New Vault", () => {
  it("creates, seeds and selects a new vault", async () => {
    picked = "/home/u/New";
    const seed = vi.fn(async () => {});
    expect(await createNewVault(seed)).toEqual({ kind: "selected", path: "/home/u/New" });
    expect(host.callsOf("init_vault")).toEqual([{ path: "/home/u/New" }]);
    expect(seed).toHaveBeenCalledWith("/home/u/New");
  });

  it("asks before opening a folder that already holds a vault, and never seeds over it", async () => {
    picked = "/home/u/Existing";
    const seed = vi.fn(async () => {});
    expect(await createNewVault(seed)).toEqual({ kind: "selected", path: "/home/u/Existing" });
    expect(host.callsOf("dialog.message")).toEqual([
      expect.objectContaining({ message: EXISTING_VAULT_QUESTION, buttons: "ok_cancel" }),
    ]);
    confirmAnswer = false;
    expect(await createNewVault(seed)).toEqual({ kind: "cancelled" });
    expect(host.callsOf("init_vault")).toEqual([]);
    expect(seed).not.toHaveBeenCalled();
  });

  it("passes a failing seed on to the error box", async () => {
    picked = "/home/u/New";
    await expect(createNewVault(async () => Promise.reject("disk full"))).rejects.toBe("disk full");
  });
});

describe("recent vaults", () => {
  it("reopens a recent vault after granting it", async () => {
    expect(await reopenRecentVault("/home/u/Existing")).toEqual({ kind: "selected", path: "/home/u/Existing" });
    expect(host.callsOf("open_vault_scope")).toEqual([{ path: "/home/u/Existing" }]);
  });

  it("drops a vault that is gone from the list", async () => {
    saveToHistory("/home/u/Gone");
    saveToHistory("/home/u/Existing");
    expect(await reopenRecentVault("/home/u/Gone")).toEqual({ kind: "error", message: "Vault not found at: /home/u/Gone" });
    expect(loadHistory()).toEqual(["/home/u/Existing"]);
  });
});

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { render, type Rendered, settle } from "../testing/render";
import { App, reopenRememberedVault } from "./App";

let host: FakeHost;
let uninstall: () => void;
let view: Rendered | null = null;
let existing: Set<string>;

beforeEach(() => {
  localStorage.clear();
  existing = new Set(["/home/u/Vault"]);
  host = new FakeHost().handle("open_vault_scope", ({ path }) => {
    if (path === "/broken") throw "permission denied";
    return existing.has(path);
  });
  uninstall = host.install();
});

afterEach(() => {
  view?.unmount();
  view = null;
  uninstall();
});

describe("start-up", () => {
  it.each([
    ["no remembered vault", null, null, []],
    ["a remembered vault, granted in its normal form", "/home/u/Vault//", "/home/u/Vault", [{ path: "/home/u/Vault" }]],
    ["a remembered folder that is gone", "/home/u/Gone", null, [{ path: "/home/u/Gone" }]],
    ["a failed grant", "/broken", null, [{ path: "/broken" }]],
  ])("%s", async (_name, remembered, opened, calls) => {
    if (remembered !== null) localStorage.setItem("velmora-vault-path", remembered);
    expect(await reopenRememberedVault()).toBe(opened);
    expect(host.callsOf("open_vault_scope")).toEqual(calls);
    expect(localStorage.getItem("velmora-vault-path")).toBe(remembered);
  });

  it("shows the picker on a first start, with the light tokens", async () => {
    view = await render(<App />);
    await settle();
    expect(view.container.querySelector(".picker-screen")).not.toBeNull();
    expect(view.container.textContent).toContain("Open Vault");
    expect(view.container.textContent).toContain("Create New Vault");
    expect(document.documentElement.getAttribute("data-theme")).toBeNull();
  });
});

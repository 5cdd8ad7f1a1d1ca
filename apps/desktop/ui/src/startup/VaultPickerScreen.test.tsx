import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { render, type Rendered, settle } from "../testing/render";
import { NOT_A_VAULT } from "./pickerActions";
import { saveToHistory } from "./vaultHistory";
import { VaultPickerScreen } from "./VaultPickerScreen";

let host: FakeHost;
let uninstall: () => void;
let view: Rendered | null = null;
let answerPick: (path: string | null) => void;

beforeEach(() => {
  localStorage.clear();
  host = new FakeHost()
    .handle("pick_folder", () => new Promise<string | null>((resolve) => (answerPick = resolve)))
    .handle("check_vault", ({ path }) => path === "/v/good")
    .handle("open_vault_scope", ({ path }) => path === "/v/good");
  uninstall = host.install();
});

afterEach(() => {
  view?.unmount();
  view = null;
  uninstall();
});

const buttons = () => [...view!.container.querySelectorAll("button")];
const byText = (text: string) => buttons().find((b) => b.textContent === text)!;

describe("VaultPickerScreen", () => {
  it("runs one action at a time and shows its failure in the error box", async () => {
    view = await render(<VaultPickerScreen onVaultSelected={() => {}} seedVault={async () => {}} />);
    await settle(() => byText("Open Vault").click());
    expect(byText("Opening vault…").disabled).toBe(true);
    expect(byText("Create New Vault").disabled).toBe(true);
    await settle(() => answerPick("/v/plain"));
    await settle();
    expect(view.container.querySelector(".picker-error")?.textContent).toBe(NOT_A_VAULT);
    expect(byText("Open Vault").disabled).toBe(false);
  });

  it("reopens a recent vault, remembers it first and hands it on", async () => {
    saveToHistory("/v/good");
    saveToHistory("/v/other");
    const onVaultSelected = vi.fn();
    view = await render(<VaultPickerScreen onVaultSelected={onVaultSelected} seedVault={async () => {}} />);
    const good = buttons().find((b) => b.title === "/v/good")!;
    expect(good.textContent).toBe("good");
    await settle(() => good.click());
    await settle();
    expect(onVaultSelected).toHaveBeenCalledWith("/v/good");
    expect(JSON.parse(localStorage.getItem("velmora-vault-history")!)).toEqual(["/v/good", "/v/other"]);
  });

  it("removes a recent entry with its × at once", async () => {
    saveToHistory("/v/gone");
    view = await render(<VaultPickerScreen onVaultSelected={() => {}} seedVault={async () => {}} />);
    await settle(() => (view!.container.querySelector(".picker-recent-remove") as HTMLButtonElement).click());
    expect(view.container.querySelector(".picker-recent")).toBeNull();
    expect(localStorage.getItem("velmora-vault-history")).toBe("[]");
  });
});

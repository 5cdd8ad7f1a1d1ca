import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import type { Profile } from "../profile/profile";
import { render, type Rendered, settle } from "../testing/render";
import { keyDown, leave, typeInto } from "../testing/userInput";
import { advanceTime, useFakeClock } from "../testing/fakeClock";
import { SyncProvider } from "../sync/SyncProvider";
import { detachedSyncStore } from "../sync/testing/detachedSyncStore";
import { SettingsView } from "./SettingsView";

let host: FakeHost;
let uninstall: () => void;
let view: Rendered | null = null;
let saved: Profile[];
let disconnects: number;

beforeEach(() => {
  useFakeClock();
  localStorage.clear();
  host = new FakeHost();
  host.handle("vault_size", () => ({ bytes: 1_572_864, files: 1234 }));
  host.handle("cancel_pairing", () => null);
  host.handle("open_path", () => null);
  uninstall = host.install();
  saved = [];
  disconnects = 0;
});

afterEach(() => {
  view?.unmount();
  view = null;
  uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function open(profile: Profile = { name: "Ada", timezone: "Europe/Paris" }) {
  view = await render(
    <SyncProvider vaultPath="/home/ada/Vault One" store={detachedSyncStore("/home/ada/Vault One")}>
      <SettingsView
        theme="light"
        onThemeChange={() => {}}
        vaultPath="/home/ada/Vault One"
        onDisconnect={() => void disconnects++}
        profile={profile}
        onSaveProfile={(p) => void saved.push(p)}
      />
    </SyncProvider>,
  );
  await settle();
}

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement | null;
const input = (label: string) => q(`[aria-label="${label}"]`) as HTMLInputElement;
const section = (id: string) => settle(() => (q(`[data-section=${id}]`) as HTMLButtonElement).click());
const savedFlash = () => q("[data-testid=settings-saved]");

describe("SettingsView", () => {
  it("opens on Profile with the name and the vault's folder in the rail", async () => {
    await open();
    expect(q(".settings-rail-name")?.textContent).toBe("Ada");
    expect(q(".settings-rail-vault")?.textContent).toBe("Vault One");
    expect(q("[data-testid=settings-profile]")).not.toBeNull();
    expect([...document.body.querySelectorAll(".settings-rail-item")].map((b) => b.textContent)).toEqual([
      "Profile",
      "Appearance",
      "Workflow",
      "Vault",
      "Sync",
      "Shortcuts",
      "Capture",
      "About",
    ]);
  });

  it("saves the name only when it changed; a time zone saves with the name field's text", async () => {
    await open();
    await leave(input("Your name"));
    expect(saved).toEqual([]);
    await typeInto(input("Your name"), "Ada L.");
    // Enter leaves the field, which saves it.
    await settle(() => keyDown(input("Your name"), "Enter"));
    expect(document.activeElement).not.toBe(input("Your name"));
    expect(saved).toEqual([{ name: "Ada L.", timezone: "Europe/Paris" }]);
    expect(savedFlash()?.textContent).toBe("✓ Saved");
    await typeInto(input("Your name"), "Ada Lovelace");
    await typeInto(q("select[aria-label=Timezone]") as unknown as HTMLSelectElement, "Asia/Tokyo");
    expect(saved.at(-1)).toEqual({ name: "Ada Lovelace", timezone: "Asia/Tokyo" });
    await advanceTime(1_799);
    expect(savedFlash()).not.toBeNull();
    await advanceTime(1);
    expect(savedFlash()).toBeNull();
  });

  it("stores all KPI targets when one loses focus, the working hours on change and the retention by the store's rule", async () => {
    await open();
    await section("workflow");
    expect(["Tasks completed", "Focus minutes", "Notes processed", "Insights created"].map((l) => input(l).value)).toEqual(["3", "240", "5", "1"]);
    await leave(input("Tasks completed"));
    expect(localStorage.getItem("velmora-kpi-targets")).toBe('{"tasks":"3","focusMin":"240","notesProcessed":"5","insights":"1"}');
    expect(savedFlash()).not.toBeNull();
    await typeInto(input("Focus minutes"), "");
    await leave(input("Focus minutes"));
    expect(JSON.parse(localStorage.getItem("velmora-kpi-targets")!).focusMin).toBe("");
    await typeInto(input("Work starts"), "07:30");
    expect(localStorage.getItem("velmora-working-hours")).toBe('{"start":"07:30","end":"18:00"}');
    for (const [typed, stored] of [["0", "30"], ["-5", "1"], ["1000", "1000"], ["2.5", "2"], ["", "30"]]) {
      await typeInto(input("Daily log retention"), typed);
      await leave(input("Daily log retention"));
      expect(localStorage.getItem("velmora-daily-log-retention")).toBe(stored);
      expect(input("Daily log retention").value).toBe(stored);
    }
    // Moving between sections keeps the form copies.
    await section("profile");
    await section("workflow");
    expect(input("Focus minutes").value).toBe("");
  });

  it("shows the vault's size and path; its actions open the folder and disconnect", async () => {
    await open();
    await section("vault");
    await settle();
    expect(q("[data-testid=vault-size]")?.textContent).toBe(`1.5 MB${(1234).toLocaleString()} files`);
    expect(q(".settings-vault-path")?.textContent).toBe("/home/ada/Vault One");
    await settle(() => (q(".settings-row button") as HTMLButtonElement).click());
    expect(host.callsOf("open_path")).toEqual([{ path: "/home/ada/Vault One" }]);
    const buttons = [...document.body.querySelectorAll<HTMLButtonElement>(".settings-button")];
    await settle(() => buttons.find((b) => b.textContent === "Change Vault")!.click());
    await settle(() => buttons.find((b) => b.textContent === "Disconnect Vault")!.click());
    expect(disconnects).toBe(2);
  });

  it("keeps the size line blank when the vault cannot be measured", async () => {
    host.handle("vault_size", () => {
      throw "Permission denied (os error 13)";
    });
    await open();
    await section("vault");
    await settle();
    expect(q("[data-testid=vault-size]")?.textContent?.trim()).toBe("");
  });

  it("the capture switch shows the window, binds the shortcut and is remembered; off undoes it", async () => {
    host.handle("window.show", () => null);
    host.handle("window.hide", () => null);
    host.handle("global_shortcut.register", () => null);
    host.handle("global_shortcut.unregister", () => null);
    await open();
    await section("capture");
    const toggle = q("[role=switch]") as HTMLButtonElement;
    expect(toggle.getAttribute("aria-checked")).toBe("false");
    await settle(() => toggle.click());
    await settle();
    expect(toggle.getAttribute("aria-checked")).toBe("true");
    expect(localStorage.getItem("velmora-float-capture-enabled")).toBe("true");
    expect(host.callsOf("window.show")).toEqual([{ label: "floating-capture" }]);
    expect(host.callsOf("global_shortcut.register")).toEqual([{ shortcut: "CommandOrControl+Shift+C" }]);
    await settle(() => toggle.click());
    await settle();
    expect(toggle.getAttribute("aria-checked")).toBe("false");
    expect(localStorage.getItem("velmora-float-capture-enabled")).toBe("false");
    expect(host.callsOf("window.hide")).toEqual([{ label: "floating-capture" }]);
    expect(host.callsOf("global_shortcut.unregister")).toEqual([{ shortcut: "CommandOrControl+Shift+C" }]);
  });

  it("a refused shortcut leaves the switch on and the window shown", async () => {
    host.handle("window.show", () => null);
    host.handle("global_shortcut.register", () => {
      throw "global shortcuts need an X11 display; this display server does not offer them";
    });
    await open();
    await section("capture");
    await settle(() => (q("[role=switch]") as HTMLButtonElement).click());
    await settle();
    expect(q("[role=switch]")?.getAttribute("aria-checked")).toBe("true");
    expect(localStorage.getItem("velmora-float-capture-enabled")).toBe("true");
  });
});

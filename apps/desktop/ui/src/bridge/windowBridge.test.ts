import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeHost } from "./testing/fakeHost";
import * as win from "./windowBridge";

let host: FakeHost;
let uninstall: () => void;

beforeEach(() => {
  host = new FakeHost("main");
  uninstall = host.install();
});
afterEach(() => uninstall());

describe("window bridge", () => {
  it("names the target window only when one is given", async () => {
    host.handle("window.show", () => null).handle("window.is_visible", () => false);
    await win.showWindow("floating-capture");
    await win.showWindow();
    await expect(win.isWindowVisible("floating-capture")).resolves.toBe(false);
    expect(host.calls.map((c) => [c.command, c.args])).toEqual([
      ["window.show", { label: "floating-capture" }],
      ["window.show", {}],
      ["window.is_visible", { label: "floating-capture" }],
    ]);
  });

  it("message and confirmation boxes ask for their buttons", async () => {
    host.handle("dialog.message", ({ buttons }) => buttons === "ok_cancel");
    await expect(win.confirmBox("Delete?")).resolves.toBe(true);
    await expect(win.messageBox("Done")).resolves.toBeUndefined();
    expect(host.callsOf("dialog.message")).toEqual([
      { message: "Delete?", title: undefined, kind: "warning", buttons: "ok_cancel" },
      { message: "Done", title: undefined, kind: "info", buttons: "ok" },
    ]);
  });

  it("a registered shortcut calls its handler for its own presses only, until unlistened", async () => {
    host.handle("global_shortcut.register", () => null);
    const seen: win.ShortcutEvent[] = [];
    const stop = await win.registerShortcut("CommandOrControl+Shift+C", (e) => seen.push(e));
    host.emit("global-shortcut", { shortcut: "CommandOrControl+Shift+C", state: "Pressed" });
    host.emit("global-shortcut", { shortcut: "Alt+X", state: "Pressed" });
    stop();
    host.emit("global-shortcut", { shortcut: "CommandOrControl+Shift+C", state: "Pressed" });
    expect(seen).toEqual([{ shortcut: "CommandOrControl+Shift+C", state: "Pressed" }]);
  });

  it("a shortcut the host cannot bind rejects with its text and listens to nothing", async () => {
    host.handle("global_shortcut.register", () => {
      throw "global shortcuts are not available on this display server";
    });
    await expect(win.registerShortcut("CommandOrControl+Shift+C", () => {})).rejects.toBe(
      "global shortcuts are not available on this display server",
    );
    expect(host.listenerCount("global-shortcut")).toBe(0);
  });

  it("events reach listeners and stop after unlisten", async () => {
    const got: unknown[] = [];
    const stop = win.listen("shortcut-toggle", (p) => got.push(p ?? "none"));
    await win.emitEvent("shortcut-toggle");
    stop();
    await win.emitEvent("shortcut-toggle");
    expect(got).toEqual(["none"]);
    expect(host.callsOf("event.emit")).toEqual([
      { event: "shortcut-toggle", payload: undefined },
      { event: "shortcut-toggle", payload: undefined },
    ]);
  });
});

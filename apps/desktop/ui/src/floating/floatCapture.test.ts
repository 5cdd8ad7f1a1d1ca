import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { flush } from "../vault/testing/storeHarness";
import { CAPTURE_SHORTCUT, bindCaptureShortcut, onCaptureShortcut, startFloatCapture, unbindCaptureShortcut } from "./floatCapture";

let host: FakeHost;
let uninstall: () => void;
let visible: boolean;
let windows: string[];
let toggles: number;

beforeEach(() => {
  localStorage.clear();
  host = new FakeHost();
  visible = false;
  windows = ["main", "floating-capture"];
  toggles = 0;
  host.handle("window.list", () => windows);
  host.handle("window.is_visible", () => visible);
  host.handle("window.show", () => {
    visible = true;
    return null;
  });
  host.handle("global_shortcut.register", () => null);
  host.handle("global_shortcut.unregister", () => null);
  host.channel.listen("shortcut-toggle", () => void toggles++);
  uninstall = host.install();
});

afterEach(async () => {
  await unbindCaptureShortcut();
  uninstall();
});

const press = (state: "Pressed" | "Released") => host.emit("global-shortcut", { shortcut: CAPTURE_SHORTCUT, state });

describe("the capture shortcut", () => {
  it("a press shows the hidden window and flips it; a release does nothing", async () => {
    await onCaptureShortcut({ state: "Released" });
    expect(host.calls).toEqual([]);
    await onCaptureShortcut({ state: "Pressed" });
    expect(host.callsOf("window.show")).toEqual([{ label: "floating-capture" }]);
    expect(toggles).toBe(1);
    await onCaptureShortcut({ state: "Pressed" });
    expect(host.callsOf("window.show")).toHaveLength(1);
    expect(toggles).toBe(2);
  });

  it("does nothing without the floating window", async () => {
    windows = ["main"];
    await onCaptureShortcut({ state: "Pressed" });
    expect(host.callsOf("window.show")).toEqual([]);
    expect(toggles).toBe(0);
  });

  it("binding again in the same page keeps one listener: a press flips the card once", async () => {
    await bindCaptureShortcut();
    await bindCaptureShortcut();
    expect(host.callsOf("global_shortcut.register")).toHaveLength(2);
    press("Pressed");
    await flush();
    expect(toggles).toBe(1);
    await unbindCaptureShortcut();
    press("Pressed");
    await flush();
    expect(toggles).toBe(1);
  });
});

describe("startFloatCapture", () => {
  it("does nothing while the switch is off", async () => {
    await startFloatCapture();
    expect(host.calls).toEqual([]);
  });

  it("with the switch on shows the window and binds the shortcut, before Settings ever opens", async () => {
    localStorage.setItem("velmora-float-capture-enabled", "true");
    await startFloatCapture();
    expect(host.callsOf("window.show")).toEqual([{ label: "floating-capture" }]);
    expect(host.callsOf("global_shortcut.register")).toEqual([{ shortcut: CAPTURE_SHORTCUT }]);
    visible = false;
    press("Pressed");
    await flush();
    expect(visible).toBe(true);
    expect(toggles).toBe(1);
  });

  it("a refused window and a refused shortcut are ignored", async () => {
    localStorage.setItem("velmora-float-capture-enabled", "true");
    host.handle("window.show", () => {
      throw "Command window.show not allowed";
    });
    host.handle("global_shortcut.register", () => {
      throw "global shortcuts need an X11 display; this display server does not offer them";
    });
    await expect(startFloatCapture()).resolves.toBeUndefined();
  });
});

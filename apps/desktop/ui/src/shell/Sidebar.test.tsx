import { describe, expect, it } from "vitest";
import type { Rendered } from "../testing/render";
import { keyDown, typeInto } from "../testing/userInput";
import { type MountedView, mountView } from "../testing/vaultView";
import type { VaultStore } from "../vault/store/vaultStore";
import { Sidebar } from "./Sidebar";

let view: Rendered;
let store: VaultStore;
let change: MountedView["change"];

async function openSidebar() {
  ({ view, store, change } = await mountView(<Sidebar />));
}

const labels = () => [...view.container.querySelectorAll(".sidebar-item-label")].map((e) => e.textContent);

function newProject(title: string) {
  store.actions.handleNewProject({ title, proof: "", startSmartWarning: "", deadline: "", area: "" } as never);
}

describe("Sidebar", () => {
  it("offers a new project below seven active ones and shows the limit line at seven", async () => {
    await openSidebar();
    await change(() => {
      for (let i = 1; i <= 6; i++) newProject(`P${i}`);
    });
    expect(labels()).toContain("New project…");
    await change(() => {
      const p = store.getState().vault.projects[0];
      store.actions.saveProject({ ...p, status: "paused" });
      newProject("P7");
      newProject("P8");
    });
    expect(labels()).toContain("7 / 7 active (limit reached)");
    expect(labels()).not.toContain("New project…");
    // Paused projects follow the limit line, dimmed.
    const all = labels();
    expect(all.indexOf("P1")).toBeGreaterThan(all.indexOf("7 / 7 active (limit reached)"));
  });

  it("creates an area from the inline field with Enter, and cancels with Escape", async () => {
    await openSidebar();
    const openAreas = [...view.container.querySelectorAll(".sidebar-section-header")].find((b) => b.textContent === "Areas") as HTMLButtonElement;
    expect(openAreas.getAttribute("aria-expanded")).toBe("false");
    await change(() => openAreas.click());
    const newArea = () => [...view.container.querySelectorAll("button")].find((b) => b.textContent?.includes("New area…")) as HTMLButtonElement;
    await change(() => newArea().click());
    let field = view.container.querySelector(".sidebar-new-area") as HTMLInputElement;
    expect(field.placeholder).toBe("Area name…");
    await typeInto(field, "  Health  ");
    await change(() => void keyDown(field, "Enter"));
    expect(store.getState().vault.areas.map((a) => a.name)).toEqual(["Health"]);
    expect(store.getState().activeView).toBe("area");
    await change(() => newArea().click());
    field = view.container.querySelector(".sidebar-new-area") as HTMLInputElement;
    await typeInto(field, "Other");
    await change(() => void keyDown(field, "Escape"));
    expect(store.getState().vault.areas).toHaveLength(1);
    expect(view.container.querySelector(".sidebar-new-area")).toBeNull();
  });

  it("says so when there are no insights yet", async () => {
    await openSidebar();
    expect(view.container.textContent).toContain("No insights yet.");
    expect(view.container.textContent).toContain("Flag a Capture item and convert it.");
  });
});

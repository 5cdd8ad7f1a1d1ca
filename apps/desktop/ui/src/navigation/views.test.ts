import { describe, expect, it } from "vitest";
import { entryLabel } from "./views";

describe("navigation entries", () => {
  it.each([
    ["calendar entry with a hook", "content-editor", { title: "", hook: "The hook" }, "The hook"],
    ["titled item", "editor", { title: "Focus" }, "Focus"],
    ["area by name", "area", { name: "Health" }, "Health"],
    ["view without item", "feed", null, "Capture"],
    ["settings without item", "settings", null, "settings"],
  ])("entryLabel: %s", (_name, view, item, label) => {
    expect(entryLabel(view, item)).toBe(label);
  });
});

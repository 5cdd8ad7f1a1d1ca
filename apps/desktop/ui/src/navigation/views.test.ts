import { describe, expect, it } from "vitest";
import { entryLabel } from "./views";

describe("navigation entries", () => {
  it.each([
    ["calendar entry with a hook", "content-editor", { title: "", hook: "The hook" }, "The hook"],
    ["titled item", "editor", { title: "Focus" }, "Focus"],
    ["area by name", "area", { name: "Health" }, "Health"],
    // As the sidebar names them.
    ["view without item", "feed", null, "Feed / Inbox"],
    ["settings without item", "settings", null, "Settings"],
    ["the insight list", "insights", null, "Insights"],
    ["a view id outside the table", "nowhere", null, "nowhere"],
  ])("entryLabel: %s", (_name, view, item, label) => {
    expect(entryLabel(view, item)).toBe(label);
  });
});

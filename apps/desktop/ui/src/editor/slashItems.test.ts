import { describe, expect, it } from "vitest";
import { SLASH_ITEMS, filterSlashItems, moveSelection } from "./slashItems";

const titles = (query: string) => filterSlashItems(query).map((item) => item.title);

describe("slash menu items", () => {
  it.each([
    ["", SLASH_ITEMS.map((item) => item.title)],
    ["he", ["Heading 1", "Heading 2", "Heading 3"]],
    ["H2", ["Heading 2"]],
    [">", ["Blockquote"]],
    ["todo", ["Checklist"]],
    ["li", ["Bullet List", "Divider"]],
    ["x", []],
  ])("query %j lists %j", (query, expected) => {
    expect(titles(query)).toEqual(expected);
  });

  it("wraps the selection at both ends", () => {
    expect(moveSelection(0, 9, "ArrowUp")).toBe(8);
    expect(SLASH_ITEMS[moveSelection(0, 9, "ArrowUp")].title).toBe("Divider");
    expect(moveSelection(8, 9, "ArrowDown")).toBe(0);
    expect(moveSelection(3, 9, "ArrowDown")).toBe(4);
  });
});

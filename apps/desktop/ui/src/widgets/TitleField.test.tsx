import { afterEach, describe, expect, it } from "vitest";
import { render, settle, type Rendered } from "../testing/render";
import { keyDown, typeInto } from "../testing/userInput";
import { TitleField, oneLine } from "./TitleField";

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

describe("TitleField", () => {
  it.each([
    ["A title", "A title"],
    ["Two\nlines", "Two lines"],
    ["Pasted  \r\n  text\rhere", "Pasted text here"],
  ])("%j is kept as %j", (typed, kept) => {
    expect(oneLine(typed)).toBe(kept);
  });

  it("holds one line: typed line breaks become spaces and Enter adds none", async () => {
    const seen: string[] = [];
    view = await render(<TitleField aria-label="Title" value="" onChange={(v) => seen.push(v)} />);
    const field = view.container.querySelector("textarea") as HTMLTextAreaElement;
    expect(field.rows).toBe(1);
    await typeInto(field, "A long\ntitle");
    expect(seen).toEqual(["A long title"]);
    let enter: KeyboardEvent | null = null;
    await settle(() => void (enter = keyDown(field, "Enter")));
    expect(enter!.defaultPrevented).toBe(true);
  });
});

import { afterEach, describe, expect, it } from "vitest";
import { useState } from "react";
import { render, type Rendered } from "../testing/render";
import { keyDown, leave, typeInto } from "../testing/userInput";
import { CLASH_NOTICE } from "./ClashTextField";
import { RichTextarea } from "./RichTextarea";

const MERGED = "Intro\n<<<<<<< local\nmine\n=======\n-before\n-------\ntheirs\n>>>>>>> remote\nOutro";

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

/** A field whose view keeps the markdown, as the editors do. */
function Field({ initial, saves }: { initial: string; saves: string[] }) {
  const [value, setValue] = useState(initial);
  return <RichTextarea value={value} onValueChange={setValue} onCtrlSSubmit={() => saves.push(value)} />;
}

const area = () => view!.container.querySelector<HTMLTextAreaElement>(".clash-text-area");
const rich = () => view!.container.querySelector(".ProseMirror");

describe("a field holding both versions of a merge", () => {
  it("shows the block as plain text, both sides and the markers line by line", async () => {
    view = await render(<Field initial={MERGED} saves={[]} />);
    expect(rich()).toBeNull();
    expect(area()!.value).toBe(MERGED);
    expect(view.container.querySelector(".clash-text-notice")!.textContent).toBe(CLASH_NOTICE);
  });

  it("stays plain while the user settles it, and turns rich once left without a block", async () => {
    const saves: string[] = [];
    view = await render(<Field initial={MERGED} saves={saves} />);
    await typeInto(area(), "Intro\nmine and theirs\nOutro");
    expect(area()!.value).toBe("Intro\nmine and theirs\nOutro");
    expect(keyDown(area()!, "s", { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(saves).toEqual(["Intro\nmine and theirs\nOutro"]);
    await leave(area());
    expect(area()).toBeNull();
    expect(rich()!.textContent).toContain("mine and theirs");
  });

  it("a note without a whole block stays rich", async () => {
    view = await render(<Field initial={"Title\n=======\n\ntext"} saves={[]} />);
    expect(area()).toBeNull();
    expect(rich()).not.toBeNull();
  });
});

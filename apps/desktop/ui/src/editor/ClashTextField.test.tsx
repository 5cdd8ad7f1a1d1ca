import { afterEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { render, type Rendered } from "../testing/render";
import { keyDown, leave, typeInto } from "../testing/userInput";
import { CLASH_NOTICE } from "./ClashTextField";
import { RichTextarea } from "./RichTextarea";

// jsdom does no layout: ranges get empty rectangles, as a rich-text field's scrolling after a focus asks for them.
const rangeProto = Range.prototype as unknown as Record<string, unknown>;
rangeProto.getClientRects ??= () => [];
rangeProto.getBoundingClientRect ??= () => ({ top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0, x: 0, y: 0 });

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

  it("stays plain while a block is left, and turns rich at once, keeping the focus, when the last is settled", async () => {
    const saves: string[] = [];
    view = await render(<Field initial={MERGED} saves={saves} />);
    const half = "Intro\n<<<<<<< local\nmine and theirs\n=======\n-before\n-------\ntheirs\n>>>>>>> remote\nOutro";
    await typeInto(area(), half);
    expect(area()!.value).toBe(half);
    expect(keyDown(area()!, "s", { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(saves).toEqual([half]);
    await typeInto(area(), "Intro\nmine and theirs\nOutro");
    expect(area()).toBeNull();
    expect(view.container.querySelector(".clash-text-notice")).toBeNull();
    expect(rich()!.textContent).toContain("mine and theirs");
    // The editor takes the focus on its next frame.
    await vi.waitFor(() => expect(rich()!.contains(document.activeElement)).toBe(true));
  });

  it("a field left with its block in it stays plain, and a rich field left alone takes no focus", async () => {
    view = await render(<Field initial={MERGED} saves={[]} />);
    await leave(area());
    expect(area()!.value).toBe(MERGED);
    view.unmount();
    view = await render(<Field initial={"plain text"} saves={[]} />);
    await new Promise((done) => requestAnimationFrame(done));
    expect(rich()!.contains(document.activeElement)).toBe(false);
  });

  it("a note without a whole block stays rich", async () => {
    view = await render(<Field initial={"Title\n=======\n\ntext"} saves={[]} />);
    expect(area()).toBeNull();
    expect(rich()).not.toBeNull();
  });
});

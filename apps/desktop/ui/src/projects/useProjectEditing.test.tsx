// @vitest-environment jsdom
import { useEffect } from "react";
import { describe, expect, it } from "vitest";
import { project } from "../shell/testing";
import { render } from "../testing/render";
import type { Project } from "../vault/formats/types";
import { useProjectEditing, useTextBuffer } from "./useProjectEditing";

// A page with one buffered field. `typeOnChange` is typed into it by an effect that runs after the page has decided
// to reload its buffers for a changed project and before that reload is applied: a keystroke landing just as the
// save of the field left before (or a poll) comes back.
function Page({ shown, typeOnChange }: { shown: Project; typeOnChange?: string }) {
  const editing = useProjectEditing(shown, () => {});
  const proof = useTextBuffer(String(shown.proof ?? ""), editing, () => {});
  useEffect(() => {
    if (typeOnChange !== undefined) proof.onChange(typeOnChange);
    // Only when the project changes, as the reload does.
  }, [shown]);
  return <textarea value={proof.value} readOnly />;
}

const field = (view: { container: HTMLElement }) => view.container.querySelector("textarea")!.value;

describe("project text buffers", () => {
  it("keep a keystroke made after a reload of the same project was decided, and reload otherwise", async () => {
    const stored = project("A", "active", { proof: "A site" });
    const view = await render(<Page shown={stored} />);
    expect(field(view)).toBe("A site");

    // The same project comes back (a save of another field) while the user types on: the typed text stays.
    await view.rerender(<Page shown={{ ...stored, purpose: "Saved elsewhere" }} typeOnChange="A site " />);
    expect(field(view)).toBe("A site ");

    // Nothing typed: a changed project reloads the buffer.
    const view2 = await render(<Page shown={stored} />);
    await view2.rerender(<Page shown={{ ...stored, proof: "A site, changed on disk" }} />);
    expect(field(view2)).toBe("A site, changed on disk");

    // Another project shows its own text, even when a keystroke lands as it opens.
    await view2.rerender(<Page shown={project("B", "active", { proof: "B's proof" })} typeOnChange="typed into A" />);
    expect(field(view2)).toBe("B's proof");
    view.unmount();
    view2.unmount();
  });
});

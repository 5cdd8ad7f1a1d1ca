import { describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../testing/fakeClock";
import { type Rendered, settle, settleAll } from "../testing/render";
import { button, click, editorOf, find, keyDown, leave, typeInto } from "../testing/userInput";
import { mountView } from "../testing/vaultView";
import { formatReference, parseArchive, parseReference } from "../vault/formats";
import type { ReferenceItem } from "../vault/formats/types";
import type { MemoryVault } from "../vault/testing/memoryVault";
import { AUTOSAVE_DELAY_MS } from "./referenceDraft";
import { ReferenceView } from "./ReferenceView";
import { KeptPlaces, type KeptPlace } from "../navigation/keptPlace";
import { useVault } from "../vault/store/VaultProvider";

const TODAY = "2026-03-02";
let view: Rendered;
let vault: MemoryVault;

function ref(id: string, fields: Partial<ReferenceItem> = {}): ReferenceItem {
  return { id, title: `Ref ${id}`, category: "framework", url: "", tags: [], created: "2026-01-01", updated: "2026-01-01", content: "", ...fields };
}

fakeClockPerTest(Date.parse(`${TODAY}T09:00:00Z`));

async function open(items: ReferenceItem[]) {
  ({ view, vault } = await mountView(<ReferenceView />, (v) => {
    for (const item of items) v.put(`reference/${item.id}.md`, formatReference(item));
  }));
}

const q = <E extends Element = HTMLElement>(selector: string) => view.container.querySelector(selector) as E | null;
const all = (selector: string) => [...view.container.querySelectorAll(selector)];
const onDisk = (id: string) => {
  const text = vault.text(`reference/${id}.md`);
  return text === undefined ? undefined : parseReference(text);
};
const titleInput = () => q<HTMLInputElement>(".reference-title")!;
const urlInput = () => q<HTMLInputElement>(".reference-url")!;
const tagInput = () => q<HTMLInputElement>(".reference-tag-input")!;
const rowTitles = () => all(".reference-row-title").map((e) => e.textContent);

const contentEditor = () => editorOf(find(".ProseMirror", view.container));

describe("ReferenceView", () => {
  it("opens on the first item with the header, the filters and the rows; an unknown category shows as Other", async () => {
    await open([ref("a", { tags: ["#b", "#a", "#c"], content: "<p>Hello <b>there</b></p>", url: "https://www.example.com/x" }), ref("b", { category: "weird" }), ref("c", { category: "tool" })]);
    expect(q("[data-testid=reference-count]")?.textContent).toBe("3 items");
    expect(titleInput().value).toBe("Ref a");
    expect(rowTitles()).toEqual(["Ref a", "Ref b", "Ref c"]);
    expect(all(".reference-filters > button").map((b) => b.textContent)).toEqual(["All 3", "Framework 1", "Tool 1", "Other 1"]);
    expect(all(".reference-tag-chips button").map((b) => b.textContent)).toEqual(["#a 1", "#b 1", "#c 1"]);
    const first = all(".reference-row")[0];
    expect(first.querySelector(".reference-row-preview")?.textContent).toBe("Hello there");
    expect(first.querySelector(".reference-row-host")?.textContent).toBe("example.com");
    expect([...first.querySelectorAll(".reference-row-tag, .reference-row-more")].map((e) => e.textContent)).toEqual(["#b", "#a", "+1"]);
    expect(all(".reference-row-icon")[1].getAttribute("aria-label")).toBe("Other");

    await click(all(".reference-row")[1] as HTMLElement);
    expect(q(".reference-category--active")?.textContent).toBe("Other");

    await click(button("#a 1"));
    expect(rowTitles()).toEqual(["Ref a"]);
    expect(q("[data-testid=reference-count]")?.textContent).toBe("1 of 3 items");
    await click(button("Clear tag filter"));
    await click(button("Tool 1"));
    expect(rowTitles()).toEqual(["Ref c"]);
  });

  it("+ Add writes a new item at once, selects it and resets the filters", async () => {
    await open([ref("a")]);
    await click(button("Framework 1"));
    await click(button("+ Add"));
    const added = vault.list("reference").filter((p) => p !== "reference/a.md");
    expect(added).toHaveLength(1);
    const item = parseReference(vault.text(added[0])!);
    expect(item).toMatchObject({ title: "", category: "other", url: "", tags: [], created: TODAY, updated: TODAY, content: "" });
    expect(vault.text(added[0])!.startsWith(`---\nid: ${item.id}\ntitle: ''\ncategory: other\nurl: ''\ntags: []\n`)).toBe(true);
    expect(rowTitles()).toEqual(["Untitled", "Ref a"]);
    expect(q(".reference-row--selected .reference-row-title")?.textContent).toBe("Untitled");
    expect(q(".reference-filters > button.filter-chip--active")?.textContent).toBe("All 2");
  });

  it("saves all four drafts 500 ms after typing, and a left field or Ctrl+S at once", async () => {
    await open([ref("a", { content: "old body" })]);
    // Fields left without typing write nothing.
    for (const field of [titleInput(), urlInput(), find(".ProseMirror", view.container)]) await leave(field);
    await settleAll();
    expect(onDisk("a")?.updated).toBe("2026-01-01");
    await typeInto(titleInput(), "Typed title");
    expect(q("[data-testid=reference-save-status]")?.textContent).toBe("Unsaved…");
    await settle(() => vi.advanceTimersByTime(AUTOSAVE_DELAY_MS - 1));
    await settleAll();
    expect(onDisk("a")?.title).toBe("Ref a");
    await settle(() => vi.advanceTimersByTime(1));
    await settleAll();
    expect(onDisk("a")).toMatchObject({ title: "Typed title", content: "old body", category: "framework", updated: TODAY });
    expect(q("[data-testid=reference-save-status]")?.textContent).toBe("Auto-saved");

    await typeInto(urlInput(), "https://www.docs.example.org/page");
    await leave(urlInput());
    expect(onDisk("a")?.url).toBe("https://www.docs.example.org/page");
    const host = q<HTMLAnchorElement>("a.reference-host-link")!;
    expect(host.textContent).toBe("↗ docs.example.org");
    expect(host.getAttribute("rel")).toBe("noopener noreferrer");
    expect(q<HTMLAnchorElement>("a.reference-open")?.getAttribute("href")).toBe("https://www.docs.example.org/page");

    await typeInto(titleInput(), "Saved by keys");
    await settle(() => void keyDown(titleInput(), "s", { ctrlKey: true }));
    await settleAll();
    expect(onDisk("a")?.title).toBe("Saved by keys");

    await settle(() => {
      const editor = contentEditor();
      editor.commands.focus("end");
      editor.commands.insertContent(" and more");
    });
    await settle(() => void keyDown(q(".ProseMirror")!, "s", { metaKey: true }));
    await settleAll();
    expect(onDisk("a")?.content).toBe("old body and more");
  });

  it("shows a URL that is not http, https or mailto as plain text, without any link", async () => {
    await open([ref("a", { url: "javascript:alert(1)" }), ref("b", { url: "ftp://files.example.net/x" })]);
    expect(q("a")).toBeNull();
    expect(q(".reference-open")?.textContent).toBe("Open");
    expect(q(".reference-host-link")).toBeNull();
    await click(all(".reference-row")[1] as HTMLElement);
    expect(q("a")).toBeNull();
    expect(q(".reference-host-link")?.textContent).toBe("↗ files.example.net");
  });

  it("adds tags with a leading #, never twice, removes them, and saves a category at once", async () => {
    await open([ref("a")]);
    for (const typed of ["design", "#design", "  ux "]) {
      await typeInto(tagInput(), typed);
      await settle(() => void keyDown(tagInput(), "Enter"));
      await settleAll();
      expect(tagInput().value).toBe("");
    }
    expect(onDisk("a")?.tags).toEqual(["#design", "#ux"]);
    await click(button("Remove #design"));
    expect(onDisk("a")?.tags).toEqual(["#ux"]);
    await click(button("Checklist"));
    expect(onDisk("a")).toMatchObject({ category: "checklist", updated: TODAY });
    expect(q(".reference-category--active")?.textContent).toBe("Checklist");
  });

  it("saves unsaved text onto its own item before another is selected, and when the view closes", async () => {
    await open([ref("a"), ref("b")]);
    await typeInto(titleInput(), "Unsaved a");
    // The row is picked from the search drop-down, whose press keeps the focus in the search field.
    await typeInto(q<HTMLInputElement>(".reference-search-input")!, "ref b");
    const option = q(".reference-search-option")!;
    expect(option.textContent).toBe("Ref b");
    await settle(() => void option.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true })));
    await settleAll();
    expect(onDisk("a")?.title).toBe("Unsaved a");
    expect(titleInput().value).toBe("Ref b");
    expect(q<HTMLInputElement>(".reference-search-input")!.value).toBe("");

    await typeInto(titleInput(), "Unsaved b");
    view.unmount();
    await settleAll();
    expect(onDisk("b")?.title).toBe("Unsaved b");
  });

  it("archives the item without asking and selects the first other item", async () => {
    await open([ref("a"), ref("b"), ref("c")]);
    await click(all(".reference-row")[1] as HTMLElement);
    await typeInto(titleInput(), "Last words");
    await click(button("Archive"));
    expect(vault.has("reference/b.md")).toBe(false);
    const archived = vault.list("archive");
    expect(archived).toEqual([`archive/${TODAY}-reference-b.md`]);
    expect(parseArchive(vault.text(archived[0])!)?.item.title).toBe("Last words");
    expect(titleInput().value).toBe("Ref a");
    expect(rowTitles()).toEqual(["Ref a", "Ref c"]);
  });

  it("comes back as the user left it: the same filter, the same item selected and the list where it was scrolled", async () => {
    // The view is drawn while the store shows "reference", as the shell does, with the place the shell keeps for it.
    const place = new KeptPlaces().of("reference");
    function Shown({ place }: { place: KeptPlace }) {
      return useVault().activeView === "reference" ? <ReferenceView place={place} /> : null;
    }
    const items = Array.from({ length: 40 }, (_, i) => ref(`r${String(i).padStart(2, "0")}`, { category: i % 2 ? "tool" : "framework" }));
    const mounted = await mountView(<Shown place={place} />, (v) => {
      for (const item of items) v.put(`reference/${item.id}.md`, formatReference(item));
    });
    ({ view, vault } = mounted);
    await mounted.open("reference", { id: "" });
    await click(button("Tool 20"));
    await click(all(".reference-row")[13] as HTMLElement);
    const list = q(".reference-list")!;
    await settle(() => {
      list.scrollTop = 700;
      list.dispatchEvent(new Event("scroll"));
    });

    await mounted.open("command", { id: "" });
    expect(q(".reference-list")).toBeNull();
    await mounted.store.actions.navBack();
    await settleAll();
    expect(q(".reference-filter--active, .filter-chip--active")?.textContent).toBe("Tool 20");
    expect(titleInput().value).toBe("Ref r27");
    expect(q(".reference-row--selected .reference-row-title")?.textContent).toBe("Ref r27");
    expect(q(".reference-list")!.scrollTop).toBe(700);
  });

  it("opens an item that goes by its file's name with that name in the title field, and writes it only once changed", async () => {
    const note = "---\ncategory: bookmark\nurl: https://example.com\n---\nSome notes\n";
    ({ view, vault } = await mountView(<ReferenceView />, (v) => v.put("reference/Reading list.md", note)));
    expect(rowTitles()).toEqual(["Reading list"]);
    expect(titleInput().value).toBe("Reading list");
    await leave(titleInput());
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    await settleAll();
    expect(vault.text("reference/Reading list.md")).toBe(note);

    await typeInto(titleInput(), "Reading list 2026");
    await leave(titleInput());
    await settleAll();
    expect(parseReference(vault.text("reference/Reading list.md")!)?.title).toBe("Reading list 2026");
  });

  it("shows the empty editor with nothing selected", async () => {
    await open([]);
    expect(q("[data-testid=reference-count]")?.textContent).toBe("0 items");
    expect(q(".reference-list")?.textContent).toBe("Nothing here.");
    expect(q(".reference-editor")?.textContent).toBe("No item selectedPick from the list or add a new reference.");
  });
});

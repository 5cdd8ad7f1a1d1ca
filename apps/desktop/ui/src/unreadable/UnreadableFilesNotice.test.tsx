import { afterEach, describe, expect, it, vi } from "vitest";
import { insightFile } from "../vault/testing/storeHarness";
import { type MountedView, mountView } from "../testing/vaultView";
import { click, keyDown } from "../testing/userInput";
import { settle } from "../testing/render";
import { UnreadableFilesChip } from "./UnreadableFilesChip";
import { UnreadableFilesNotice } from "./UnreadableFilesNotice";

let mounted: MountedView | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  vi.restoreAllMocks();
});

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement | null;
const rows = () =>
  [...document.querySelectorAll("[data-testid=unreadable-files] .unreadable-group")].map((group) => [
    group.querySelector(".unreadable-folder")!.textContent,
    [...group.querySelectorAll("[data-testid=unreadable-row]")].map((r) => [r.querySelector(".unreadable-file")!.textContent, r.querySelector(".unreadable-reason")!.textContent]),
  ]);

describe("UnreadableFilesNotice", () => {
  it("shows nothing while every note file loads", async () => {
    mounted = await mountView(<UnreadableFilesNotice />, (v) => v.put("insights/a.md", insightFile("a")));
    expect(q("[data-testid=unreadable-notice]")).toBeNull();
  });

  it("counts the files left out and lists them by folder with their reasons; hidden, it returns when the list changes", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const ui = (
      <>
        <UnreadableFilesChip />
        <UnreadableFilesNotice />
      </>
    );
    mounted = await mountView(ui, (v) => {
      v.put("insights/plain.md", "# Just markdown\n");
      v.put("insights/a.md", insightFile("a"));
      v.put("insights/copy.md", insightFile("a"));
      v.put("sparks/s.md", "---\nid: ../s\n---\n");
    });
    expect(q("[data-testid=unreadable-notice]")!.textContent).toBe("⚠ 3 files not loaded×");
    await click(q(".unreadable-notice-open"));
    expect(q("#unreadable-title")!.textContent).toBe("3 files not loaded");
    expect(rows()).toEqual([
      [
        "insights/ 2",
        [
          ["copy.md", 'Same id as a.md ("a"): only that file is loaded'],
          ["plain.md", 'No front matter (a "---" block with an id)'],
        ],
      ],
      ["sparks/ 1", [["s.md", 'Unsafe id refused: "../s"']]],
    ]);
    await settle(() => void keyDown(window, "Escape"));
    expect(q("[data-testid=unreadable-files]")).toBeNull();

    await click(q(".unreadable-notice-hide"));
    expect(q("[data-testid=unreadable-notice]")).toBeNull();
    // The top bar's mark still opens the list.
    expect(q("[data-testid=unreadable-chip]")!.textContent).toBe("⚠ 3");
    await click(q("[data-testid=unreadable-chip]"));
    expect(q("#unreadable-title")!.textContent).toBe("3 files not loaded");
    await click(q("[data-testid=unreadable-files] .btn"));
    await mounted.store.reload();
    await mounted.change();
    expect(q("[data-testid=unreadable-notice]")).toBeNull();
    mounted.vault.put("insights/another.md", "no front matter either");
    await settle(() => void mounted!.store.reload());
    await mounted.change();
    expect(q("[data-testid=unreadable-notice]")!.textContent).toBe("⚠ 4 files not loaded×");
    expect(q("[data-testid=unreadable-chip]")!.textContent).toBe("⚠ 4");
  });

  it("speaks of one file in the singular", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    mounted = await mountView(<UnreadableFilesNotice />, (v) => v.put("ideas/x.md", "no front matter"));
    expect(q(".unreadable-notice-open")!.textContent).toBe("⚠ 1 file not loaded");
  });
});

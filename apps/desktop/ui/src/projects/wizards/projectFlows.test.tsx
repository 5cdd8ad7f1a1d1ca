import { describe, expect, it, vi } from "vitest";
import { area, project } from "../../shell/testing";
import { fakeClockPerTest } from "../../testing/fakeClock";
import { button, keyDown, typeInto } from "../../testing/userInput";
import { type MountedView, mountView, putItems } from "../../testing/vaultView";
import { parseArchive, parseArea, parseProject } from "../../vault/formats";
import type { Project } from "../../vault/formats/types";
import { ProjectClosureModal } from "./ProjectClosureModal";
import { SprintReviewModal } from "./SprintReviewModal";
import { StartSmartWizard } from "./StartSmartWizard";

let mounted: MountedView | null = null;
fakeClockPerTest(Date.parse("2025-03-03T10:00:00Z"), "date");

const page = () => mounted!.view.container;
const q = <T extends HTMLElement = HTMLElement>(css: string) => page().querySelector(css) as T | null;
const click = (label: string) => mounted!.change(() => button(label).click());
const type = (css: string, text: string) => typeInto(q(css), text);

describe("StartSmartWizard", () => {
  it("passes the three filters and hands over the answers", async () => {
    const onComplete = vi.fn();
    mounted = await mountView(<StartSmartWizard onComplete={onComplete} onClose={() => {}} />, (v) =>
      putItems(v, { areas: [area("a1", { name: "Writing", status: "amber" })] }),
    );
    expect(button("Next →").disabled).toBe(true);
    await click("— Not sure — I’ll define it more clearly first");
    expect(page().textContent).toContain("You can continue, but a warning flag will be attached to this project.");
    // Enter anywhere outside a multi-line field moves on.
    await mounted.change(() => keyDown(document.body, "Enter"));
    expect(q(".wz-step-name")!.textContent).toBe("Visible?");

    await type("textarea", `${"a".repeat(19)}   `);
    expect(q("[data-testid=proof-status]")!.textContent).toBe("19/20 characters minimum");
    expect(button("Next →").disabled).toBe(true);
    const proof = "A portfolio site live at my own domain, with five case studies";
    await type("textarea", proof);
    expect(q("[data-testid=proof-status]")!.textContent).toBe("✓ Specific enough to proceed");
    await click("Next →");

    expect(q("blockquote")!.textContent).toBe(`"${proof}"`);
    const date = q<HTMLInputElement>("input[data-date-field]")!;
    expect(date.min).toBe("2025-03-10");
    await type("input[data-date-field]", "2025-05-05");
    expect(q("[data-testid=weeks-line]")!.textContent).toBe("That’s 9 weeks from today.");
    expect(page().textContent).toContain("This might be too large for one project.");
    await type("input[data-date-field]", "2025-03-31");
    expect(q("[data-testid=weeks-line]")!.textContent).toBe("That’s 4 weeks from today.");
    expect(page().textContent).not.toContain("This might be too large");
    await click("Next →");

    expect(button("Create Project").disabled).toBe(true);
    // The disabled button says what it waits for, until an area is picked.
    expect(q("[data-testid=wizard-waits-for]")!.textContent).toBe("Pick an area, or No area, to create the project.");
    expect(button("Create Project").title).toBe("Pick an area, or No area, to create the project.");
    expect(q<HTMLInputElement>("[placeholder='Project name…']")!.value).toBe(proof.slice(0, 60));
    await click("Writing");
    expect(q("[data-testid=wizard-waits-for]")).toBeNull();
    await type("[placeholder='Project name…']", "Portfolio");
    expect(page().textContent).not.toContain("Auto-filled from proof of completion.");
    await click("Create Project");
    expect(onComplete).toHaveBeenCalledWith({ proof, deadline: "2025-03-31", area: "Writing", title: "Portfolio", startSmartWarning: "meaningful" });
  });
});

const sprintProject = (): Project =>
  project("P", "active", {
    title: "Site",
    purpose: "Show the work",
    proof: "A live site",
    sprint: {
      title: "Sprint W1",
      outcome: "Ship the home page",
      progress: 33,
      tasks: [
        { id: "a", text: "A", done: true },
        { id: "b", text: "B", done: false },
        { id: "c", text: "C", done: false },
      ],
      drops: [],
      reviewDone: false,
      startDate: "2025-02-24",
      endDate: "2025-03-03",
      status: "active",
    },
  });

describe("SprintReviewModal", () => {
  it("rolls the sprint over: marked tasks complete, the rest carried; friction is required", async () => {
    const onComplete = vi.fn();
    mounted = await mountView(<SprintReviewModal project={sprintProject()} sprint={sprintProject().sprint} onClose={() => {}} onComplete={onComplete} />, (v) =>
      putItems(v, { projects: [sprintProject()] }),
    );
    expect(q(".wz-kicker")!.textContent).toBe("Sprint Review · SITE");
    await click("Missed");
    expect(page().textContent).toContain("That's useful signal. The friction step will help diagnose.");
    await click("Next →");
    await click("○ B");
    expect(page().textContent).toContain("2/3 tasks marked complete");
    await click("Next →");
    expect(button("Next →").disabled).toBe(true);
    await type("textarea", "Meetings");
    await click("Next →");
    await click("Next →");
    await type("input", "Launch the blog");
    expect(page().textContent).toContain('Sprint set: "Launch the blog"');
    await click("Complete Review");
    const saved = parseProject(mounted.vault.text("projects/P.md")!);
    expect(saved.completedSprints).toEqual([
      expect.objectContaining({ title: "Sprint W1", status: "completed", outcomeRating: "miss", weeklyReview: { shipped: "", blocked: "Meetings", changes: "" } }),
    ]);
    expect(saved.sprint).toMatchObject({ title: "Sprint W2", outcome: "Launch the blog", tasks: [{ id: "c", text: "C", done: false }], startDate: "2025-03-03", endDate: "2025-03-10" });
    expect(mounted.store.getState().activeView).toBe("project");
    expect(onComplete).toHaveBeenCalled();
  });
});

describe("ProjectClosureModal", () => {
  it("sends lessons to the feed, counts the last batch, and archives the completed project out of its area", async () => {
    const onClose = vi.fn();
    mounted = await mountView(<ProjectClosureModal project={sprintProject()} onClose={onClose} />, (v) =>
      putItems(v, { projects: [sprintProject()], areas: [area("A", { activeProjects: ["P", "Q"] })] }),
    );
    await click("Partially");
    await type("textarea", "Home page only");
    await click("Next →");
    await type("textarea", "We started with a hypothesis about case studies");
    await click("Next →");
    await type("[placeholder='Drop title…']", "Case study template");
    await click("+ Add drop");
    await click("Next →");
    await type("textarea", "Ship smaller\n\n  Write first ");
    await click("Create 2 Feed items");
    expect(button("✓ 2 Feed items created").disabled).toBe(true);
    await type("textarea", "One more");
    await click("Create 1 Feed item");
    expect(mounted.store.getState().vault.feed.map((f) => [f.text, f.reaction])).toEqual([
      ["✦ One more", "From project: Site"],
      ["✦ Write first", "From project: Site"],
      ["✦ Ship smaller", "From project: Site"],
    ]);
    await click("Next →");
    expect(q(".wz-confirm")!.textContent).toContain("Build Log entries: 1");
    expect(q(".wz-confirm")!.textContent).toContain("Drops documented: 1");
    expect(q(".wz-confirm")!.textContent).toContain("Insight candidates sent to Feed: 1");
    expect(q(".wz-confirm")!.textContent).toContain("Proof: partial");
    await click("Close project");

    expect(onClose).toHaveBeenCalled();
    expect(mounted.vault.has("projects/P.md")).toBe(false);
    const archived = parseArchive(mounted.vault.text("archive/2025-03-03-project-P.md")!)!;
    expect(archived.item).toMatchObject({
      status: "completed",
      closureNotes: "Home page only",
      closedAt: "2025-03-03",
      buildLog: [{ date: "2025-03-03", title: "We started with a hypothesis about case studies", ready: false }],
      drops: [expect.objectContaining({ title: "Case study template", template: "other", version: "1.0", ready: false })],
    });
    expect(parseArea(mounted.vault.text("areas/A.md")!).activeProjects).toEqual(["Q"]);
    expect(mounted.store.getState().activeView).toBe("command");
  });
});

// @vitest-environment node
// Notes written elsewhere carry front matter keys of their own beside the kind's. Every save of the program, from
// an editor, a dialog, a cascade or the store's own upkeep, writes the keys it changed and keeps the user's keys
// byte for byte and in their place.
import { afterEach, describe, expect, it, vi } from "vitest";
import { draftOf, writtenConnection } from "../../connections/connectionDraft";
import { fakeClockPerTest } from "../../testing/fakeClock";
import type { Connection, Idea, ReferenceItem } from "../formats/types";
import { MemoryVault } from "../testing/memoryVault";
import { flush, openStore } from "../testing/storeHarness";
import type { VaultStore } from "./vaultStore";

const T0 = Date.parse("2025-03-14T10:00:00.000Z");
fakeClockPerTest(T0);
afterEach(() => vi.restoreAllMocks());

// The user's keys: one right after the id, and three (with a comment) after the kind's keys.
const HEAD = (id: string) => `---\nid: ${id}\naliases: [alpha]\n`;
const TAIL = "source: https://example.com/a?b=c  # saved from the web\n# mine\ncssclasses:\n  - wide\n---\n";
const note = (id: string, kindKeys: string, body = "\nText\n") => `${HEAD(id)}${kindKeys}${TAIL}${body}`;

const insightKeys = (links = "links: []\n", status = "raw") =>
  `title: Old\nstatus: ${status}\n${links}created: '2025-03-01'\nupdated: '2025-03-01'\ntype: insight\ntags: []\n`;
const LINK_TO_B = "links:\n  - id: b\n    reason: r\n    direction: lateral\n";

const vaultOf = (files: Record<string, string>) => {
  const vault = new MemoryVault();
  for (const [path, text] of Object.entries(files)) vault.put(path, text);
  return vault;
};

const insightNamed = (store: VaultStore, id: string) => store.getState().vault.insights.find((i) => i.id === id)!;
const openInEditor = (store: VaultStore, id: string) => store.navigate("editor", insightNamed(store, id) as never);

type Row = [save: string, files: Record<string, string>, checked: string, act: (store: VaultStore) => void, changed: string];

const ROWS: Row[] = [
  [
    "insight: a body edit in the editor",
    { "insights/a.md": note("a", insightKeys()) },
    "insights/a.md",
    (s) => {
      openInEditor(s, "a");
      s.actions.saveActiveNote({ preview: "Text, edited" });
    },
    "\nText, edited\n",
  ],
  [
    "insight: a title change in the editor",
    { "insights/a.md": note("a", insightKeys()) },
    "insights/a.md",
    (s) => {
      openInEditor(s, "a");
      s.actions.saveActiveNote({ title: "New" });
    },
    "title: New\n",
  ],
  [
    "insight: a connection added in the link dialog",
    { "insights/a.md": note("a", insightKeys()), "insights/b.md": note("b", insightKeys()) },
    "insights/a.md",
    (s) => {
      openInEditor(s, "a");
      s.actions.handleLinkSave({ to: { id: "b" }, reason: "r", direction: "lateral" });
    },
    "status: linked\n",
  ],
  [
    "insight: archiving a note it links to",
    { "insights/a.md": note("a", insightKeys(LINK_TO_B)), "insights/b.md": note("b", insightKeys()) },
    "insights/a.md",
    (s) => s.actions.archiveInsight("b", { stay: true }),
    "links: []\n",
  ],
  ["insight: marked used", { "insights/a.md": note("a", insightKeys()) }, "insights/a.md", (s) => s.actions.markInsightUsed("a"), "status: used\n"],
  [
    "connection: a save in the editor",
    {
      "connections/c.md": note(
        "c",
        "title: Old\nsources:\n  - a\n  - b\nbridge: Both\ncreated: '2025-03-01'\nupdated: '2025-03-01'\ntype: connection\ntags:\n  - '#linked'\n",
      ),
    },
    "connections/c.md",
    (s) => {
      const c = s.getState().vault.connections[0] as Connection;
      s.actions.saveConnectionNote(writtenConnection(c, { ...draftOf(c), title: "New" }, "2025-03-14"));
    },
    "title: New\n",
  ],
  [
    "idea: a save in the editor",
    { "ideas/d.md": note("d", "title: Old\ntype: idea\nsourceConnections: []\n", "\n## Idea\n\nText\n") },
    "ideas/d.md",
    (s) => s.actions.saveIdeaNote({ ...(s.getState().vault.ideas[0] as Idea), title: "New" }),
    "title: New\n",
  ],
  [
    "idea: archiving a connection it grew from",
    {
      "ideas/d.md": note("d", "title: Old\ntype: idea\nsourceConnections:\n  - c\n", "\n## Idea\n\nText\n"),
      "connections/c.md": "---\nid: c\n---\n",
    },
    "ideas/d.md",
    (s) => s.actions.archiveConnection("c", { stay: true }),
    "sourceConnections: []\n",
  ],
  [
    "big idea: archiving a connection it grew from",
    {
      "big-ideas/b.md": note("b", "title: Old\ntype: bigIdea\nsourceConnections:\n  - c\n", "\n## Thesis\n\nText\n"),
      "connections/c.md": "---\nid: c\n---\n",
    },
    "big-ideas/b.md",
    (s) => s.actions.archiveConnection("c", { stay: true }),
    "sourceConnections: []\n",
  ],
  [
    "reference: a save in the library",
    { "reference/r.md": note("r", "title: Old\ncategory: other\nupdated: '2025-03-01'\n") },
    "reference/r.md",
    (s) => s.actions.saveReferenceItem({ ...(s.getState().vault.reference[0] as ReferenceItem), title: "New", updated: "2025-03-14" }),
    "title: New\n",
  ],
  [
    "project: a save on the dashboard",
    { "projects/p.md": note("p", "title: Old\nstatus: paused\n") },
    "projects/p.md",
    (s) => s.actions.saveProject({ ...s.getState().vault.projects[0], title: "New" }),
    "title: New\n",
  ],
  [
    "project: its health brought up to date on load",
    {
      "projects/p.md": note(
        "p",
        "title: P\nstatus: active\nstartDate: '2025-01-01'\nsprint:\n  endDate: ''\nhealth: green\nbuildLog: []\n",
      ),
    },
    "projects/p.md",
    () => {},
    "health: red\n",
  ],
  [
    "area: a save on the dashboard",
    { "areas/a.md": note("a", "name: Old\nlastReviewed: '2025-03-01'\n") },
    "areas/a.md",
    (s) => s.actions.saveArea({ ...s.getState().vault.areas[0], name: "New" }),
    "name: New\n",
  ],
  [
    "area: archiving a project it holds",
    { "areas/a.md": note("a", "name: A\nactiveProjects:\n  - p\n"), "projects/p.md": "---\nid: p\nstatus: paused\n---\n" },
    "areas/a.md",
    (s) => s.actions.archiveProject("p"),
    "activeProjects: []\n",
  ],
  ["map of content: archived", { "mocs/m.md": note("m", "theme: T\nstatus: active\n") }, "mocs/m.md", (s) => s.actions.archiveMoc("m"), "status: archived\n"],
  [
    "capture: flagged in the feed",
    { "feed/f.md": note("f", "flagged: false\ncreated: '2025-03-14T09:00:00.000Z'\nage: 0\n") },
    "feed/f.md",
    (s) => s.actions.updateFeedItem("f", { flagged: true }),
    "flagged: true\n",
  ],
  [
    "spark: aged by the weekly review",
    { "sparks/s.md": note("s", "title: S\nage_weeks: 1\n", "") },
    "sparks/s.md",
    (s) => s.actions.completeWeeklyReview("Next"),
    "age_weeks: 2\n",
  ],
];

describe("the user's own front matter keys", () => {
  it.each(ROWS)("%s keeps them byte for byte and in place", async (_save, files, checked, act, changed) => {
    const { store, vault } = await openStore(vaultOf(files));
    act(store);
    await flush();
    expect(store.getState().writeError).toBeNull();
    expect(vault.log).toContain(`write ${checked}`);
    const text = vault.text(checked)!;
    const id = checked.slice(checked.indexOf("/") + 1, -".md".length);
    expect(text.startsWith(HEAD(id))).toBe(true);
    expect(text).toContain(TAIL);
    expect(text).toContain(changed);
    store.stop();
  });
});

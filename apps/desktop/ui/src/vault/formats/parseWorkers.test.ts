// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { LARGE_FILE_BYTES } from "../io/vaultIO";
import { loadNoteDir, NoteParseCache, PARSE_ELSEWHERE_FROM } from "./noteDirs";
import { noteReader } from "./noteReaders";
import { parseNoteText, withReadMarks, type ReadText, type TextRead } from "./noteParse";
import { answeredParses, parseBatch, parseRequest, type ParseRequest } from "./parseBatch";
import { NoteParseWorkers, type BatchParse } from "./parseWorkers";
import { readOrigin } from "./readOrigin";
import { partialNote } from "./partialNotes";
import type { NoteFolderKind } from "./noteFiles";
import { nearBudgetIdea, noteWith } from "../testing/aliasNotes";

const NOW = Date.parse("2026-03-02T09:00:00Z");
const insight = (id: string, extra = "") =>
  `---\nid: ${id}\ntitle: Note ${id}\nstatus: linked\nlinks: []\ncreated: '2025-03-01'\nupdated: '2025-03-01'\ntype: insight\ntags: []\n${extra}---\n\nBody of ${id}.\n`;
const read = (text: string, more: Partial<TextRead> = {}): TextRead => ({ path: "/vault/x.md", text, size: text.length, mtime: 1, whole: true, ...more });

/** Parses as the workers do: each message crosses a thread boundary as a structured clone. */
const acrossThreads: (kind: NoteFolderKind, nullReason?: string) => BatchParse = (kind, nullReason) => async (reads) => {
  const answer = structuredClone(parseBatch(structuredClone(parseRequest(7, kind, NOW, nullReason, reads))));
  const parses = answeredParses(answer, reads);
  if (!parses) throw new Error("answer does not fit");
  return parses;
};

describe("parsing in a worker", () => {
  // Each read as the page parses it itself, and as it comes back from a worker with its marks laid on.
  const cases: { name: string; kind: NoteFolderKind; read: TextRead; nullReason?: string }[] = [
    { name: "a plain note", kind: "insight", read: read(insight("a")) },
    { name: "front matter read by the YAML reader, with a date", kind: "insight", read: read(insight("b", "due: 2026-03-01\nnested: {a: 1}\n")) },
    { name: "a note without an id", kind: "insight", read: read("---\ntitle: none\n---\n\nText\n") },
    { name: "a file without front matter", kind: "insight", read: read("Just text\n") },
    { name: "a file that is not UTF-8", kind: "insight", read: read("---\nid: c\n---\n\ufffd\n", { not_utf8: "invalid utf-8 sequence of 1 bytes from index 16" }) },
    { name: "a note read only in part", kind: "insight", read: read(insight("d"), { whole: false, size: 3 * LARGE_FILE_BYTES }) },
    { name: "a file the reader answers null for, with a reason", kind: "archive", read: read("---\nid: e\n---\n"), nullReason: "Not an archive record" },
    { name: "a file the reader answers null for, without one", kind: "archive", read: read("---\nid: e\n---\n") },
    { name: "a capture, aged to the load's time", kind: "feed", read: read("---\nid: f\ncreated: '2026-03-01T09:00:00Z'\n---\n\nCaptured\n") },
    { name: "CRLF line breaks", kind: "insight", read: read(insight("g").replaceAll("\n", "\r\n")) },
    { name: "aliases that count against the vault's load", kind: "idea", read: read(noteWith(nearBudgetIdea("h"))) },
  ];

  it.each(cases)("gives the page's own parse: $name", async ({ kind, read: file, nullReason }) => {
    const here = parseNoteText(file, noteReader(kind, NOW), nullReason);
    const [plain] = await acrossThreads(kind, nullReason)([file]);
    const there = withReadMarks(file, plain);
    expect(there).toEqual(here);
    if (here !== null && "item" in here && there !== null && "item" in there) {
      expect(readOrigin(there.item)?.layout).toEqual(readOrigin(here.item)?.layout);
      // The first form a save compares with is the item itself (a note read in part has none: it is never saved).
      if (readOrigin(here.item)) expect(readOrigin(there.item)?.item).toBe(there.item);
      expect(partialNote(there.item)).toEqual(partialNote(here.item));
    }
  });

  it("keeps an aliased list shared on the way back, and what the aliases count", async () => {
    const file = read(noteWith(nearBudgetIdea("h")));
    const [plain] = await acrossThreads("idea")([file]);
    expect(plain !== null && "item" in plain && plain.aliasCharge).toBeGreaterThan(0);
    const item = plain !== null && "item" in plain ? (plain.item as { a2: unknown[]; b: unknown[] }) : null;
    expect(item?.b[0]).toBe(item?.a2);
    expect(item?.a2[0]).toBe(item?.a2[9]);
  });

  it("refuses an answer that does not fit the batch", () => {
    const reads: ReadText[] = [read(insight("a")), read(insight("b"))];
    const answer = parseBatch(parseRequest(1, "insight", NOW, undefined, reads));
    expect(answeredParses(answer, reads)).toHaveLength(2);
    expect(answeredParses(answer, [...reads, read(insight("c"))])).toBeNull();
    expect(answeredParses({ ...answer, hasLayout: answer.hasLayout.slice(1) }, reads)).toBeNull();
  });
});

/** A worker that parses as the real one does, a turn later; `failing` makes it fail instead of answering. */
class FakeWorker {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  onmessageerror: ((event: MessageEvent) => void) | null = null;
  received = 0;
  terminated = false;
  constructor(private readonly failing: () => boolean) {}
  postMessage(request: ParseRequest): void {
    this.received++;
    const cloned = structuredClone(request);
    setTimeout(() => {
      if (this.terminated) return;
      if (this.failing()) this.onerror?.(new Event("error"));
      else this.onmessage?.({ data: structuredClone(parseBatch(cloned)) } as MessageEvent);
    }, 0);
  }
  terminate(): void {
    this.terminated = true;
  }
}

function fakeWorkers(count: number, failing = () => false) {
  const started: FakeWorker[] = [];
  const pool = new NoteParseWorkers(count, () => {
    const worker = new FakeWorker(failing);
    started.push(worker);
    return worker as unknown as Worker;
  });
  return { pool, started };
}

describe("NoteParseWorkers", () => {
  it("starts its workers when first asked and gives them the batches in turn", async () => {
    const { pool, started } = fakeWorkers(2);
    expect(started).toHaveLength(0);
    const batches = ["a", "b", "c"].map((id) => pool.parse("insight", NOW, undefined, [read(insight(id))]));
    const answers = await Promise.all(batches);
    expect(answers.map(([parse]) => (parse as { item: { id: string } }).item.id)).toEqual(["a", "b", "c"]);
    expect(started.map((worker) => worker.received)).toEqual([2, 1]);
    pool.close();
    expect(started.every((worker) => worker.terminated)).toBe(true);
  });

  it("refuses every batch once a worker failed, and once closed", async () => {
    let fail = false;
    const { pool } = fakeWorkers(2, () => fail);
    await expect(pool.parse("insight", NOW, undefined, [read(insight("a"))])).resolves.toHaveLength(1);
    fail = true;
    await expect(pool.parse("insight", NOW, undefined, [read(insight("b"))])).rejects.toThrow("a parse worker failed");
    await expect(pool.parse("insight", NOW, undefined, [read(insight("c"))])).rejects.toThrow("no parse workers");

    const other = fakeWorkers(1).pool;
    const out = other.parse("insight", NOW, undefined, [read(insight("d"))]);
    other.close();
    await expect(out).rejects.toThrow("parse workers closed");
    await expect(other.parse("insight", NOW, undefined, [read(insight("e"))])).rejects.toThrow("no parse workers");
  });
});

describe("a folder parsed elsewhere", () => {
  function largeFolder(): MemoryVault {
    const vault = new MemoryVault();
    for (let i = 0; i < PARSE_ELSEWHERE_FROM + 5; i++) vault.put(`insights/n${String(i).padStart(5, "0")}.md`, insight(`n${String(i).padStart(5, "0")}`));
    // Among them: a duplicate id, a note without one, and one that is not UTF-8.
    vault.put("insights/z-dup.md", insight("n00001"));
    vault.put("insights/z-none.md", "---\ntitle: none\n---\n");
    vault.putBytes("insights/z-latin1.md", new Uint8Array([0x2d, 0x2d, 0x2d, 0x0a, 0xe9, 0x0a, 0x2d, 0x2d, 0x2d, 0x0a]));
    return vault;
  }
  const load = (vault: MemoryVault, elsewhere?: BatchParse) =>
    loadNoteDir(vault, "/vault/insights", noteReader("insight", NOW), { identity: "own-id" }, new NoteParseCache(), elsewhere);

  it("loads what the page's own parse loads, and the page parses what could not be parsed elsewhere", async () => {
    const vault = largeFolder();
    const here = await load(vault);
    let asked = 0;
    const there = await load(vault, (reads) => {
      asked++;
      return acrossThreads("insight")(reads);
    });
    expect(asked).toBeGreaterThan(1);
    expect(there).toEqual(here);
    expect(there.items.map((item) => readOrigin(item)?.layout)).toEqual(here.items.map((item) => readOrigin(item)?.layout));
    expect(here.unreadable.map((file) => file.file)).toEqual(["z-dup.md", "z-latin1.md", "z-none.md"]);

    let calls = 0;
    const failing = await load(vault, async (reads) => {
      if (++calls % 2 === 0) throw new Error("a parse worker failed");
      return (await acrossThreads("insight")(reads)).slice(1); // an answer short of one parse is not used
    });
    expect(failing).toEqual(here);
  });

  it("is parsed by the page itself below the size worth a worker", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", insight("a"));
    let asked = 0;
    const loaded = await loadNoteDir(vault, "/vault/insights", noteReader("insight", NOW), { identity: "own-id" }, undefined, async () => {
      asked++;
      return [];
    });
    expect(loaded.items.map((item) => item.id)).toEqual(["a"]);
    expect(asked).toBe(0);
  });
});

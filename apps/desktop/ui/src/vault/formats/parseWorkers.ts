// Workers that parse a large note folder's texts while the page goes on receiving the next ones. Opening a vault of
// tens of thousands of notes is bound by the page's one thread: the texts arrive faster than it can parse them. The
// items come back without marks (a mark is a symbol key, which no message carries); the caller lays them on.

import type { NoteFolderKind } from "./noteFiles";
import type { PlainNoteParse, ReadText } from "./noteParse";
import { answeredParses, parseRequest, type ParseAnswer } from "./parseBatch";

/** Parses one batch of a folder's texts elsewhere; rejects when that cannot be done (the caller parses them itself). */
export type BatchParse = (reads: readonly ReadText[]) => Promise<PlainNoteParse[]>;

export const PARSE_WORKERS_STARTED = "velmora-parse-workers-started";
export const PARSE_WORKERS_FAILED = "velmora-parse-workers-failed";

interface Pending {
  reads: readonly ReadText[];
  resolve: (parses: PlainNoteParse[]) => void;
  reject: (reason: unknown) => void;
}

/** A few workers started when first asked, each batch given to the next in turn; `close` ends them all. */
export class NoteParseWorkers {
  private workers: Worker[] | null = null;
  private readonly pending = new Map<number, Pending>();
  private nextId = 0;
  private turn = 0;
  private broken = false;

  constructor(
    private readonly count: number,
    private readonly start: () => Worker = () => new Worker(new URL("./parseWorker.ts", import.meta.url), { type: "module" }),
  ) {}

  /** Whether this page can run workers at all. */
  static available(): boolean {
    return typeof Worker === "function";
  }

  /** Parses `reads` as `kind`'s files at `now` in a worker. */
  parse(kind: NoteFolderKind, now: number, nullReason: string | undefined, reads: readonly ReadText[]): Promise<PlainNoteParse[]> {
    const workers = this.started();
    if (!workers) return Promise.reject(new Error("no parse workers"));
    const id = this.nextId++;
    const request = parseRequest(id, kind, now, nullReason, reads);
    return new Promise((resolve, reject) => {
      this.pending.set(id, { reads, resolve, reject });
      try {
        workers[this.turn++ % workers.length].postMessage(request);
      } catch (e) {
        this.pending.delete(id);
        reject(e);
      }
    });
  }

  /** `parse` for one kind's files. */
  forKind(kind: NoteFolderKind, now: number, nullReason?: string): BatchParse {
    return (reads) => this.parse(kind, now, nullReason, reads);
  }

  /** Ends the workers; batches still out are refused (their callers parse them themselves). */
  close(): void {
    this.shutDown(new Error("parse workers closed"));
  }

  private started(): Worker[] | null {
    if (this.broken) return null;
    if (this.workers) return this.workers;
    try {
      const workers: Worker[] = [];
      for (let i = 0; i < this.count; i++) {
        const worker = this.start();
        worker.onmessage = (event: MessageEvent<ParseAnswer>) => {
          const waiting = this.pending.get(event.data.id);
          if (!waiting) return;
          this.pending.delete(event.data.id);
          const parses = answeredParses(event.data, waiting.reads);
          if (parses) waiting.resolve(parses);
          else waiting.reject(new Error("a parse worker answered another batch"));
        };
        // A worker that cannot load or fails: every batch still out is parsed by its caller, and so is every later one.
        worker.onerror = () => this.breakDown();
        worker.onmessageerror = () => this.breakDown();
        workers.push(worker);
      }
      this.workers = workers;
      // On the page's timeline, so a run in the real window can tell the notes were parsed elsewhere.
      performance.mark?.(PARSE_WORKERS_STARTED);
      return workers;
    } catch {
      this.broken = true;
      return null;
    }
  }

  private breakDown(): void {
    performance.mark?.(PARSE_WORKERS_FAILED);
    this.shutDown(new Error("a parse worker failed"));
  }

  /** Ends the workers for good and refuses every batch still out with `reason`. */
  private shutDown(reason: Error): void {
    this.broken = true;
    for (const worker of this.workers ?? []) worker.terminate();
    this.workers = null;
    const waiting = [...this.pending.values()];
    this.pending.clear();
    for (const { reject } of waiting) reject(reason);
  }
}

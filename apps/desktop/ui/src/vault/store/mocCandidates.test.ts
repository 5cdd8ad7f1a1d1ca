// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Connection, Moc } from "../formats/types";
import { recomputeMocCandidates } from "./mocCandidates";

const conn = (id: string, ...tags: string[]) => ({ id, tags }) as unknown as Connection;
let n = 0;
const newId = () => `new-${++n}`;

describe("recomputeMocCandidates", () => {
  const three = [conn("a", "#Deep-Work"), conn("b", " #deep-work"), conn("c", "#deep-work", "#raw", "#linked", "#used")];

  it("counts a tag over connections, letter case and blanks ignored; status tags never count", () => {
    n = 0;
    expect(recomputeMocCandidates([...three, conn("d", "deep-work")], [], [], newId)).toEqual([
      { id: "new-1", theme: "deep work", count: 3, notes: ["a", "b", "c"] },
    ]);
    expect(recomputeMocCandidates(three.slice(0, 2), [], [], newId)).toEqual([]);
  });

  it("keeps an old candidate's id and theme, skips tags of active maps, drops stale candidates", () => {
    const old = [{ id: "keep", theme: "Deep Work", count: 3, notes: [] }, { id: "gone", theme: "x", count: 3, notes: [] }];
    expect(recomputeMocCandidates(three, [], old, newId)).toEqual([{ id: "keep", theme: "Deep Work", count: 3, notes: ["a", "b", "c"] }]);
    const active = [{ tag: "deep-work", status: "active" }] as Moc[];
    expect(recomputeMocCandidates(three, active, old, newId)).toEqual([]);
    const archived = [{ tag: "deep-work", status: "archived" }] as Moc[];
    expect(recomputeMocCandidates(three, archived, old, newId)).toHaveLength(1);
  });

  it("two tags with one key do not share the old candidate's id", () => {
    n = 0;
    const both = [...three, conn("d", "deep-work"), conn("e", "deep-work"), conn("f", "deep-work")];
    const result = recomputeMocCandidates(both, [], [{ id: "keep", theme: "deep work", count: 3, notes: [] }], newId);
    expect(result.map((c) => [c.id, c.count])).toEqual([
      ["keep", 3],
      ["new-1", 3],
    ]);
  });
});

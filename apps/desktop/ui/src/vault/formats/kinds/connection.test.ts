// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Connection } from "../types";
import { formatConnection, parseConnection } from "./connection";

const item: Connection = {
  id: "c-1",
  title: "A + B",
  sources: ["i-1", "i-2"],
  bridge: "Both compound",
  created: "2025-03-14",
  updated: "2025-03-14",
  type: "connection",
  tags: ["#linked", "#deep-work"],
  body: "Body text\n\n## Own heading\nmore",
  isNew: false,
};

const FILE =
  "---\nid: c-1\ntitle: A + B\nsources:\n  - i-1\n  - i-2\nbridge: Both compound\ncreated: '2025-03-14'\n" +
  "updated: '2025-03-14'\ntype: connection\ntags:\n  - '#linked'\n  - '#deep-work'\n---\n\nBody text\n\n## Own heading\nmore\n";

describe("connection files", () => {
  it("writes the eight keys and the body, and reads them back", () => {
    expect(formatConnection({ ...item, isNew: true })).toBe(FILE);
    expect(parseConnection(FILE)).toEqual(item);
  });

  it("keeps only the kind's keys and defaults the rest", () => {
    expect(parseConnection("---\nid: c\nextra: 1\ntags: x\n---\n")).toEqual({
      id: "c",
      title: "",
      sources: [],
      bridge: "",
      created: "",
      updated: "",
      type: "connection",
      tags: [],
      body: "",
      isNew: false,
    });
  });

  it("requires an id", () => {
    expect(() => parseConnection("---\ntitle: x\n---\n")).toThrow("Missing required field: id");
  });
});

import { describe, expect, it } from "vitest";
import table from "../../../platform-commands.json";
import { PLATFORM_COMMANDS } from "./platformCommands";

describe("platform command names", () => {
  it("are exactly the names of the host's permission table", () => {
    expect([...PLATFORM_COMMANDS].sort()).toEqual(Object.keys(table.commands).sort());
  });

  it("grant only the two known windows", () => {
    for (const windows of Object.values(table.commands)) {
      expect(windows.length).toBeGreaterThan(0);
      for (const w of windows) expect(["main", "floating-capture"]).toContain(w);
    }
  });
});

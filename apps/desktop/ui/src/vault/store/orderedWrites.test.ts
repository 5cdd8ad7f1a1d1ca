// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { VaultHost } from "../io/vaultIO";
import { MemoryVault } from "../testing/memoryVault";
import { orderWrites } from "./orderedWrites";

/** A host whose writes settle when the test says so, in any order. */
function gatedHost() {
  const vault = new MemoryVault();
  vault.mkdirs("/vault/a");
  const gates: { path: string; text: string; open: () => void }[] = [];
  const host: VaultHost = Object.assign(Object.create(vault), {
    writeFile(path: string, text: string) {
      return new Promise<void>((resolve) => {
        gates.push({ path, text, open: () => vault.writeFile(path, text).then(resolve) });
      });
    },
  });
  return { vault, gates, host };
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

describe("orderWrites", () => {
  it("starts a write of a path only after the previous one settled; other paths run at once", async () => {
    const { vault, gates, host } = gatedHost();
    const io = orderWrites(host);
    void io.writeFile("/vault/a/x.md", "first");
    void io.writeFile("/vault/a/x.md", "second");
    void io.writeFile("/vault/a/y.md", "other");
    await flush();
    expect(gates.map((g) => g.text)).toEqual(["first", "other"]);
    expect(io.pending).toBe(3);
    gates[0].open();
    await flush();
    expect(gates.map((g) => g.text)).toEqual(["first", "other", "second"]);
    gates[2].open();
    gates[1].open();
    await flush();
    expect(vault.text("a/x.md")).toBe("second");
    expect(io.pending).toBe(0);
  });

  it("a failed write does not stop the next one, and whenIdle waits for all", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/a");
    vault.failWrites.add("/vault/a/x.md");
    const io = orderWrites(vault);
    const first = io.writeFile("/vault/a/x.md", "1");
    const del = io.deleteFile("/vault/a/x.md");
    let idle = false;
    void io.whenIdle().then(() => (idle = true));
    await expect(first).rejects.toContain("Permission denied");
    await expect(del).rejects.toContain("No such file");
    await flush();
    expect(idle).toBe(true);
    await expect(io.whenIdle()).resolves.toBeUndefined();
  });
});

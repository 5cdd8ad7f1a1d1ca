import { afterEach, describe, expect, it, vi } from "vitest";

// The module keeps its offset once read, so each case loads a fresh copy.
async function freshClock() {
  vi.resetModules();
  return (await import("./clock")).clock;
}

describe("clock", () => {
  afterEach(() => {
    vi.useRealTimers();
    delete (window as unknown as { __VELMORA__?: unknown }).__VELMORA__;
  });

  it("is the system clock when nothing is pinned", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.UTC(2026, 2, 4, 10));
    const clock = await freshClock();
    expect(clock.now()).toBe(Date.UTC(2026, 2, 4, 10));
    expect(clock.date().toISOString()).toBe("2026-03-04T10:00:00.000Z");
  });

  it("starts at a pinned instant and runs on from there", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.UTC(2030, 0, 1));
    (window as unknown as { __VELMORA__: unknown }).__VELMORA__ = { pinnedClock: Date.UTC(2026, 2, 2, 9) };
    const clock = await freshClock();
    expect(clock.now()).toBe(Date.UTC(2026, 2, 2, 9));
    vi.advanceTimersByTime(1500);
    expect(clock.now()).toBe(Date.UTC(2026, 2, 2, 9) + 1500);
  });

  it("never reads before a pinned start, nor back, when the system clock steps back", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.UTC(2030, 0, 1));
    (window as unknown as { __VELMORA__: unknown }).__VELMORA__ = { pinnedClock: Date.UTC(2026, 2, 2, 9) };
    const clock = await freshClock();
    expect(clock.now()).toBe(Date.UTC(2026, 2, 2, 9));
    vi.setSystemTime(Date.UTC(2030, 0, 1) - 1);
    expect(clock.now()).toBe(Date.UTC(2026, 2, 2, 9));
    vi.setSystemTime(Date.UTC(2030, 0, 1) + 5);
    expect(clock.now()).toBe(Date.UTC(2026, 2, 2, 9) + 5);
  });

  it("ignores a pin that is not a finite number", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.UTC(2026, 5, 1));
    (window as unknown as { __VELMORA__: unknown }).__VELMORA__ = { pinnedClock: "2026-01-01" };
    const clock = await freshClock();
    expect(clock.now()).toBe(Date.UTC(2026, 5, 1));
  });
});

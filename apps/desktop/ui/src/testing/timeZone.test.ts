// @vitest-environment node
import { describe, expect, it } from "vitest";
import { DATE_LINE_TIME_ZONES, inTimeZone, inTimeZoneForBlock } from "./timeZone";

// The date tests rely on this: changing the zone inside one test run really moves local time.
describe("inTimeZone", () => {
  const instant = Date.parse("2026-03-01T23:30:00.000Z");

  it.each([
    ["UTC", 0, "Sunday 23"],
    ["Asia/Tokyo", -540, "Monday 8"],
    ["Pacific/Auckland", -780, "Monday 12"],
    ["America/New_York", 300, "Sunday 18"],
    ["Pacific/Honolulu", 600, "Sunday 13"],
  ])("%s gives offset %i and local %s", (zone, offset, local) => {
    inTimeZone(zone, () => {
      const date = new Date(instant);
      expect(date.getTimezoneOffset()).toBe(offset);
      expect(`${date.toLocaleDateString("en-US", { weekday: "long" })} ${date.getHours()}`).toBe(local);
    });
  });

  it("restores the zone after the run, also after a failure and after a promise", async () => {
    process.env.TZ = "UTC";
    expect(() => inTimeZone("Asia/Tokyo", () => {
      throw new Error("x");
    })).toThrow("x");
    expect(new Date(instant).getHours()).toBe(23);
    await inTimeZone("Asia/Tokyo", async () => {
      await Promise.resolve();
      expect(new Date(instant).getHours()).toBe(8);
    });
    expect(new Date(instant).getHours()).toBe(23);
  });
});

describe.each(DATE_LINE_TIME_ZONES)("inTimeZoneForBlock(%s)", (zone, januaryOffsetMinutes) => {
  inTimeZoneForBlock(zone);
  it(`runs the block's tests at offset ${januaryOffsetMinutes} in January`, () => {
    expect(new Date(Date.UTC(2025, 0, 1)).getTimezoneOffset()).toBe(januaryOffsetMinutes);
  });
});

// @vitest-environment node
import { describe, expect, it } from "vitest";
import { inTimeZone } from "../testing/timeZone";
import { greeting, headerDate } from "./greeting";

describe("greeting", () => {
  it.each([
    [0, 0, "Good morning"],
    [11, 59, "Good morning"],
    [12, 0, "Good afternoon"],
    [16, 59, "Good afternoon"],
    [17, 0, "Good evening"],
    [23, 59, "Good evening"],
  ])("at %i:%i local it reads %s", (hour, minute, expected) => {
    expect(greeting(new Date(2026, 2, 7, hour, minute), null)).toBe(expected);
    expect(greeting(new Date(2026, 2, 7, hour, minute), "Ada")).toBe(`${expected}, Ada`);
    expect(greeting(new Date(2026, 2, 7, hour, minute), "  ")).toBe(expected);
  });

  it.each([
    ["en-US", "Saturday, March 7"],
    ["de-DE", "Samstag, 7. März"],
    ["en-GB", "Saturday 7 March"],
  ])("writes the date line as users of %s do: %s", (locale, shown) => {
    expect(inTimeZone("UTC", () => headerDate(new Date(Date.parse("2026-03-07T10:00:00.000Z")), locale))).toBe(shown);
  });

  it("follows the local hour and date, not UTC's", () => {
    const instant = new Date(Date.parse("2026-03-07T22:30:00.000Z"));
    expect(inTimeZone("UTC", () => [greeting(instant, null), headerDate(instant, "en-US")])).toEqual(["Good evening", "Saturday, March 7"]);
    expect(inTimeZone("Asia/Tokyo", () => [greeting(instant, null), headerDate(instant, "en-US")])).toEqual(["Good morning", "Sunday, March 8"]);
    expect(inTimeZone("Pacific/Honolulu", () => [greeting(instant, null), headerDate(instant, "en-US")])).toEqual([
      "Good afternoon",
      "Saturday, March 7",
    ]);
  });
});

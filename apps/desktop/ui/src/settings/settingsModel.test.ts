import { describe, expect, it } from "vitest";
import { folderName, formatBytes, listTimeZones, normaliseRetention } from "./settingsModel";

describe("Settings text rules", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1_048_575, "1024.0 KB"],
    [1_048_576, "1.0 MB"],
    [1_073_741_824, "1.00 GB"],
    [5_905_580_032, "5.50 GB"],
  ])("formatBytes(%d) is %s", (n, text) => {
    expect(formatBytes(n)).toBe(text);
  });

  it.each([
    ["/home/me/Vault One", "Vault One"],
    ["C:\\Users\\me\\Notes\\", "Notes"],
    ["/home/me/vault//", "vault"],
    ["/", "/"],
    ["", ""],
  ])("folderName(%j) is %j", (path, name) => {
    expect(folderName(path)).toBe(name);
  });

  it.each([
    ["", "30"],
    ["0", "30"],
    ["abc", "30"],
    ["-5", "1"],
    ["1000", "1000"],
    ["2.5", "2"],
    ["14", "14"],
  ])("a typed retention of %j is stored as %j", (typed, stored) => {
    expect(normaliseRetention(typed)).toBe(stored);
  });

  it("lists the platform's time zones, or the fixed 26 where it cannot", () => {
    expect(listTimeZones({ supportedValuesOf: () => ["Europe/Oslo"] })).toEqual(["Europe/Oslo"]);
    const fallback = listTimeZones({});
    expect(fallback).toHaveLength(26);
    expect(fallback[0]).toBe("UTC");
    expect(listTimeZones({ supportedValuesOf: () => { throw new RangeError("no"); } })).toEqual(fallback);
  });
});

import { describe, expect, it } from "vitest";
import {
  cleanupDoneText,
  formatCountdown,
  normaliseToken,
  resetDoneText,
  splitAddress,
  validateBucketStep,
  validatePairingCode,
  validatePassphrase,
} from "./syncForms";

describe("the setup forms' checks", () => {
  it.each([
    ["", "", "Bucket name is required"],
    ["  ", "acct", "Bucket name is required"],
    ["notes", " \t", "Account ID is required"],
    ["notes", "acct", null],
  ])("bucket step %j / %j", (bucket, account, message) => {
    expect(validateBucketStep(bucket, account)).toBe(message);
  });

  it.each([
    ["", "ABCDEF", "Device address is required"],
    ["10.0.0.2:5000", "      ", "Pairing token is required"],
    ["10.0.0.2:5000", "ABCDE", "Token must be 6 characters"],
    ["10.0.0.2:5000", " ABCDE", null],
    ["10.0.0.2:5000", "ABCDEF", null],
  ])("pairing code %j / %j", (address, token, message) => {
    expect(validatePairingCode(address, token)).toBe(message);
  });

  it.each([
    ["secret", "secret", null],
    ["secret", "secret ", "Passphrases don't match"],
    ["Secret", "secret", "Passphrases don't match"],
  ])("passphrases %j / %j", (a, b, message) => {
    expect(validatePassphrase(a, b)).toBe(message);
  });

  it.each([
    ["192.168.1.5:52341", { host: "192.168.1.5", port: 52341 }],
    ["192.168.1.5:52341abc", { host: "192.168.1.5", port: 52341 }],
    ["192.168.1.5:70000", { host: "192.168.1.5", port: 70000 }],
    ["host:1:2", { host: "host", port: 1 }],
    ["192.168.1.5:", null],
    [":5000", null],
    ["192.168.1.5:port", null],
  ])("address %j splits into %j", (address, expected) => {
    expect(splitAddress(address)).toEqual(expected);
  });

  it("keeps pairing tokens in upper case", () => {
    expect(normaliseToken("a7k9qx")).toBe("A7K9QX");
  });
});

describe("texts of the Sync section", () => {
  it.each([
    [600, "10:00"],
    [599, "9:59"],
    [60, "1:00"],
    [59, "0:59"],
    [0, "0:00"],
  ])("the countdown %d reads %s", (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });

  it("reports clean-up and reset results", () => {
    expect(cleanupDoneText({ blobs_removed: 0, bytes_freed: 0 })).toBe("Done — 0 blobs removed, 0.0 MB freed");
    expect(cleanupDoneText({ blobs_removed: 3, bytes_freed: 1_572_864 })).toBe("Done — 3 blobs removed, 1.5 MB freed");
    expect(resetDoneText({ objects_removed: 12, uploaded: 7 })).toBe("Done — 12 objects removed, 7 files re-uploaded. Re-pair mobile now.");
  });
});

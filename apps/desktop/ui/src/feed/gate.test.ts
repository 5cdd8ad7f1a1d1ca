// @vitest-environment node
import { describe, expect, it } from "vitest";
import { gateVerdict, type GateAnswers } from "./gate";

describe("gateVerdict", () => {
  const Y = true;
  const N = false;
  const cases: [GateAnswers, { yes: number; shown: boolean; text?: string; canConfirm: boolean; result: unknown }][] = [
    [[null, null, null], { yes: 0, shown: false, canConfirm: false, result: null }],
    [[N, null, null], { yes: 0, shown: false, canConfirm: false, result: null }],
    [[Y, N, null], { yes: 1, shown: true, text: "Weak signal. Convert only if the one connection is strong.", canConfirm: false, result: null }],
    [[N, N, N], { yes: 0, shown: true, text: "Low signal — cannot create this insight.", canConfirm: false, result: null }],
    [[Y, N, N], { yes: 1, shown: true, canConfirm: true, result: { result: "reconsider", gates: [Y, N, N] } }],
    [[Y, Y, N], { yes: 2, shown: true, text: "Solid. Worth converting and developing further.", canConfirm: true, result: { result: "reconsider", gates: [Y, Y, N] } }],
    [[Y, Y, Y], { yes: 3, shown: true, text: "Strong signal — this is insight-grade material.", canConfirm: true, result: { result: "pass", gates: [Y, Y, Y] } }],
  ];
  it.each(cases)("%j", (answers, expected) => {
    const verdict = gateVerdict(answers);
    expect(verdict).toMatchObject(expected);
    expect(verdict.strong).toBe(expected.yes === 3);
  });
});

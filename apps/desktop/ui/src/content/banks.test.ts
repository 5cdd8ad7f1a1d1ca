import { describe, expect, it } from "vitest";
import { EMPTY_BANK_FORM, newBankItem, parseAppearedIn } from "./banks";

describe("content bank items", () => {
  it.each([
    [",, Newsletter 12 ,,  , Thread on habits ,", ["Newsletter 12", "Thread on habits"]],
    ["", []],
    ["One", ["One"]],
  ])("appeared in %j gives %j", (text, names) => {
    expect(parseAppearedIn(text)).toEqual(names);
  });

  it("needs a text and trims every field", () => {
    expect(newBankItem("hooks", { ...EMPTY_BANK_FORM, from: "x" }, "id")).toBeNull();
    expect(newBankItem("hooks", { text: " **Bold** opener \n", from: " Piece ", extra: " Curiosity " }, "h1")).toEqual({
      id: "h1",
      text: "**Bold** opener",
      from: "Piece",
      why: "Curiosity",
    });
    expect(newBankItem("frames", { text: " Systems > goals ", from: "", extra: " note-1 " }, "f1")).toEqual({
      id: "f1",
      text: "Systems > goals",
      from: "",
      references: "note-1",
    });
    expect(newBankItem("stories", { text: "Once.", from: " Compounding ", extra: "A, ,B" }, "s1")).toEqual({
      id: "s1",
      text: "Once.",
      illustrates: "Compounding",
      appearedIn: ["A", "B"],
    });
  });
});

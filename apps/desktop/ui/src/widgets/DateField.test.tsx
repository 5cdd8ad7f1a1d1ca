import { afterEach, describe, expect, it } from "vitest";
import { useState } from "react";
import { render, settle, type Rendered } from "../testing/render";
import { keyDown, leave, typeInto } from "../testing/userInput";
import { DateField } from "./DateField";

let view: Rendered | null = null;
let reported: string[] = [];

afterEach(() => {
  view?.unmount();
  view = null;
  reported = [];
});

function Field({ initial, min, max }: { initial: string; min?: string; max?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <DateField
      aria-label="Date"
      value={value}
      min={min}
      max={max}
      onChange={(next) => {
        reported.push(next);
        setValue(next);
      }}
    />
  );
}

async function mount(initial = "", min?: string, max?: string) {
  view = await render(<Field initial={initial} min={min} max={max} />);
  return view.container.querySelector("input") as HTMLInputElement;
}

describe("DateField", () => {
  it("takes typed digits and reports only whole dates", async () => {
    const field = await mount();
    expect(field.placeholder).toBe("YYYY-MM-DD");
    for (const typed of ["2", "2026", "20260", "2026031"]) await typeInto(field, typed);
    expect(field.value).toBe("2026-03-1");
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(reported).toEqual([]);
    await typeInto(field, "20260315");
    expect(field.value).toBe("2026-03-15");
    expect(field.getAttribute("aria-invalid")).toBeNull();
    expect(reported).toEqual(["2026-03-15"]);
  });

  it("a half typed date goes back to the last whole one when the field is left; emptied, it reports nothing set", async () => {
    const field = await mount("2026-03-15");
    await typeInto(field, "2026-04");
    await leave(field);
    expect(field.value).toBe("2026-03-15");
    expect(reported).toEqual([]);
    await typeInto(field, "");
    expect(reported).toEqual([""]);
  });

  it("a date that does not exist is not reported", async () => {
    const field = await mount();
    await typeInto(field, "20260230");
    expect(reported).toEqual([]);
  });

  it("the arrow keys move a day, within min and max", async () => {
    const field = await mount("2026-03-30", "2026-03-01", "2026-03-31");
    await settle(() => void keyDown(field, "ArrowUp"));
    await settle(() => void keyDown(field, "ArrowUp"));
    expect(field.value).toBe("2026-03-31");
    await settle(() => void keyDown(field, "ArrowDown"));
    expect(reported).toEqual(["2026-03-31", "2026-03-30"]);
    expect([field.min, field.max]).toEqual(["2026-03-01", "2026-03-31"]);
  });
});

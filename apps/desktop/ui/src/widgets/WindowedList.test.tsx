// @vitest-environment jsdom
import { act, useLayoutEffect, useRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, settle } from "../testing/render";
import { WindowedList } from "./WindowedList";

const items = (count: number) => Array.from({ length: count }, (_, i) => ({ id: `n${i}`, title: `Note ${i}` }));

function List({ count, windowedFrom }: { count: number; windowedFrom?: number }) {
  return (
    <div className="scroller" style={{ overflowY: "auto", height: "600px" }}>
      <h1>Header</h1>
      <WindowedList
        items={items(count)}
        itemKey={(item) => item.id}
        renderItem={(item) => <div className="row">{item.title}</div>}
        estimatedHeight={50}
        gap={10}
        windowedFrom={windowedFrom}
        testId="list"
      />
    </div>
  );
}

/** A scrolling area put back at `top` when it is drawn, as the shell does on the way back to a view. */
function PutBack({ top, count }: { top: number; count: number }) {
  const area = useRef<HTMLDivElement>(null);
  // The area's own effect runs after the list's: the list meets an area already scrolled.
  useLayoutEffect(() => {
    area.current!.scrollTop = top;
  }, [top]);
  return (
    <div ref={area} className="scroller" style={{ overflowY: "auto", height: "600px" }}>
      <WindowedList items={items(count)} itemKey={(item) => item.id} renderItem={(item) => <div className="row">{item.title}</div>} estimatedHeight={50} gap={10} testId="list" />
    </div>
  );
}

/** jsdom lays nothing out: the scrolling area is 600 pixels high and every row 50. */
function layOut() {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("scroller") ? 600 : 0;
  });
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("windowed-row") ? 50 : 0;
  });
}

afterEach(() => vi.restoreAllMocks());

describe("WindowedList", () => {
  it("draws a short list whole, as plain rows", async () => {
    const view = await render(<List count={30} />);
    expect(view.container.querySelectorAll(".row")).toHaveLength(30);
    expect(view.container.querySelector("[data-windowed]")).toBeNull();
    view.unmount();
  });

  it("draws only the rows in and near the view of a long list, and the rest once scrolled to", async () => {
    // jsdom lays nothing out: the scrolling area is 600 pixels high and every row 50.
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("scroller") ? 600 : 0;
    });
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("windowed-row") ? 50 : 0;
    });
    const view = await render(<List count={100_000} />);
    const list = view.container.querySelector<HTMLElement>("[data-testid=list]")!;
    expect(list.dataset.windowed).toBe("true");
    const drawn = () => [...view.container.querySelectorAll(".row")].map((row) => row.textContent);
    expect(drawn().length).toBeGreaterThan(5);
    expect(drawn().length).toBeLessThan(40);
    expect(drawn()[0]).toBe("Note 0");
    // The whole list keeps its height, so the scroll bar stands for all of it.
    expect(parseFloat(list.style.height)).toBeGreaterThan(100_000 * 50);
    const scroller = view.container.querySelector<HTMLElement>(".scroller")!;
    await act(async () => {
      scroller.scrollTop = 60 * 50_000;
      scroller.dispatchEvent(new Event("scroll"));
      await Promise.resolve();
    });
    expect(drawn()).toContain("Note 50000");
    expect(drawn().length).toBeLessThan(40);
    view.unmount();
  });

  it("windows by where the list is laid out, not where a view fading in draws it, so the end shows its last row", async () => {
    // The list is laid out 40 pixels down, under the header; the view fades in scaled about its middle, which on a
    // list six million pixels high draws its top 18,000 pixels lower for as long as the fade lasts.
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("scroller") ? 600 : 0;
    });
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("windowed-row") ? 50 : 0;
    });
    vi.spyOn(HTMLElement.prototype, "offsetTop", "get").mockImplementation(function (this: HTMLElement) {
      return this.dataset.testid === "list" ? 40 : 0;
    });
    const rect = HTMLElement.prototype.getBoundingClientRect;
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return this.dataset.testid === "list" ? new DOMRect(0, 18_040, 800, 6_000_000) : rect.call(this);
    });
    const view = await render(<List count={100_000} />);
    const list = view.container.querySelector<HTMLElement>("[data-testid=list]")!;
    const scroller = view.container.querySelector<HTMLElement>(".scroller")!;
    await act(async () => {
      scroller.scrollTop = 40 + parseFloat(list.style.height) - 600;
      scroller.dispatchEvent(new Event("scroll"));
      await Promise.resolve();
    });
    const drawn = [...view.container.querySelectorAll(".row")].map((row) => row.textContent);
    expect(drawn).toContain("Note 99999");
    view.unmount();
  });

  it.each([
    ["a long list", 300, "Note 180"],
    ["a very long list", 100_000, "Note 60000"],
  ])("%s drawn in an area put back part-way down stays there and draws the rows there", async (_what, count, row) => {
    layOut();
    // 60 % of the way down: each row takes 50 pixels and 10 of gap.
    const top = Math.round(count * 0.6) * 60;
    const view = await render(<PutBack top={top} count={count} />);
    await settle();
    const scroller = view.container.querySelector<HTMLElement>(".scroller")!;
    expect(scroller.scrollTop).toBe(top);
    const drawn = [...view.container.querySelectorAll(".row")].map((r) => r.textContent);
    expect(drawn).toContain(row);
    expect(drawn).not.toContain("Note 0");
    view.unmount();
  });
});

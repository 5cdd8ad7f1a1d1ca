import { Suspense, useState } from "react";
import { describe, expect, it } from "vitest";
import { render, settle, settleAll } from "../testing/render";
import { preloadableView } from "./preloadableView";

/** A screen whose code arrives when the test says so; it counts its clicks, to show whether it kept its state. */
function screenArrivingLater() {
  let arrive!: () => void;
  const arrived = new Promise<void>((resolve) => (arrive = resolve));
  function Screen({ label }: { label: string }) {
    const [clicks, setClicks] = useState(0);
    return (
      <button type="button" onClick={() => setClicks((n) => n + 1)}>
        {label} {clicks}
      </button>
    );
  }
  const view = preloadableView<{ label: string }>(() => arrived.then(() => ({ default: Screen })));
  return { view, arrive };
}

describe("preloadableView", () => {
  it("a screen whose code was fetched ahead is drawn at once, without the placeholder", async () => {
    const { view, arrive } = screenArrivingLater();
    const fetched = view.preload();
    arrive();
    await fetched;
    const page = await render(
      <Suspense fallback="Loading...">
        <view.Component label="Ready" />
      </Suspense>,
    );
    expect(page.container.textContent).toBe("Ready 0");
    page.unmount();
  });

  it("a screen drawn before its code arrives shows the placeholder, then keeps its state when redrawn", async () => {
    const { view, arrive } = screenArrivingLater();
    let relabel!: (label: string) => void;
    function Frame() {
      const [label, setLabel] = useState("Late");
      relabel = setLabel;
      return (
        <Suspense fallback="Loading...">
          <view.Component label={label} />
        </Suspense>
      );
    }
    const page = await render(<Frame />);
    expect(page.container.textContent).toBe("Loading...");
    await settle(() => arrive());
    await settleAll();
    expect(page.container.textContent).toBe("Late 0");
    await settle(() => page.container.querySelector("button")!.click());
    await settle(() => relabel("Still"));
    expect(page.container.textContent).toBe("Still 1");
    page.unmount();
  });

  it("the code is fetched once, whoever asks first; preloading a screen whose code fails settles", async () => {
    let fetches = 0;
    const failing = preloadableView<object>(() => (fetches++, Promise.reject(new Error("chunk gone"))));
    await failing.preload();
    await failing.preload();
    expect(fetches).toBe(1);
  });
});

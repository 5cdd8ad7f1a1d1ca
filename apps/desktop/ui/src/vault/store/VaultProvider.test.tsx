import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { flush, insightFile, makeStore } from "../testing/storeHarness";
import { VaultErrorBoundary } from "./VaultErrorBoundary";
import { useVault, VaultProvider } from "./VaultProvider";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function mount(node: React.ReactNode) {
  const container = document.createElement("div");
  const root = createRoot(container);
  act(() => root.render(node));
  return { container, unmount: () => act(() => root.unmount()) };
}

afterEach(() => vi.restoreAllMocks());

describe("useVault", () => {
  it("fails outside a VaultProvider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Lonely() {
      useVault();
      return null;
    }
    expect(() => mount(<Lonely />)).toThrow("useVault must be used within VaultProvider");
  });

  it("gives views the store's state and redraws on every action; unmounting stops the store", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/insights");
    vault.put("insights/i1.md", insightFile("i1", "Hello"));
    const { store } = makeStore(vault);
    const stop = vi.spyOn(store, "stop");
    function View() {
      const { loading, vault: v, activeView, canGoBack, navigate } = useVault();
      if (loading) return <p>Opening vault...</p>;
      return (
        <button type="button" onClick={() => navigate("insights")}>
          {activeView}:{v.insights.map((i) => i.title).join(",")}:{String(canGoBack)}
        </button>
      );
    }
    const { container, unmount } = mount(
      <VaultProvider vaultPath="/vault" host={vault} store={store}>
        <View />
      </VaultProvider>,
    );
    expect(container.textContent).toBe("Opening vault...");
    await act(flush);
    expect(container.textContent).toBe("command:Hello:false");
    act(() => container.querySelector("button")!.click());
    expect(container.textContent).toBe("insights:Hello:true");
    unmount();
    expect(stop).toHaveBeenCalledTimes(1);
  });
});

describe("VaultErrorBoundary", () => {
  it("offers Retry three times, then only Reload App", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Broken(): React.ReactNode {
      throw new Error("boom");
    }
    const { container } = mount(
      <VaultErrorBoundary label="Capture">
        <Broken />
      </VaultErrorBoundary>,
    );
    const buttons = () => [...container.querySelectorAll("button")].map((b) => b.textContent);
    expect(container.querySelector("h2")!.textContent).toBe("Error in Capture");
    expect(container.querySelector("p")!.textContent).toBe("boom");
    for (let i = 0; i < 3; i++) {
      expect(buttons()).toEqual(["Retry", "Reload App"]);
      act(() => container.querySelector("button")!.click());
    }
    expect(buttons()).toEqual(["Reload App"]);
    expect(console.error).toHaveBeenCalledWith("Unhandled render error:", expect.anything(), expect.anything());
  });
});

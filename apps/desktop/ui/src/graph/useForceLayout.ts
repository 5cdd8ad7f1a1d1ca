// Runs the force layout for one set of nodes and edges, one step per animation frame, and shows the positions at
// the start, every fourth step and when it comes to rest. A new set of nodes or edges, or leaving the view, cancels
// the pending frame.

import { type RefObject, useEffect, useState } from "react";
import { SHOW_EVERY, edgeIndexPairs, layoutContinues, startLayout, stepLayout } from "./forceLayout";

export interface ShownPositions<K> {
  /** The node set these positions belong to. */
  key: K;
  x: readonly number[];
  y: readonly number[];
  running: boolean;
}

export function useForceLayout<K extends { nodes: readonly { id: string }[]; edges: readonly { source: string; target: string }[] }>(
  graph: K,
  area: RefObject<Element | null>,
): ShownPositions<K> | null {
  const [shown, setShown] = useState<ShownPositions<K> | null>(null);

  useEffect(() => {
    const box = area.current?.getBoundingClientRect();
    const layout = startLayout(graph.nodes.length, box?.width ?? 0, box?.height ?? 0);
    const pairs = edgeIndexPairs(
      graph.nodes.map((n) => n.id),
      graph.edges,
    );
    const show = (running: boolean) => setShown({ key: graph, x: [...layout.x], y: [...layout.y], running });
    let frame = 0;
    const tick = () => {
      const fastest = stepLayout(layout, pairs);
      const more = layoutContinues(layout.step, fastest);
      if (!more || layout.step % SHOW_EVERY === 0) show(more);
      if (more) frame = requestAnimationFrame(tick);
    };
    const any = graph.nodes.length > 0;
    show(any);
    if (any) frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [graph, area]);

  return shown && shown.key === graph ? shown : null;
}

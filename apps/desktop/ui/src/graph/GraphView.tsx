// The knowledge graph: insights, connections, ideas, maps of content and projects as a force-directed drawing with
// pan, zoom, hover labels and a click that opens the note.

import { type MouseEvent, useEffect, useMemo, useRef, useState } from "react";
import type { ShellViewProps } from "../navigation/shellViewProps";
import { useVault } from "../vault/store/VaultProvider";
import {
  GRAPH_EMPTY_TEXT,
  GRAPH_LEGEND,
  type GraphModel,
  type GraphNode,
  HOVER_GROWTH,
  buildGraph,
  capNotice,
  countLine,
  nodeColor,
  nodeRadius,
  sameGraph,
  shortLabel,
  showsLabel,
} from "./graphModel";
import { useForceLayout } from "./useForceLayout";
import { INITIAL_VIEWPORT, type Viewport, tooltipPosition, zoomed } from "./viewport";
import "./graph.css";

export function GraphView({ onOpenNote }: Pick<ShellViewProps, "onOpenNote">) {
  const { vault, noteFiles } = useVault();
  const { insights, connections, ideas, mocs, projects } = vault;
  // A reload hands over new lists even when nothing in them changed: the drawing and its layout stay then.
  const drawn = useRef<GraphModel | null>(null);
  const graph = useMemo(() => {
    const next = buildGraph({ insights, connections, ideas, mocs, projects }, noteFiles);
    if (drawn.current && sameGraph(drawn.current, next)) return drawn.current;
    drawn.current = next;
    return next;
  }, [insights, connections, ideas, mocs, projects, noteFiles]);
  const area = useRef<HTMLDivElement>(null);
  const svg = useRef<SVGSVGElement>(null);
  const shown = useForceLayout(graph, area);
  const [view, setView] = useState<Viewport>(INITIAL_VIEWPORT);
  const [hovered, setHovered] = useState<number | null>(null);
  const pan = useRef<{ fromX: number; fromY: number } | null>(null);

  // A hover names a node by its place in the drawing, which another set of nodes gives to another node.
  useEffect(() => setHovered(null), [graph]);

  // The wheel zooms the drawing and must not scroll the page, so it is heard by a listener that may cancel it.
  useEffect(() => {
    const element = svg.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      setView((v) => ({ ...v, scale: zoomed(v.scale, event.deltaY) }));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, []);

  const startPan = (event: MouseEvent<SVGSVGElement>) => {
    if (event.button !== 0 || event.target !== event.currentTarget) return;
    pan.current = { fromX: event.clientX - view.x, fromY: event.clientY - view.y };
  };
  const movePan = (event: MouseEvent<SVGSVGElement>) => {
    const from = pan.current;
    if (from) setView((v) => ({ ...v, x: event.clientX - from.fromX, y: event.clientY - from.fromY }));
  };
  const endPan = () => {
    pan.current = null;
  };

  const at = (i: number) => (shown && i < shown.x.length ? { x: shown.x[i], y: shown.y[i] } : null);
  const indexOf = useMemo(() => {
    const index = new Map<string, number>();
    graph.nodes.forEach((n, i) => {
      if (!index.has(n.id)) index.set(n.id, i);
    });
    return index;
  }, [graph]);
  const hoveredNode = hovered !== null ? graph.nodes[hovered] : undefined;
  const hoveredAt = hovered !== null ? at(hovered) : null;
  const tooltip =
    hoveredNode && hoveredAt
      ? tooltipPosition(
          hoveredAt.x,
          hoveredAt.y,
          view,
          area.current?.clientWidth ?? 0,
          nodeRadius(hoveredNode.links) + HOVER_GROWTH,
          area.current?.clientHeight ?? 0,
        )
      : null;

  return (
    <div className="graph-view velmora-view" data-testid="graph-view">
      <header className="graph-header">
        <div className="graph-heading">
          <h2 className="view-title">Knowledge Graph</h2>
          <span className="view-count" data-testid="graph-counts">
            {countLine(graph.nodes.length, graph.edges.length)}
          </span>
          {graph.capped && <span className="graph-cap">{capNotice(graph.total)}</span>}
        </div>
        <div className="graph-legend">
          {GRAPH_LEGEND.map((entry) => (
            <span key={entry.label} className="graph-legend-entry">
              <span className="graph-legend-dot" style={{ background: entry.color }} />
              {entry.label}
            </span>
          ))}
          <button type="button" className="graph-reset" onClick={() => setView(INITIAL_VIEWPORT)}>
            Reset
          </button>
        </div>
      </header>
      <div className="graph-area" ref={area}>
        <svg
          ref={svg}
          className="graph-canvas"
          data-layout={shown?.running === false ? "done" : "running"}
          onMouseDown={startPan}
          onMouseMove={movePan}
          onMouseUp={endPan}
          onMouseLeave={endPan}
        >
          <g transform={`translate(${view.x} ${view.y}) scale(${view.scale})`}>
            {graph.edges.map((edge, i) => {
              const from = at(indexOf.get(edge.source) ?? -1);
              const to = at(indexOf.get(edge.target) ?? -1);
              if (!from || !to) return null;
              return <line key={i} className="graph-edge" x1={from.x} y1={from.y} x2={to.x} y2={to.y} />;
            })}
            {graph.nodes.map((node, i) => {
              const position = at(i);
              if (!position) return null;
              return (
                <GraphNodeMark
                  key={`${i}:${node.id}`}
                  node={node}
                  x={position.x}
                  y={position.y}
                  hovered={hovered === i}
                  onHover={(on) => setHovered((current) => (on ? i : current === i ? null : current))}
                  onOpen={() => onOpenNote({ ...node })}
                />
              );
            })}
          </g>
        </svg>
        {graph.nodes.length === 0 && (
          <div className="graph-empty" data-testid="graph-empty">
            <p className="graph-empty-title">Nothing to draw yet</p>
            <p className="graph-empty-text">{GRAPH_EMPTY_TEXT}</p>
          </div>
        )}
        {hoveredNode && tooltip && (
          <div className="graph-tooltip" data-testid="graph-tooltip" style={{ left: tooltip.left, top: tooltip.top }}>
            <div className="graph-tooltip-label">{hoveredNode.label}</div>
            <div className="graph-tooltip-type">{hoveredNode.type}</div>
          </div>
        )}
      </div>
    </div>
  );
}

interface GraphNodeMarkProps {
  node: GraphNode;
  x: number;
  y: number;
  hovered: boolean;
  onHover: (on: boolean) => void;
  onOpen: () => void;
}

function GraphNodeMark({ node, x, y, hovered, onHover, onOpen }: GraphNodeMarkProps) {
  const radius = nodeRadius(node.links) + (hovered ? HOVER_GROWTH : 0);
  return (
    <g
      className="graph-node"
      data-node-id={node.id}
      data-node-type={node.type}
      onMouseEnter={() => onHover(true)}
      onMouseLeave={() => onHover(false)}
      onClick={onOpen}
    >
      <circle cx={x} cy={y} r={radius} fill={nodeColor(node)} opacity={hovered ? 1 : 0.85} />
      {showsLabel(node.links, hovered) && (
        <text className="graph-node-label" x={x} y={y - radius - 5} textAnchor="middle" fontSize={hovered ? 11 : 9}>
          {shortLabel(node.label)}
        </text>
      )}
    </g>
  );
}

export default GraphView;

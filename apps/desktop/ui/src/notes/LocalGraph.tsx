// The note and its direct neighbours: outgoing notes in the knowledge accent, notes that point here in the project
// accent.

import { CENTRE, GRAPH_HEIGHT, GRAPH_WIDTH, nodePositions, type GraphRadii } from "./localGraph";

export interface GraphNode {
  key: string;
  title: string;
  direction: "out" | "in";
  onOpen: () => void;
}

export interface LocalGraphProps {
  nodes: readonly GraphNode[];
  radii: GraphRadii;
  /** The text under an empty graph (the editor's own graph names the isolation). */
  emptyText?: string;
}

export function LocalGraph({ nodes, radii, emptyText }: LocalGraphProps) {
  const positions = nodePositions(nodes.length, radii);
  return (
    <div className="local-graph" data-testid="local-graph">
      <svg width={GRAPH_WIDTH} height={GRAPH_HEIGHT} viewBox={`0 0 ${GRAPH_WIDTH} ${GRAPH_HEIGHT}`} role="img" aria-label="Local graph">
        {nodes.map((node, i) => (
          <line key={`l-${node.key}`} x1={CENTRE.x} y1={CENTRE.y} x2={positions[i].x} y2={positions[i].y} className="local-graph-edge" />
        ))}
        <circle cx={CENTRE.x} cy={CENTRE.y} r={10} className="local-graph-centre" opacity={nodes.length === 0 ? 0.5 : 1} />
        {nodes.map((node, i) => (
          <g key={node.key} className="local-graph-node" data-direction={node.direction} onClick={node.onOpen}>
            <title>{node.title}</title>
            <circle cx={positions[i].x} cy={positions[i].y} r={10} fill="transparent" />
            <circle cx={positions[i].x} cy={positions[i].y} r={6} opacity={0.8} className={`local-graph-dot local-graph-dot--${node.direction}`} />
          </g>
        ))}
      </svg>
      <div className="local-graph-legend">
        <span>
          <i className="local-graph-key local-graph-key--out" /> out
        </span>
        <span>
          <i className="local-graph-key local-graph-key--in" /> in
        </span>
      </div>
      <div className="local-graph-caption">Local graph</div>
      {nodes.length === 0 && emptyText && <div className="local-graph-empty">{emptyText}</div>}
    </div>
  );
}

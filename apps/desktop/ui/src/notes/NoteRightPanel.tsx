// The panel beside the connection and idea editors: what the note points at, what points at it, and the local graph.

import { useMemo, useState } from "react";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import "./notes.css";
import { ALL_BACKLINK_KINDS, collectBacklinks, type Backlink } from "./backlinks";
import { LocalGraph, type GraphNode } from "./LocalGraph";
import { PANEL_RADII } from "./localGraph";

export interface OutgoingEntry {
  id: string;
  title: string;
  view: string;
  note: { id: string; [key: string]: unknown };
}

export interface NoteRightPanelProps {
  noteId: string;
  outgoing: readonly OutgoingEntry[];
  outgoingLabel?: string;
}

type Tab = "backlinks" | "graph";

export function NoteRightPanel({ noteId, outgoing, outgoingLabel = "Outgoing" }: NoteRightPanelProps) {
  const { vault, noteFiles, navigate } = useVault();
  const [tab, setTab] = useState<Tab>("backlinks");
  const backlinks = useMemo(() => collectBacklinks(vault, noteFiles, noteId, ALL_BACKLINK_KINDS), [vault, noteFiles, noteId]);
  const open = (view: string, note: { id: string }) => navigate(view, note as ActiveNote);

  const backlinkIds = new Set(backlinks.map((b) => b.id));
  const nodes: GraphNode[] = [
    ...outgoing.map((o, i) => ({ key: `o${i}-${o.id}`, title: o.title, direction: backlinkIds.has(o.id) ? "in" : "out", onOpen: () => open(o.view, o.note) }) as GraphNode),
    ...backlinks.map((b, i) => ({ key: `b${i}-${b.id}`, title: b.title, direction: "in", onOpen: () => open(b.view, b.item) }) as GraphNode),
  ];

  return (
    <aside className="note-side" data-testid="note-right-panel">
      <PanelTabs tab={tab} onTab={setTab} />
      {tab === "backlinks" ? (
        <div className="note-side-body">
          <div className="note-side-heading">
            {outgoingLabel} ({outgoing.length})
          </div>
          {outgoing.map((o, i) => (
            <button key={`${o.id}-${i}`} type="button" className="note-side-row" onClick={() => open(o.view, o.note)}>
              <span className="note-side-title">{o.title}</span>
            </button>
          ))}
          <BacklinkList backlinks={backlinks} onOpen={(b) => open(b.view, b.item)} />
        </div>
      ) : (
        <LocalGraph nodes={nodes} radii={PANEL_RADII} />
      )}
    </aside>
  );
}

export function PanelTabs({ tab, onTab }: { tab: Tab; onTab: (tab: Tab) => void }) {
  return (
    <div className="note-side-tabs" role="tablist">
      {(["backlinks", "graph"] as const).map((t) => (
        <button key={t} type="button" role="tab" aria-selected={tab === t} className={`note-side-tab${tab === t ? " note-side-tab--on" : ""}`} onClick={() => onTab(t)}>
          {t === "backlinks" ? "Backlinks" : "Graph"}
        </button>
      ))}
    </div>
  );
}

export function BacklinkList({ backlinks, onOpen }: { backlinks: readonly Backlink[]; onOpen: (b: Backlink) => void }) {
  return (
    <>
      <div className="note-side-heading">Backlinks ({backlinks.length})</div>
      {backlinks.length === 0 && <div className="note-side-empty">No notes link here yet.</div>}
      {backlinks.map((b, i) => (
        <button key={`${b.kind}-${b.id}-${i}`} type="button" className="note-side-row" data-testid="backlink" onClick={() => onOpen(b)}>
          <span className="note-side-kind">{b.label}</span>
          <span className="note-side-title">{b.title}</span>
          {b.kind === "insight" && b.reason && <span className="note-side-reason">"{b.reason}"</span>}
        </button>
      ))}
    </>
  );
}

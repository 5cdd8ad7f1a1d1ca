import {
  Archive,
  ArrowLeftRight,
  BookMarked,
  Brain,
  CalendarCheck,
  Circle,
  CircleCheckBig,
  CircleDot,
  Command,
  Folder,
  FolderOpen,
  GitMerge,
  Inbox,
  Layers,
  Minus,
  Network,
  Newspaper,
  Plus,
  Settings,
  Share2,
  Sparkles,
} from "lucide-react";
import { useRef, useState } from "react";
import { LogoMark } from "../frame/LogoMark";
import { useSync } from "../sync/SyncProvider";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { VIEW_LABELS } from "../navigation/views";
import { useNoteLabel } from "../notes/useNoteLabel";
import { areaNeedsReview } from "../vault/state/areaReview";
import { MAX_ACTIVE_PROJECTS, MAX_AREAS, canAddActiveProject, canAddArea } from "../vault/state/limits";
import { weeklyReviewDue } from "../vault/state/weeklyReviewDue";
import { SidebarItem } from "./SidebarItem";
import { SidebarSection } from "./SidebarSection";
import { recentInsights, statusDot } from "./sidebarModel";
import { clock } from "../clock/clock";

const asNote = (item: { id: string }) => item as unknown as ActiveNote;

export function Sidebar() {
  const { vault, activeView, activeNote, navigate, handleNewArea } = useVault();
  const label = useNoteLabel();
  const { pendingConflicts, mergedNotes } = useSync();
  const now = clock.now();
  const isActive = (view: string, id?: string) => activeView === view && (id === undefined || activeNote?.id === id);

  const active = vault.projects.filter((p) => p.status === "active");
  const paused = vault.projects.filter((p) => p.status === "paused");
  const raw = vault.insights.filter((n) => n.status === "raw").length;
  const recent = recentInsights(vault.insights);
  const reviewDue = weeklyReviewDue(vault.weeklyReview.completedAt, now);

  return (
    <nav className="sidebar" aria-label="Sidebar">
      <div className="sidebar-header">
        <LogoMark size={28} />
        <div>
          <div className="sidebar-name">Velmora</div>
          <div className="sidebar-subtitle">Knowledge System</div>
        </div>
      </div>

      <div className="sidebar-block">
        <div className="sidebar-heading">Start Here</div>
        <SidebarItem icon={Command} label={VIEW_LABELS.command} active={isActive("command")} onClick={() => navigate("command")} />
        <SidebarItem
          icon={Inbox}
          label={VIEW_LABELS.feed}
          count={vault.feed.length}
          flagCount={vault.feed.filter((f) => f.flagged).length}
          active={isActive("feed")}
          onClick={() => navigate("feed")}
        />
        <SidebarItem
          icon={CalendarCheck}
          label={VIEW_LABELS["weekly-review"]}
          statusDot={reviewDue ? "var(--amber)" : undefined}
          statusDotLabel={reviewDue ? "Review due" : undefined}
          active={isActive("weekly-review")}
          onClick={() => navigate("weekly-review")}
        />
      </div>

      <SidebarSection label="Projects">
        {active.map((p) => {
          const dot = statusDot(p.health);
          return (
            <SidebarItem
              key={p.id}
              icon={FolderOpen}
              label={label("project", p)}
              statusDot={dot?.color}
              statusDotLabel={dot?.label}
              active={isActive("project", p.id)}
              onClick={() => navigate("project", asNote(p))}
            />
          );
        })}
        {canAddActiveProject(vault) ? (
          <SidebarItem icon={Plus} label="New project…" muted active={isActive("new-project")} onClick={() => navigate("new-project")} />
        ) : (
          <SidebarItem icon={Minus} label={`${MAX_ACTIVE_PROJECTS} / ${MAX_ACTIVE_PROJECTS} active (limit reached)`} muted />
        )}
        {paused.map((p) => (
          <SidebarItem
            key={p.id}
            icon={Folder}
            label={label("project", p)}
            muted
            active={isActive("project", p.id)}
            onClick={() => navigate("project", asNote(p))}
          />
        ))}
      </SidebarSection>

      <SidebarSection label="Areas" defaultOpen={false}>
        {vault.areas.map((a) => {
          const dot = statusDot(a.status);
          return (
            <SidebarItem
              key={a.id}
              icon={Layers}
              label={label("area", a)}
              statusDot={dot?.color}
              statusDotLabel={dot?.label}
              warningBadge={areaNeedsReview(a, now, false)}
              active={isActive("area", a.id)}
              onClick={() => navigate("area", asNote(a))}
            />
          );
        })}
        {canAddArea(vault) ? (
          <NewAreaItem onCreate={handleNewArea} />
        ) : (
          <SidebarItem icon={Minus} label={`${MAX_AREAS} / ${MAX_AREAS} areas (limit reached)`} muted />
        )}
      </SidebarSection>

      <SidebarSection label="Knowledge">
        <SidebarItem
          icon={Brain}
          label={VIEW_LABELS.insights}
          count={vault.insights.length}
          statusDot={raw > 0 ? "var(--amber)" : undefined}
          statusDotLabel={raw > 0 ? `${raw} unprocessed` : undefined}
          tooltip="Insight Notes — distilled ideas processed from Capture. Each note is one clear insight you can link and reuse."
          active={isActive("insights")}
          onClick={() => navigate("insights")}
        />
        <SidebarItem
          icon={ArrowLeftRight}
          label={VIEW_LABELS.connections}
          count={vault.connections.length}
          tooltip="Connection Notes — the bridge between two or more Insight Notes. Naming the link is where synthesis happens."
          active={isActive("connections")}
          onClick={() => navigate("connections")}
        />
        <SidebarItem
          icon={Sparkles}
          label={VIEW_LABELS.ideas}
          count={vault.ideas.length}
          tooltip="Ideas — concepts with enough shape to become a project, post, or product. Grow from Insights and Connections."
          active={isActive("ideas")}
          onClick={() => navigate("ideas")}
        />
        <SidebarItem
          icon={Share2}
          label={VIEW_LABELS.mocs}
          count={vault.mocs.length}
          tooltip="Maps of Content — index notes that group related Insight Notes by theme. Auto-suggested when patterns emerge."
          active={isActive("mocs")}
          onClick={() => navigate("mocs")}
        />
      </SidebarSection>

      <SidebarSection label="Assets" defaultOpen={false}>
        <SidebarItem icon={Newspaper} label={VIEW_LABELS.content} active={isActive("content")} onClick={() => navigate("content")} />
        <SidebarItem
          icon={BookMarked}
          label={VIEW_LABELS.reference}
          count={vault.reference.length}
          active={isActive("reference")}
          onClick={() => navigate("reference")}
        />
      </SidebarSection>

      <SidebarSection label="Archive" defaultOpen={false}>
        <SidebarItem
          icon={Archive}
          label={VIEW_LABELS.archive}
          count={vault.archived.length}
          active={isActive("archive")}
          onClick={() => navigate("archive")}
        />
      </SidebarSection>

      <SidebarSection label="Views" defaultOpen={false}>
        <SidebarItem icon={Network} label={VIEW_LABELS.graph} active={isActive("graph")} onClick={() => navigate("graph")} />
        <SidebarItem
          icon={GitMerge}
          label={VIEW_LABELS.conflicts}
          flagCount={pendingConflicts.length + mergedNotes.length}
          active={isActive("conflicts")}
          onClick={() => navigate("conflicts")}
        />
      </SidebarSection>

      <SidebarSection label="Recent">
        {recent.length === 0 ? (
          <div className="sidebar-empty">
            <div>No insights yet.</div>
            <div className="sidebar-empty-hint">Flag a Capture item and convert it.</div>
          </div>
        ) : (
          recent.map((n) => {
            const unlinked = n.links.length === 0;
            return (
              <SidebarItem
                key={n.id}
                icon={unlinked ? Circle : n.status === "used" ? CircleCheckBig : CircleDot}
                label={label("insight", n)}
                statusDot={unlinked ? "var(--amber)" : undefined}
                statusDotLabel={unlinked ? "No links yet" : undefined}
                active={isActive("editor", n.id)}
                onClick={() => navigate("editor", asNote(n))}
              />
            );
          })
        )}
      </SidebarSection>

      <div className="sidebar-footer">
        <SidebarItem icon={Settings} label={VIEW_LABELS.settings} active={isActive("settings")} onClick={() => navigate("settings")} />
      </div>
    </nav>
  );
}

/** "New area…", which turns into a name field: Enter or leaving with a name creates, Escape cancels. */
function NewAreaItem({ onCreate }: { onCreate: (name: string) => void }) {
  const [editing, setEditing] = useState(false);
  const [name, setName] = useState("");
  // The field closes once: a blur that follows Enter or Escape must not act again.
  const closed = useRef(false);
  const finish = (create: boolean) => {
    if (closed.current) return;
    closed.current = true;
    const trimmed = name.trim();
    if (create && trimmed !== "") onCreate(trimmed);
    setEditing(false);
    setName("");
  };
  const start = () => {
    closed.current = false;
    setEditing(true);
  };
  if (!editing) return <SidebarItem icon={Plus} label="New area…" muted onClick={start} />;
  return (
    <input
      className="sidebar-new-area"
      placeholder="Area name…"
      autoFocus
      value={name}
      onChange={(e) => setName(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") finish(true);
        else if (e.key === "Escape") finish(false);
      }}
      onBlur={() => finish(true)}
    />
  );
}

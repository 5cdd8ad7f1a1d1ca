// The 40px title bar of an open vault: the window controls, the sidebar switch, back and forward, the breadcrumb and
// the drag region, then the knowledge-panel switch, the sync indicator, the theme switch and the palette button.

import { Moon, PanelRight, Sun } from "lucide-react";
import { WindowControls } from "../frame/WindowControls";
import { dragRegionHandlers } from "../frame/windowControls";
import { crumbLabel } from "./crumbLabel";
import type { Theme } from "../theme/theme";
import { useVault } from "../vault/store/VaultProvider";
import { SyncButton } from "./SyncButton";
import { UnreadableFilesChip } from "../unreadable/UnreadableFilesChip";
import "./topbar.css";

export interface TopBarProps {
  theme: Theme;
  onThemeToggle: () => void;
  knowledgePanelOpen: boolean;
  onKnowledgeToggle: () => void;
}

export function TopBar(props: TopBarProps) {
  const { theme, onThemeToggle, knowledgePanelOpen, onKnowledgeToggle } = props;
  const { vault, noteFiles, activeView, activeNote, sidebarOpen, setSidebarOpen, setModal, navBack, navForward, canGoBack, canGoForward, navPrevEntry } =
    useVault();
  const previous = navPrevEntry;
  return (
    <header className={`topbar${sidebarOpen ? "" : " topbar--sidebar-closed"}`} data-testid="top-bar" {...dragRegionHandlers}>
      <div className="topbar-controls">
        <WindowControls />
      </div>
      <div className="topbar-content">
        <button
          type="button"
          className="topbar-btn topbar-glyph"
          title="Toggle sidebar"
          aria-label="Toggle sidebar"
          aria-pressed={sidebarOpen}
          onClick={() => setSidebarOpen(!sidebarOpen)}
        >
          ☰
        </button>
        <button type="button" className="topbar-btn topbar-glyph" title="Go back" aria-label="Back" disabled={!canGoBack} onClick={navBack}>
          ‹
        </button>
        <button
          type="button"
          className="topbar-btn topbar-glyph"
          title="Go forward"
          aria-label="Forward"
          disabled={!canGoForward}
          onClick={navForward}
        >
          ›
        </button>
        <div className="topbar-crumbs">
          {previous ? (
            <button type="button" className="topbar-crumb-prev" title="Go back" onClick={navBack} data-no-drag>
              {crumbLabel(previous.view, previous.note, vault, noteFiles)}
            </button>
          ) : (
            <span className="topbar-crumb-root">Vault</span>
          )}
          <span className="topbar-crumb-sep">›</span>
          <span className="topbar-crumb-current" data-testid="breadcrumb">
            {crumbLabel(activeView, activeNote, vault, noteFiles)}
          </span>
        </div>
        <div className="topbar-drag" />
        <div className="topbar-actions" data-no-drag>
          <UnreadableFilesChip />
          <button
            type="button"
            className={`topbar-btn${knowledgePanelOpen ? " topbar-btn--knowledge" : ""}`}
            title={knowledgePanelOpen ? "Close knowledge panel" : "Open knowledge panel"}
            aria-label="Knowledge panel"
            aria-pressed={knowledgePanelOpen}
            onClick={onKnowledgeToggle}
          >
            <PanelRight size={15} />
          </button>
          <SyncButton />
          <button
            type="button"
            className="topbar-btn"
            title={`Switch to ${theme === "light" ? "Dark" : "Light"} mode`}
            aria-label="Toggle theme"
            onClick={onThemeToggle}
          >
            {theme === "light" ? <Sun size={15} /> : <Moon size={15} />}
          </button>
          <button type="button" className="topbar-palette" onClick={() => setModal("palette")}>
            <span className="topbar-keycap">⌘K</span>
            <span>Search or run command…</span>
          </button>
        </div>
      </div>
    </header>
  );
}

// The shell's title bar: the window's drag region and controls, the sidebar switch, back and forward, the
// breadcrumb, and the knowledge-panel and theme switches. Sync status and conflicts join it with their screens.

import { BookOpen, ChevronLeft, ChevronRight, Moon, PanelLeft, Sun } from "lucide-react";
import { WindowControls } from "../frame/WindowControls";
import { dragRegionHandlers } from "../frame/windowControls";
import { entryLabel } from "../shell/views";
import type { Theme } from "../theme/theme";
import { useVault } from "../vault/store/VaultProvider";
import "./topbar.css";

export interface TopBarProps {
  theme: Theme;
  onThemeChange: (theme: Theme) => void;
  knowledgePanelOpen: boolean;
  onToggleKnowledgePanel: () => void;
}

export function TopBar({ theme, onThemeChange, knowledgePanelOpen, onToggleKnowledgePanel }: TopBarProps) {
  const { activeView, activeNote, sidebarOpen, setSidebarOpen, canGoBack, canGoForward, navBack, navForward } = useVault();
  return (
    <header className="topbar" data-testid="top-bar" {...dragRegionHandlers}>
      <WindowControls />
      <div className="topbar-nav" data-no-drag>
        <button
          type="button"
          className="topbar-btn"
          title={sidebarOpen ? "Hide sidebar" : "Show sidebar"}
          aria-label="Toggle sidebar"
          aria-pressed={sidebarOpen}
          onClick={() => setSidebarOpen(!sidebarOpen)}
        >
          <PanelLeft size={15} />
        </button>
        <button type="button" className="topbar-btn" title="Back" aria-label="Back" disabled={!canGoBack} onClick={navBack}>
          <ChevronLeft size={15} />
        </button>
        <button
          type="button"
          className="topbar-btn"
          title="Forward"
          aria-label="Forward"
          disabled={!canGoForward}
          onClick={navForward}
        >
          <ChevronRight size={15} />
        </button>
      </div>
      <div className="topbar-crumb" data-testid="breadcrumb">
        {entryLabel(activeView, activeNote)}
      </div>
      <div className="topbar-actions" data-no-drag>
        <button
          type="button"
          className={`topbar-btn${knowledgePanelOpen ? " topbar-btn--on" : ""}`}
          title="Knowledge panel"
          aria-label="Knowledge panel"
          aria-pressed={knowledgePanelOpen}
          onClick={onToggleKnowledgePanel}
        >
          <BookOpen size={15} />
        </button>
        <button
          type="button"
          className="topbar-btn"
          title={theme === "dark" ? "Light theme" : "Dark theme"}
          aria-label="Toggle theme"
          onClick={() => onThemeChange(theme === "dark" ? "light" : "dark")}
        >
          {theme === "dark" ? <Sun size={15} /> : <Moon size={15} />}
        </button>
      </div>
    </header>
  );
}

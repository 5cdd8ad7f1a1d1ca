// The frame of an open vault: top bar over sidebar, view and knowledge panel, with the modals, the unsaved-changes
// dialog and the write-error bar above them. View, item, modal and history live in the vault store.

import { Suspense, lazy, useCallback, useEffect, useRef, useState } from "react";
import { WindowBar } from "../frame/WindowBar";
import { forgetRememberedVault } from "../startup/rememberedVault";
import { useSync } from "../sync/SyncProvider";
import { TopBar } from "../topbar/TopBar";
import type { ActiveNote, GateResult } from "../vault/store/storeTypes";
import { VaultErrorBoundary } from "../vault/store/VaultErrorBoundary";
import { useVault } from "../vault/store/VaultProvider";
import { newInsightDraft } from "../notes/drafts";
import { graphNodeTarget } from "./graphNodeTarget";
import { handlePaletteAction } from "./paletteActions";
import type { ShellViewProps } from "../navigation/shellViewProps";
import { shellKeyAction } from "./shellKeys";
import { Sidebar } from "./Sidebar";
import { UnsavedChangesDialog } from "./UnsavedChangesDialog";
import { FirstViewDrawnMark } from "./FirstViewDrawnMark";
import { useShellTheme } from "./useShellTheme";
import { useViewScroll } from "./useViewScroll";
import { KeptPlaces } from "../navigation/keptPlace";
import { VIEW_COMPONENTS } from "./viewRegistry";
import { VIEW_LABELS, isValidView } from "../navigation/views";
import { WriteErrorBar } from "./WriteErrorBar";
import { UnreadableFilesNotice } from "../unreadable/UnreadableFilesNotice";
import { PartialNoteView } from "../notes/PartialNoteView";
import { partialNote } from "../vault/formats/partialNotes";
import { kindOfOpenedNote } from "../vault/formats/noteKinds";
import "./shell.css";

const CommandPalette = lazy(() => import("./CommandPalette"));
const KnowledgePanel = lazy(() => import("./KnowledgePanel"));
const NewInsightGate = lazy(() => import("./NewInsightGate"));
const LinkReasonModal = lazy(() => import("../insights/LinkReasonModal"));
const SprintReviewModal = lazy(() => import("../projects/wizards/SprintReviewModal"));
const ProjectClosureModal = lazy(() => import("../projects/wizards/ProjectClosureModal"));

export function AppShell({ vaultPath }: { vaultPath: string }) {
  const store = useVault();
  const { loading, loadError, vault, activeView, activeNote, sidebarOpen, modal, setModal, navigate } = store;
  const { theme, setThemeAnimated, profile, saveProfile } = useShellTheme(loading, store.saveSettings);
  const [knowledgePanelOpen, setKnowledgePanelOpen] = useState(false);
  const { autoUnlock } = useSync();

  // Once the first load has ended, sync unlocks itself when the credential store remembers this vault's key. The
  // outcome arrives as `sync-keychain-status`, which the sync store has listened to since before this asks.
  const autoUnlockAsked = useRef(false);
  useEffect(() => {
    if (loading || autoUnlockAsked.current) return;
    autoUnlockAsked.current = true;
    autoUnlock();
  }, [loading, autoUnlock]);

  // The notes are in memory and the shell is drawn around the view ("velmora-first-view" follows with the view's
  // own content).
  useEffect(() => {
    if (!loading) performance.mark?.("velmora-vault-loaded");
  }, [loading]);

  const viewArea = useRef<HTMLElement>(null);
  const rememberScroll = useViewScroll(viewArea, activeView, activeNote?.id ?? null);
  const [places] = useState(() => new KeptPlaces());

  const openNewInsightGate = useCallback(() => setModal("gate"), [setModal]);

  const closeModal = useCallback(() => setModal(null), [setModal]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = shellKeyAction(event);
      if (action === "palette") {
        event.preventDefault();
        setModal("palette");
      } else if (action === "gate") {
        event.preventDefault();
        openNewInsightGate();
      } else if (action === "close-modal") {
        closeModal();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [setModal, openNewInsightGate, closeModal]);

  const onPaletteAction = (action: string) => {
    handlePaletteAction(action, { vault, navigate, openNewInsightGate });
    if (action !== "create:insight") setModal(null);
  };

  const completeGate = (result: GateResult) => {
    navigate("editor", newInsightDraft() as unknown as ActiveNote);
    store.setNoteGateResult(result);
    setModal(null);
  };

  if (loading) {
    return (
      <div className="shell-page">
        <WindowBar />
        <div className="shell-centred">Opening vault...</div>
      </div>
    );
  }
  if (loadError) {
    return (
      <div className="shell-page">
        <WindowBar />
        <div className="shell-centred shell-load-error">
          <div>Failed to load vault</div>
          <div className="shell-load-error-text">{loadError}</div>
        </div>
      </div>
    );
  }

  const viewProps: ShellViewProps = {
    view: activeView,
    vaultPath,
    place: places.of(activeView),
    onLinkAdd: () => setModal("link"),
    onSprintReview: () => setModal("sprint-review"),
    onComplete: (fields) =>
      activeView === "new-project" ? store.handleNewProject(fields as Parameters<typeof store.handleNewProject>[0]) : navigate("command"),
    onClose: () => navigate("command"),
    onOpenNote: (node) => openGraphNode(node),
    onOpenInsight: (insight) => navigate("editor", insight),
    theme,
    onThemeChange: setThemeAnimated,
    onDisconnect: () => {
      forgetRememberedVault();
      window.location.reload();
    },
    profile,
    onSaveProfile: saveProfile,
  };

  function openGraphNode(node: { id: string; type?: string }) {
    if (activeView === "mocs") {
      navigate("connection-editor", node as ActiveNote);
      return;
    }
    const target = graphNodeTarget(node, vault);
    if (target) navigate(target.view, target.note);
  }

  const View = isValidView(activeView) ? VIEW_COMPONENTS[activeView] : null;
  // A note too large to take in whole opens read-only, whatever editor its view would show.
  const partial = partialNote(activeNote);
  const partialKind = partial && activeNote ? kindOfOpenedNote(activeView, activeNote) : null;
  const project = activeView === "project" ? vault.projects.find((p) => p.id === activeNote?.id) : undefined;

  return (
    <div className="shell" data-testid="app-shell">
      <TopBar
        theme={theme}
        onThemeToggle={() => setThemeAnimated(theme === "light" ? "dark" : "light")}
        knowledgePanelOpen={knowledgePanelOpen}
        onKnowledgeToggle={() => setKnowledgePanelOpen((open) => !open)}
      />
      <div className="shell-row">
        {sidebarOpen && <Sidebar />}
        <main ref={viewArea} onScroll={rememberScroll} className={`shell-view${activeView === "graph" ? " shell-view--graph" : ""}`} data-view={activeView}>
          <VaultErrorBoundary key={activeView} label={isValidView(activeView) ? VIEW_LABELS[activeView] : activeView}>
            <Suspense fallback={<div className="shell-centred">Loading...</div>}>
              {partial && partialKind && activeNote ? (
                <PartialNoteView note={activeNote} partial={partial} path={store.noteFiles.pathOf(partialKind, activeNote.id)} />
              ) : View ? (
                <View {...viewProps} />
              ) : (
                <div className="shell-centred">Select a view from the sidebar.</div>
              )}
              <FirstViewDrawnMark />
            </Suspense>
          </VaultErrorBoundary>
        </main>
        {knowledgePanelOpen && (
          <Suspense fallback={null}>
            <KnowledgePanel onClose={() => setKnowledgePanelOpen(false)} />
          </Suspense>
        )}
      </div>

      <Suspense fallback={null}>
        {modal === "palette" && <CommandPalette onClose={closeModal} onAction={onPaletteAction} />}
        {modal === "gate" && <NewInsightGate confirmLabel="Open Editor →" onComplete={completeGate} onClose={closeModal} />}
        {modal === "link" && <LinkReasonModal onSave={store.handleLinkSave} onClose={closeModal} />}
        {modal === "sprint-review" && project?.sprint && (
          <SprintReviewModal project={project} sprint={project.sprint} onClose={closeModal} onComplete={closeModal} />
        )}
        {modal === "project-closure" && project && <ProjectClosureModal project={project} onClose={closeModal} />}
      </Suspense>

      {store.navBlock && (
        <UnsavedChangesDialog message={store.navBlock.message} onStay={store.cancelNavigation} onLeave={store.proceedNavigation} />
      )}
      <UnreadableFilesNotice />
      {store.writeError && (
        <WriteErrorBar message={store.writeError} onRetry={() => void store.retryLastWrite()} onDismiss={store.clearWriteError} />
      )}
    </div>
  );
}

// The frame of an open vault: top bar over sidebar, view and knowledge panel, with the modals, the unsaved-changes
// dialog and the write-error bar above them. View, item, modal and history live in the vault store.

import { Suspense, lazy, useCallback, useEffect, useRef, useState } from "react";
import { onSyncKeychainStatus, tryAutoUnlock } from "../bridge/hostBridge";
import { WindowBar } from "../frame/WindowBar";
import { forgetRememberedVault } from "../startup/rememberedVault";
import { TopBar } from "../topbar/TopBar";
import type { ActiveNote, GateResult } from "../vault/store/storeTypes";
import { VaultErrorBoundary } from "../vault/store/VaultErrorBoundary";
import { useVault } from "../vault/store/VaultProvider";
import { newInsightDraft } from "./drafts";
import { handlePaletteAction } from "./paletteActions";
import type { ShellViewProps } from "./shellViewProps";
import { shellKeyAction } from "./shellKeys";
import { Sidebar } from "./Sidebar";
import { UnsavedChangesDialog } from "./UnsavedChangesDialog";
import { useShellTheme } from "./useShellTheme";
import { useSyncOutcome } from "./useSyncOutcome";
import { VIEW_COMPONENTS } from "./viewRegistry";
import { VIEW_LABELS, isValidView } from "./views";
import { WriteErrorBar } from "./WriteErrorBar";
import { UnreadableFilesNotice } from "../unreadable/UnreadableFilesNotice";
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
  const { theme, setThemeAnimated, profile, saveProfile } = useShellTheme(vaultPath, loading);
  const [knowledgePanelOpen, setKnowledgePanelOpen] = useState(false);
  const [syncUnlocked, setSyncUnlocked] = useState(false);
  // Whether the key in the host was made by this device's new-bucket setup (a bucket it cannot read then belongs
  // to another key). Any other unlock replaces that key.
  const [syncKeyFresh, setSyncKeyFresh] = useState(false);
  const [, setGateForNewNote] = useState(false);
  const sync = useSyncOutcome();

  // The host sends `sync-keychain-status` before `try_auto_unlock` answers: this listener (like the top bar's) is
  // registered before the effect below asks.
  useEffect(() => {
    try {
      return onSyncKeychainStatus((event) => {
        if (event?.status !== "unlocked") return;
        setSyncUnlocked(true);
        setSyncKeyFresh(false);
      });
    } catch (e) {
      console.warn("sync-keychain-status is not available:", e);
      return undefined;
    }
  }, []);

  const onSyncUnlock = useCallback((options?: { freshKey?: boolean }) => {
    setSyncUnlocked(true);
    setSyncKeyFresh(options?.freshKey === true);
  }, []);
  const onSyncLock = useCallback(() => setSyncUnlocked(false), []);

  // Once the first load has ended, sync unlocks itself when the credential store remembers this vault's key. The
  // outcome arrives as an event; failures are of no interest here.
  const autoUnlockAsked = useRef(false);
  useEffect(() => {
    if (loading || autoUnlockAsked.current) return;
    autoUnlockAsked.current = true;
    tryAutoUnlock(vaultPath).catch(() => {});
  }, [loading, vaultPath]);

  useEffect(() => {
    if (!loading) performance.mark?.("velmora-first-view");
  }, [loading]);

  const openNewInsightGate = useCallback(() => {
    setGateForNewNote(true);
    setModal("gate");
  }, [setModal]);

  const closeModal = useCallback(() => {
    setModal(null);
    setGateForNewNote(false);
  }, [setModal]);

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
    setGateForNewNote(false);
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
    syncUnlocked,
    onSyncUnlock,
    onSyncLock,
    syncOutcome: sync.outcome,
    onSyncRecovered: sync.recovered,
  };

  function openGraphNode(node: { id: string; type?: string }) {
    if (activeView === "mocs") {
      navigate("connection-editor", node as ActiveNote);
      return;
    }
    const lists: Record<string, [view: string, items: readonly { id: string }[]]> = {
      insight: ["editor", vault.insights],
      connection: ["connection-editor", vault.connections],
      project: ["project", vault.projects],
    };
    if (node.type === "reference") {
      navigate("reference");
      return;
    }
    const target = node.type ? lists[node.type] : undefined;
    const found = target?.[1].find((item) => item.id === node.id);
    if (target && found) navigate(target[0], found as unknown as ActiveNote);
  }

  const View = isValidView(activeView) ? VIEW_COMPONENTS[activeView] : null;
  const project = activeView === "project" ? vault.projects.find((p) => p.id === activeNote?.id) : undefined;

  return (
    <div className="shell" data-testid="app-shell">
      <TopBar
        theme={theme}
        onThemeToggle={() => setThemeAnimated(theme === "light" ? "dark" : "light")}
        knowledgePanelOpen={knowledgePanelOpen}
        onKnowledgeToggle={() => setKnowledgePanelOpen((open) => !open)}
        vaultPath={vaultPath}
        syncUnlocked={syncUnlocked}
        syncKeyFresh={syncKeyFresh}
        onSyncUnlock={onSyncUnlock}
        onSyncLock={onSyncLock}
        syncRecoveries={sync.recoveries}
      />
      <div className="shell-row">
        {sidebarOpen && <Sidebar />}
        <main className={`shell-view${activeView === "graph" ? " shell-view--graph" : ""}`} data-view={activeView}>
          <VaultErrorBoundary key={activeView} label={VIEW_LABELS[activeView] ?? activeView}>
            <Suspense fallback={<div className="shell-centred">Loading...</div>}>
              {View ? <View {...viewProps} /> : <div className="shell-centred">Select a view from the sidebar.</div>}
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

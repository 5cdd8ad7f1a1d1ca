// Maps a view id to its screen. Each screen is its own code piece, fetched the first time it is shown, or before
// that through `preloadView` (the vault's start view, while the vault opens).

import type { ComponentType } from "react";
import type { ShellViewProps } from "../navigation/shellViewProps";
import { isValidView, type ViewId } from "../navigation/views";
import { preloadableView, type PreloadableView } from "./preloadableView";

type ViewModule = { default: ComponentType<ShellViewProps> };
const view = (load: () => Promise<ViewModule>) => preloadableView<ShellViewProps>(load);

// One line per view, in the order of the view list.
const VIEWS: Readonly<Record<ViewId, PreloadableView<ShellViewProps>>> = {
  command: view(() => import("../command/CommandCenter")),
  feed: view(() => import("../feed/FeedView")),
  editor: view(() => import("../insights/NoteEditor")),
  "connection-editor": view(() => import("../connections/ConnectionEditor")),
  project: view(() => import("../projects/ProjectDashboard")),
  "new-project": view(() => import("../projects/wizards/StartSmartWizard")),
  "weekly-review": view(() => import("../weeklyReview/WeeklyReview")),
  graph: view(() => import("../graph/GraphView")),
  content: view(() => import("../content/ContentDashboard")),
  "content-editor": view(() => import("../content/ContentEditor")),
  mocs: view(() => import("../mocs/MOCView")),
  area: view(() => import("../areas/AreaDashboard")),
  insights: view(() => import("../insights/InsightListView")),
  connections: view(() => import("../connections/ConnectionListView")),
  "idea-editor": view(() => import("../ideas/IdeaEditor")),
  ideas: view(() => import("../ideas/IdeaListView")),
  reference: view(() => import("../reference/ReferenceView")),
  archive: view(() => import("../archive/ArchiveView")),
  settings: view(() => import("../settings/SettingsView")),
  conflicts: view(() => import("../conflicts/ConflictView")),
};

export const VIEW_COMPONENTS: Readonly<Record<ViewId, ComponentType<ShellViewProps>>> = Object.fromEntries(
  Object.entries(VIEWS).map(([id, view]) => [id, view.Component]),
) as Record<ViewId, ComponentType<ShellViewProps>>;

/** Fetches the code of view `id` ahead of showing it; settles at once for a text that names no view. */
export function preloadView(id: string): Promise<void> {
  return isValidView(id) ? VIEWS[id].preload() : Promise.resolve();
}

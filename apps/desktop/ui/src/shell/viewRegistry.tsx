// Maps a view id to its screen. Each screen is its own code piece, fetched the first time it is shown.

import { type ComponentType, type LazyExoticComponent, lazy } from "react";
import type { ShellViewProps } from "../navigation/shellViewProps";
import type { ViewId } from "../navigation/views";

type ViewComponent = LazyExoticComponent<ComponentType<ShellViewProps>>;

// One line per view, in the order of the view list.
export const VIEW_COMPONENTS: Readonly<Record<ViewId, ViewComponent>> = {
  command: lazy(() => import("../command/CommandCenter")),
  feed: lazy(() => import("../feed/FeedView")),
  editor: lazy(() => import("../insights/NoteEditor")),
  "connection-editor": lazy(() => import("../connections/ConnectionEditor")),
  project: lazy(() => import("../projects/ProjectDashboard")),
  "new-project": lazy(() => import("../projects/wizards/StartSmartWizard")),
  "weekly-review": lazy(() => import("../weeklyReview/WeeklyReview")),
  graph: lazy(() => import("../graph/GraphView")),
  content: lazy(() => import("../content/ContentDashboard")),
  "content-editor": lazy(() => import("../content/ContentEditor")),
  mocs: lazy(() => import("../mocs/MOCView")),
  area: lazy(() => import("../areas/AreaDashboard")),
  insights: lazy(() => import("../insights/InsightListView")),
  connections: lazy(() => import("../connections/ConnectionListView")),
  "idea-editor": lazy(() => import("../ideas/IdeaEditor")),
  ideas: lazy(() => import("../ideas/IdeaListView")),
  reference: lazy(() => import("../reference/ReferenceView")),
  archive: lazy(() => import("../archive/ArchiveView")),
  settings: lazy(() => import("../settings/SettingsView")),
  conflicts: lazy(() => import("../conflicts/ConflictView")),
};

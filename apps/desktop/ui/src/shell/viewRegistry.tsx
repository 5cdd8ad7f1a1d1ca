// Maps a view id to its screen. Each screen is its own code piece, fetched the first time it is shown. Views whose
// screens are not built yet show a placeholder under their own id.

import { type ComponentType, type LazyExoticComponent, lazy } from "react";
import type { ShellViewProps } from "./shellViewProps";
import type { ViewId } from "./views";

type ViewComponent = LazyExoticComponent<ComponentType<ShellViewProps>>;

const placeholder = (): ViewComponent =>
  lazy(async () => {
    const { ViewPlaceholder } = await import("./ViewPlaceholder");
    return { default: (props: ShellViewProps) => <ViewPlaceholder view={props.view} /> };
  });

// One line per view, in the order of the view list.
export const VIEW_COMPONENTS: Readonly<Record<ViewId, ViewComponent>> = {
  command: placeholder(),
  feed: placeholder(),
  editor: placeholder(),
  "connection-editor": placeholder(),
  project: placeholder(),
  "new-project": placeholder(),
  "weekly-review": placeholder(),
  graph: lazy(() => import("../graph/GraphView")),
  content: placeholder(),
  "content-editor": placeholder(),
  mocs: placeholder(),
  area: placeholder(),
  insights: placeholder(),
  connections: placeholder(),
  "idea-editor": placeholder(),
  ideas: placeholder(),
  reference: lazy(() => import("../reference/ReferenceView")),
  archive: lazy(() => import("../archive/ArchiveView")),
  settings: placeholder(),
  conflicts: placeholder(),
};

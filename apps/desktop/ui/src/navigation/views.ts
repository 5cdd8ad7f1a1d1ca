// The view ids every navigation uses, and the names the breadcrumb shows for them.

export const VIEW_IDS = [
  "command",
  "feed",
  "editor",
  "connection-editor",
  "project",
  "new-project",
  "weekly-review",
  "graph",
  "content",
  "content-editor",
  "mocs",
  "area",
  "insights",
  "connections",
  "idea-editor",
  "ideas",
  "reference",
  "archive",
  "settings",
  "conflicts",
] as const;

export type ViewId = (typeof VIEW_IDS)[number];

export const VALID_VIEWS: ReadonlySet<string> = new Set(VIEW_IDS);

export function isValidView(view: string): view is ViewId {
  return VALID_VIEWS.has(view);
}

/**
 * What each view is called: in the sidebar (which reads its entries' names here), the breadcrumb and an error
 * panel. The views the sidebar lists go by the sidebar's names.
 */
export const VIEW_LABELS: Readonly<Record<ViewId, string>> = {
  command: "Command Center",
  feed: "Feed / Inbox",
  editor: "Editor",
  "connection-editor": "Connection Note",
  project: "Project",
  "new-project": "New Project",
  "weekly-review": "Weekly Review",
  graph: "Graph View",
  content: "Content Dashboard",
  "content-editor": "Content Editor",
  mocs: "MOCs",
  area: "Area Dashboard",
  insights: "Insights",
  connections: "Connections",
  "idea-editor": "Idea",
  ideas: "Ideas",
  reference: "Reference",
  archive: "Archived Items",
  settings: "Settings",
  conflicts: "Conflicts",
};

function nonEmptyText(item: Record<string, unknown>, key: string): string | null {
  const value = item[key];
  return typeof value === "string" && value !== "" ? value : null;
}

/** The name of a navigation entry: the item's title, hook or name, else the view's label, else the view id. */
export function entryLabel(view: string, item?: Record<string, unknown> | null): string {
  if (item) {
    const named = nonEmptyText(item, "title") ?? nonEmptyText(item, "hook") ?? nonEmptyText(item, "name");
    if (named !== null) return named;
  }
  return isValidView(view) ? VIEW_LABELS[view] : view;
}

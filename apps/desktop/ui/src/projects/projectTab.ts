// Which tab of a project's dashboard was chosen last, remembered per project in local storage.

import { readPref, writePref } from "../prefs/localPrefs";

export const PROJECT_TABS = [
  { id: "direction", label: "Direction" },
  { id: "execution", label: "Execution" },
  { id: "support", label: "Support & Review" },
  { id: "outputs", label: "Outputs" },
] as const;

export type ProjectTab = (typeof PROJECT_TABS)[number]["id"];

const tabKey = (projectId: string) => `velmora-project-tab-${projectId}`;

/** The remembered tab of the project; anything but the four tab ids gives "direction". */
export function readProjectTab(projectId: string): ProjectTab {
  const stored = readPref(tabKey(projectId), null);
  return PROJECT_TABS.find((t) => t.id === stored)?.id ?? "direction";
}

export function writeProjectTab(projectId: string, tab: ProjectTab): void {
  writePref(tabKey(projectId), tab);
}

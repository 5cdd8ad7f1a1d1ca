// The vault's two limits: at most seven active projects (paused and completed ones do not count) and at most seven
// areas, whatever their status. The store refuses to go past them; the sidebar and the palette stop offering more.

import type { Vault } from "./vaultModel";

export const MAX_ACTIVE_PROJECTS = 7;
export const MAX_AREAS = 7;

export function activeProjectCount(vault: Pick<Vault, "projects">): number {
  return vault.projects.filter((p) => p.status === "active").length;
}

/** Whether one more project may be made active. */
export function canAddActiveProject(vault: Pick<Vault, "projects">): boolean {
  return activeProjectCount(vault) < MAX_ACTIVE_PROJECTS;
}

/** Whether one more area may be made. */
export function canAddArea(vault: Pick<Vault, "areas">): boolean {
  return vault.areas.length < MAX_AREAS;
}

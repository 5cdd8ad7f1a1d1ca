// Projects and areas, with their limits of seven.

import { firstChars } from "../../io/paths";
import type { Area, Project } from "../../formats/types";
import { addDaysIso, todayIso } from "../../state/dates";
import { canAddActiveProject, canAddArea } from "../../state/limits";
import type { StoreKernel } from "../kernel";
import { AREA_LIMIT, PROJECT_LIMIT, type ActiveNote } from "../storeTypes";
import { persistItem, replaceById } from "./itemFiles";

export interface NewProjectFields {
  title?: string;
  proof: string;
  startSmartWarning?: string;
  deadline: string;
  area: string;
}

export function createProjectActions(k: StoreKernel) {
  const today = () => todayIso(k.now());
  const vault = () => k.state().vault;

  function replaceActive(item: { id: string }) {
    if (k.state().activeNote?.id === item.id) k.set({ activeNote: item as unknown as ActiveNote });
  }

  return {
    handleNewProject(fields: NewProjectFields) {
      if (!canAddActiveProject(vault())) {
        k.showLimit(PROJECT_LIMIT);
        return;
      }
      const date = today();
      const proof = fields.proof ?? "";
      const project: Project = {
        id: k.newId(),
        title: fields.title?.trim() || firstChars(proof, 60).trim(),
        status: "active",
        purpose: "",
        proof,
        startSmartWarning: fields.startSmartWarning,
        priority: "medium",
        startDate: date,
        sprint: {
          title: "Sprint W1",
          outcome: "",
          progress: 0,
          tasks: [],
          drops: [],
          reviewDone: false,
          weeklyPlan: "",
          startDate: date,
          endDate: addDaysIso(date, 7),
          status: "active",
        },
        nextActions: [],
        deadline: fields.deadline ?? "",
        health: "green",
        area: fields.area ?? "",
        knowledge: [],
        researchNotes: "",
        researchLog: [],
        ideasInputs: "",
        ideasLog: [],
        buildLog: [],
      };
      if (project.startSmartWarning === undefined) delete project.startSmartWarning;
      k.updateVault((v) => ({ ...v, projects: [...v.projects, project] }));
      void persistItem(k, "project", project, "Failed to write project");
      k.navigate("project", project as unknown as ActiveNote);
    },

    saveProject(project: Project) {
      k.updateVault((v) => ({ ...v, projects: replaceById(v.projects, project) }));
      void persistItem(k, "project", project, "Failed to write project");
      replaceActive(project);
    },

    handleNewArea(name: string) {
      if (!canAddArea(vault())) {
        k.showLimit(AREA_LIMIT);
        return;
      }
      const area: Area = {
        id: k.newId(),
        name: (name ?? "").trim() || "New Area",
        status: "green",
        activeProjects: [],
        lastReviewed: today(),
        purpose: "",
        standards: [],
      };
      k.updateVault((v) => ({ ...v, areas: [...v.areas, area] }));
      void persistItem(k, "area", area, "Failed to write area");
      k.navigate("area", area as unknown as ActiveNote);
    },

    saveArea(area: Area) {
      const saved = { ...area, lastReviewed: today() };
      k.updateVault((v) => ({
        ...v,
        areas: v.areas.some((a) => a.id === saved.id) ? replaceById(v.areas, saved) : [...v.areas, saved],
      }));
      void persistItem(k, "area", saved, "Failed to write area");
      replaceActive(saved);
    },
  };
}

// Small vault fixtures for the shell's tests.

import type { Area, BigIdea, Connection, Idea, Insight, Project } from "../vault/formats/types";
import { emptyVault, type Vault } from "../vault/state/vaultModel";

export function insight(id: string, fields: Partial<Insight> = {}): Insight {
  return {
    id,
    title: `Insight ${id}`,
    status: "linked",
    links: [],
    created: "2026-01-01",
    updated: "2026-01-01",
    type: "insight",
    tags: [],
    preview: "",
    possibleUse: "",
    ...fields,
  };
}

export function connection(id: string, fields: Partial<Connection> = {}): Connection {
  return {
    id,
    title: `Connection ${id}`,
    sources: [],
    bridge: "",
    created: "2026-01-01",
    updated: "2026-01-01",
    type: "connection",
    tags: [],
    body: "",
    ...fields,
  };
}

export function idea(id: string, fields: Partial<Idea> = {}): Idea {
  return {
    id,
    title: `Idea ${id}`,
    type: "idea",
    pipelineStage: "none",
    formatTarget: "none",
    sourceConnections: [],
    possibleOutputs: [],
    created: "2026-01-01",
    status: "idea",
    tags: [],
    body: "",
    context: "",
    ...fields,
  };
}

export function bigIdea(id: string, fields: Partial<BigIdea> = {}): BigIdea {
  return {
    id,
    title: `Big ${id}`,
    type: "bigIdea",
    audience: "",
    sourceConnections: [],
    possibleOutputs: [],
    created: "2026-01-01",
    status: "active",
    thesis: "",
    whyItMatters: "",
    ...fields,
  };
}

export function project(id: string, status: string, fields: Partial<Project> = {}): Project {
  return {
    id,
    title: `Project ${id}`,
    status,
    purpose: "",
    proof: "",
    priority: "medium",
    sprint: {
      title: "Sprint W1",
      outcome: "",
      progress: 0,
      tasks: [],
      drops: [],
      reviewDone: false,
      startDate: "2026-01-01",
      endDate: "2026-01-08",
      status: "active",
    },
    nextActions: [],
    deadline: "",
    health: "green",
    area: "",
    knowledge: [],
    researchLog: [],
    ideasLog: [],
    buildLog: [],
    researchNotes: "",
    ideasInputs: "",
    ...fields,
  };
}

export function area(id: string, fields: Partial<Area> = {}): Area {
  return {
    id,
    name: `Area ${id}`,
    status: "green",
    activeProjects: [],
    lastReviewed: "2026-01-01",
    standards: [],
    purpose: "",
    ...fields,
  };
}

export function vaultWith(parts: Partial<Vault>): Vault {
  return { ...emptyVault(), ...parts };
}

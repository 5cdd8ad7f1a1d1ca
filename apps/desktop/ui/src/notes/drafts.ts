// New, unsaved items that the shell and the lists hand to an editor.

import type { BigIdea, Connection, Idea, Insight } from "../vault/formats/types";
import { randomId } from "../vault/io/ids";
import { todayIso } from "../vault/state/dates";
import { clock } from "../clock/clock";

const newId = randomId;

export function newInsightDraft(now = clock.now()): Insight {
  const today = todayIso(now);
  return {
    id: newId(),
    title: "",
    preview: "",
    possibleUse: "",
    status: "raw",
    links: [],
    created: today,
    updated: today,
    type: "insight",
    tags: ["#raw"],
    isNew: true,
  };
}

export function newConnectionDraft(now = clock.now()): Connection {
  const today = todayIso(now);
  return {
    id: newId(),
    title: "",
    bridge: "",
    body: "",
    sources: [],
    tags: [],
    created: today,
    updated: today,
    type: "connection",
    isNew: true,
  };
}

export function newIdeaDraft(now = clock.now()): Idea {
  return {
    id: newId(),
    title: "",
    body: "",
    context: "",
    type: "idea",
    pipelineStage: "none",
    formatTarget: "none",
    sourceConnections: [],
    possibleOutputs: [],
    created: todayIso(now),
    status: "idea",
    tags: ["#idea"],
  };
}

export function newBigIdeaDraft(now = clock.now()): BigIdea {
  return {
    id: newId(),
    title: "",
    thesis: "",
    whyItMatters: "",
    audience: "",
    type: "bigIdea",
    sourceConnections: [],
    possibleOutputs: [],
    created: todayIso(now),
    status: "active",
  };
}

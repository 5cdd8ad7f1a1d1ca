// The whole vault as the store holds it.

import type {
  Area,
  ArchiveRecord,
  BigIdea,
  Connection,
  FeedItem,
  Idea,
  Insight,
  Moc,
  Project,
  ReferenceItem,
  Spark,
} from "../formats/types";
import { emptyContent, type Content } from "./contentTypes";
import {
  defaultWeeklyReview,
  ZERO_KPI,
  type DayRecord,
  type IncubatorIdea,
  type LearningTheme,
  type MocCandidate,
  type WeeklyReview,
} from "./stateFiles";

export interface Vault {
  insights: Insight[];
  connections: Connection[];
  ideas: Idea[];
  bigIdeas: BigIdea[];
  reference: ReferenceItem[];
  projects: Project[];
  areas: Area[];
  mocs: Moc[];
  moc_candidates: MocCandidate[];
  feed: FeedItem[];
  sparks: Spark[];
  archived: ArchiveRecord[];
  content: Content;
  learningThemes: LearningTheme[];
  ideaIncubator: IncubatorIdea[];
  openQuestions: string[];
  today: DayRecord;
  weeklyReview: WeeklyReview;
}

export function emptyVault(): Vault {
  return {
    insights: [],
    connections: [],
    ideas: [],
    bigIdeas: [],
    reference: [],
    projects: [],
    areas: [],
    mocs: [],
    moc_candidates: [],
    feed: [],
    sparks: [],
    archived: [],
    content: emptyContent(),
    learningThemes: [],
    ideaIncubator: [],
    openQuestions: [],
    today: { primaryOutcome: "", top3: [], kpi: { ...ZERO_KPI } },
    weeklyReview: defaultWeeklyReview(),
  };
}

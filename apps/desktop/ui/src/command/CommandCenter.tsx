// The daily home of a vault: greeting, pipeline, nudges, the plan of the day, urgent projects, the knowledge lists,
// system health and the end-of-day check-in, on one scrolling page. Every change goes through the store's actions.

import { useState } from "react";
import { USER_NAME_KEY, readPref } from "../prefs/localPrefs";
import { useVault } from "../vault/store/VaultProvider";
import { clock } from "../clock/clock";
import { ActiveProjects } from "./ActiveProjects";
import { CommandCard, CommandCardTitle } from "./CommandCard";
import { DailyKpis } from "./DailyKpis";
import { EodCheckIn } from "./EodCheckIn";
import { FocusItems } from "./FocusItems";
import { greeting, headerDate } from "./greeting";
import { InsightsIdeas } from "./InsightsIdeas";
import { KnowledgeThinking } from "./KnowledgeThinking";
import { NudgeList } from "./NudgeList";
import { OneActionAway } from "./OneActionAway";
import { PipelineStrip } from "./PipelineStrip";
import { PrimaryOutcome } from "./PrimaryOutcome";
import { SystemHealth } from "./SystemHealth";
import { TimeBlocks } from "./TimeBlocks";
import "./commandCenter.css";

function WelcomeCard({ onStart }: { onStart: () => void }) {
  return (
    <CommandCard className="cc-welcome">
      <h2>Welcome to your vault</h2>
      <p>
        Start by capturing something into Feed, then process it into an Insight Note. The pipeline moves ideas from raw
        capture to shipped output.
      </p>
      <button type="button" className="cc-nudge-primary" onClick={onStart}>
        Go to Feed →
      </button>
    </CommandCard>
  );
}

export function CommandCenter() {
  const { vault, navigate } = useVault();
  // Fixed when the view opens; the date line follows the clock on every drawing.
  const [hello] = useState(() => greeting(clock.date(), readPref(USER_NAME_KEY, null)));
  const empty = [vault.insights, vault.projects, vault.feed, vault.connections].every((list) => list.length === 0);

  return (
    <div className="cc-page cc-fields velmora-view" data-testid="command-center">
      {empty && <WelcomeCard onStart={() => navigate("feed")} />}
      <header className="cc-header">
        <div className="cc-kicker cc-date">{headerDate(clock.date())}</div>
        <h1 className="page-title cc-greeting">{hello}</h1>
      </header>
      <PipelineStrip vault={vault} navigate={navigate} />
      <NudgeList />
      <div className="cc-grid">
        <CommandCard className="cc-today">
          <CommandCardTitle>Today's Focus</CommandCardTitle>
          <PrimaryOutcome />
          <FocusItems />
        </CommandCard>
        <DailyKpis />
        <TimeBlocks />
        <ActiveProjects />
        <KnowledgeThinking />
        <InsightsIdeas />
      </div>
      <SystemHealth />
      <OneActionAway />
      <EodCheckIn />
    </div>
  );
}

export default CommandCenter;

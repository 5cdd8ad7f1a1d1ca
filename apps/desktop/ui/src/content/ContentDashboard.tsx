// The content dashboard: where the knowledge pipeline turns into published pieces. It keeps nothing of its own on
// disk; everything it shows and changes goes through the vault store.

import { useState } from "react";
import { useVault } from "../vault/store/VaultProvider";
import { CalendarSection } from "./CalendarSection";
import { ContentBanks } from "./ContentBanks";
import { LinkedAssets } from "./LinkedAssets";
import { NorthStarSection } from "./NorthStarSection";
import { PerformanceLog } from "./PerformanceLog";
import { PipelineInventory } from "./PipelineInventory";
import { SeedsColumn } from "./SeedsColumn";
import { SparksColumn, type OpenSpark } from "./SparksColumn";
import { ThesesColumn } from "./ThesesColumn";
import { ThisWeekSection } from "./ThisWeekSection";
import { WeeklyContentReview } from "./WeeklyContentReview";
import "./content.css";

export function ContentDashboard() {
  const { vault } = useVault();
  const { audience, promise } = vault.content.northStar;
  // The add forms of the calendar and the banks close whenever the stored audience or promise changes.
  const formsReset = JSON.stringify([audience, promise]);
  const [openSpark, setOpenSpark] = useState<OpenSpark | null>(null);

  return (
    <div className="velmora-view content-view" data-testid="content-dashboard">
      <header className="content-header">
        <div className="content-kicker">Content Dashboard</div>
        <h1 className="page-title">Your Content Engine</h1>
        <div className="content-meta">Cadence: 1 long-form/week · 5 short-form/week</div>
      </header>
      <PipelineInventory />
      <NorthStarSection />
      <ThisWeekSection />
      <div className="content-columns">
        <ThesesColumn />
        <SeedsColumn />
        <SparksColumn open={openSpark} onOpen={(id) => setOpenSpark(id === null ? null : { id, scroll: false })} />
      </div>
      <CalendarSection formsReset={formsReset} />
      <div className="content-pair">
        <PerformanceLog />
        <ContentBanks formsReset={formsReset} />
      </div>
      <WeeklyContentReview onPromoteSpark={(id) => setOpenSpark({ id, scroll: true })} />
      <LinkedAssets />
    </div>
  );
}

export default ContentDashboard;

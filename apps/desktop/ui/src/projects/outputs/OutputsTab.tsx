// The tab "Outputs": the project's build log and its drops, each marked draft or ready and announced on the content
// calendar, whose entries follow the ready mark.

import { useState } from "react";
import { clock } from "../../clock/clock";
import { randomId } from "../../vault/io/ids";
import { todayIso } from "../../vault/state/dates";
import { useVault } from "../../vault/store/VaultProvider";
import type { ProjectEditing } from "../useProjectEditing";
import { BuildLogSection } from "./BuildLogSection";
import type { CalendarForm, CalendarLink } from "./CalendarControl";
import { calendarChannels, calendarEntryFor, calendarFollowingReady } from "./calendarEntries";
import { DropsSection } from "./DropsSection";
import "./outputs.css";

export function OutputsTab({ editing }: { editing: ProjectEditing }) {
  const { vault, saveContent } = useVault();
  const [form, setForm] = useState<CalendarForm | null>(null);
  const projectId = editing.project.id;
  const calendar = vault.content.calendar;

  const link: CalendarLink = {
    form,
    channels: calendarChannels(calendar),
    open: (key) => setForm({ key, date: todayIso(clock.now()), channel: "" }),
    change: setForm,
    close: () => setForm(null),
    add(kind, title, at) {
      const entry = calendarEntryFor({ kind, title, projectId }, { date: at.date, channel: at.channel }, randomId());
      saveContent({ calendar: [...calendar, entry] });
      setForm(null);
    },
    followReady(kind, title, ready) {
      const next = calendarFollowingReady(calendar, { kind, title, projectId }, ready);
      if (next) saveContent({ calendar: next });
    },
  };

  return (
    <div className="pj-tab-body">
      <BuildLogSection editing={editing} calendar={link} />
      <DropsSection editing={editing} calendar={link} />
    </div>
  );
}

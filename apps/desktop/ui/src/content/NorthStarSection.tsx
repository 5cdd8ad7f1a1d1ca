// "Content North Star": audience, promise and up to five core themes, each linkable to a map of content, with a
// nudge to review it every 90 days.

import { Target } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { randomId } from "../vault/io/ids";
import type { NorthStar, NorthStarTheme } from "../vault/state/contentTypes";
import { todayIso } from "../vault/state/dates";
import { useVault } from "../vault/store/VaultProvider";
import {
  MAX_THEMES,
  alignRowKeys,
  northStarNudge,
  removeThemeRow,
  reviewedNorthStar,
  updateThemeRow,
  withLabel,
  withMoc,
} from "./northStar";
import { LabelledInput } from "./FormFields";
import { SectionHeading } from "./SectionHeading";

export function NorthStarSection() {
  const { vault, saveContent } = useVault();
  const northStar = vault.content.northStar;
  const [audience, setAudience] = useState(northStar.audience);
  const [promise, setPromise] = useState(northStar.promise);

  useEffect(() => {
    setAudience(northStar.audience);
    setPromise(northStar.promise);
  }, [northStar.audience, northStar.promise]);

  const keys = useRef<string[]>([]);
  keys.current = alignRowKeys(keys.current, northStar.themes.length, randomId);

  const save = (next: NorthStar) => saveContent({ northStar: next });
  const saveThemes = (themes: NorthStarTheme[]) => save({ ...northStar, themes });
  const nudge = northStarNudge(northStar.lastReviewedAt);
  const activeMocs = vault.mocs.filter((m) => m.status === "active");

  return (
    <section className="content-section content-card" data-testid="north-star">
      <SectionHeading icon={Target} text=" Content North Star">
        {nudge !== null && (
          <span className="content-nudge">
            {nudge}
            <button type="button" className="content-link-button" onClick={() => save(reviewedNorthStar(northStar, todayIso()))}>
              Mark reviewed
            </button>
          </span>
        )}
      </SectionHeading>
      <div className="content-north-fields">
        <LabelledInput
          label="Audience"
          field="audience"
          value={audience}
          onChange={setAudience}
          onBlur={() => {
            setAudience(audience.trim());
            save({ ...northStar, audience: audience.trim() });
          }}
        />
        <LabelledInput
          label="Promise"
          field="promise"
          value={promise}
          onChange={setPromise}
          onBlur={() => {
            setPromise(promise.trim());
            save({ ...northStar, promise: promise.trim() });
          }}
        />
      </div>
      <div className="content-field-label content-themes-label">
        Core Themes <span className="content-muted">(3–5 max · each links to an MOC)</span>
      </div>
      <div className="content-themes">
        {northStar.themes.map((theme, i) => {
          const key = keys.current[i];
          return (
            <ThemeRow
              key={key}
              theme={theme}
              mocs={activeMocs}
              onLabel={(label) => saveThemes(updateThemeRow(northStar.themes, keys.current, key, (t) => withLabel(t, label)))}
              onMoc={(mocId) => saveThemes(updateThemeRow(northStar.themes, keys.current, key, (t) => withMoc(t, mocId)))}
              onRemove={() => {
                const next = removeThemeRow(northStar.themes, keys.current, key);
                keys.current = next.keys;
                saveThemes(next.themes);
              }}
            />
          );
        })}
        {northStar.themes.length < MAX_THEMES && (
          <button
            type="button"
            className="content-link-button"
            onClick={() => {
              keys.current = [...keys.current, randomId()];
              saveThemes([...northStar.themes, { label: "" }]);
            }}
          >
            + Add theme
          </button>
        )}
      </div>
    </section>
  );
}

interface ThemeRowProps {
  theme: NorthStarTheme;
  mocs: readonly { id: string; theme: string }[];
  onLabel: (label: string) => void;
  onMoc: (mocId: string) => void;
  onRemove: () => void;
}

/** One core theme. Its label field takes the stored text when the row is created and keeps its own text after. */
function ThemeRow({ theme, mocs, onLabel, onMoc, onRemove }: ThemeRowProps) {
  const [label, setLabel] = useState(theme.label);
  return (
    <div className="content-theme-row" data-testid="theme-row">
      <input
        className="content-input"
        value={label}
        aria-label="Theme"
        onChange={(e) => setLabel(e.target.value)}
        onBlur={() => {
          setLabel(label.trim());
          onLabel(label.trim());
        }}
      />
      <select className="content-select" aria-label="Linked MOC" value={theme.mocId ?? ""} onChange={(e) => onMoc(e.target.value)}>
        <option value="">No MOC linked</option>
        {mocs.map((m) => (
          <option key={m.id} value={m.id}>
            {m.theme}
          </option>
        ))}
      </select>
      <button type="button" className="content-icon-button" aria-label="Remove theme" onClick={onRemove}>
        ×
      </button>
    </div>
  );
}

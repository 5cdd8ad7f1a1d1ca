// "Resources Used Often": notes of the vault, web links (labels editable) and plain texts, added from one search
// field that suggests notes, takes a pasted address or markdown link, or keeps a plain text.

import { ExternalLink as ExternalIcon, Link, Pencil } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { ExternalLink } from "../editor/ExternalLink";
import { asText } from "../vault/formats/fields";
import { useVault } from "../vault/store/VaultProvider";
import {
  type AreaResource,
  RESOURCE_MARKS,
  type ResourceSuggestion,
  isWebAddress,
  resourceFromInput,
  resourceKind,
  resourceSuggestions,
  resourceTarget,
} from "./areaResources";

const HIDE_SUGGESTIONS_MS = 150;

export interface ResourceListProps {
  resources: readonly AreaResource[];
  onChange: (resources: AreaResource[]) => void;
  onUseInsight: (id: string) => void;
}

export function ResourceList({ resources, onChange, onUseInsight }: ResourceListProps) {
  const { vault, noteFiles, navigate } = useVault();
  const [query, setQuery] = useState("");
  const [urlLabel, setUrlLabel] = useState("");
  const [suggesting, setSuggesting] = useState(false);
  const [labelEdit, setLabelEdit] = useState<{ position: number; text: string } | null>(null);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // Escape abandons a label edit; the blur that follows must not save it.
  const abandoned = useRef(false);
  useEffect(() => () => clearTimeout(hideTimer.current ?? undefined), []);

  const suggestions = suggesting ? resourceSuggestions(vault, query, noteFiles) : [];
  const showLabelField = isWebAddress(query);

  const reset = () => {
    setQuery("");
    setUrlLabel("");
    setSuggesting(false);
  };
  const addTyped = () => {
    const resource = resourceFromInput(query, urlLabel);
    if (!resource) return;
    onChange([...resources, resource]);
    reset();
  };
  const addSuggestion = (s: ResourceSuggestion) => {
    onChange([...resources, { label: s.label, internalId: s.id, internalType: s.kind }]);
    if (s.kind === "insight") onUseInsight(s.id);
    reset();
  };
  const commitLabel = () => {
    if (!labelEdit || abandoned.current) return;
    const { position, text } = labelEdit;
    setLabelEdit(null);
    onChange(resources.map((r, i) => (i === position ? { ...r, label: text.trim() || asText(r.url) } : r)));
  };

  return (
    <section className="pj-card" data-testid="resources">
      <div className="pj-section-title">Resources Used Often</div>
      <div className="pj-hint">Internal notes, external links, tools you return to.</div>
      {resources.length === 0 && <div className="pj-empty">No resources yet.</div>}
      {resources.map((resource, position) => {
        const kind = resourceKind(resource.internalType);
        const info = kind ? RESOURCE_MARKS[kind] : null;
        const url = asText(resource.url);
        const label = asText(resource.label);
        return (
          <div key={position} className="ar-list-row" data-kind={info ? "internal" : url ? "url" : "plain"}>
            {info ? (
              <Link size={12} style={{ color: info.color }} aria-hidden />
            ) : url ? (
              <ExternalIcon size={12} style={{ color: "var(--accent-knowledge)" }} aria-hidden />
            ) : (
              <span className="ar-mark">—</span>
            )}
            {info ? (
              <button
                type="button"
                className="ar-resource-open"
                onClick={() => {
                  const target = resourceTarget(resource, vault);
                  if (target) navigate(target.view, target.note);
                }}
              >
                <span className="ar-resource-label">{label}</span> <span style={{ color: info.color }}>{info.tag}</span>
              </button>
            ) : url && labelEdit?.position === position ? (
              <input
                className="pj-input"
                autoFocus
                aria-label="Resource label"
                value={labelEdit.text}
                onChange={(e) => setLabelEdit({ position, text: e.target.value })}
                onBlur={commitLabel}
                onKeyDown={(e) => {
                  if (e.key === "Enter") (e.target as HTMLInputElement).blur();
                  else if (e.key === "Escape") {
                    abandoned.current = true;
                    setLabelEdit(null);
                  }
                }}
              />
            ) : url ? (
              <>
                <ExternalLink url={url} className="ar-list-text ar-link" title={url}>
                  {label}
                </ExternalLink>
                <button type="button" className="pj-icon-btn" title="Edit label" aria-label="Edit label" onClick={() => {
                    abandoned.current = false;
                    setLabelEdit({ position, text: label });
                  }}>
                  <Pencil size={11} />
                </button>
              </>
            ) : (
              <span className="ar-list-text">{label}</span>
            )}
            <button type="button" className="pj-icon-btn" aria-label={`Remove ${label}`} onClick={() => onChange(resources.filter((_, i) => i !== position))}>
              ×
            </button>
          </div>
        );
      })}
      <div className="pj-add ar-resource-add">
        <input
          className="pj-input"
          placeholder="Search notes or paste URL…"
          aria-label="Search notes or paste URL"
          value={query}
          onChange={(e) => {
            setQuery(e.target.value);
            setSuggesting(true);
            if (!e.target.value.startsWith("http")) setUrlLabel("");
          }}
          onFocus={() => {
            clearTimeout(hideTimer.current ?? undefined);
            setSuggesting(true);
          }}
          onBlur={() => {
            hideTimer.current = setTimeout(() => setSuggesting(false), HIDE_SUGGESTIONS_MS);
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              addTyped();
            } else if (e.key === "Escape") {
              setSuggesting(false);
              setUrlLabel("");
            }
          }}
        />
        <button type="button" className="pj-btn pj-add-btn" aria-label="Add resource" onClick={addTyped}>
          +
        </button>
        {suggestions.length > 0 && (
          <div className="ar-suggestions" role="listbox">
            {suggestions.map((s) => (
              <div
                key={`${s.kind}:${s.id}`}
                role="option"
                aria-selected={false}
                className="ar-suggestion"
                onMouseDown={(e) => {
                  e.preventDefault();
                  addSuggestion(s);
                }}
              >
                <span style={{ color: RESOURCE_MARKS[s.kind].color }}>{RESOURCE_MARKS[s.kind].tag}</span> {s.label}
              </div>
            ))}
          </div>
        )}
      </div>
      {showLabelField && (
        <input
          className="pj-input"
          placeholder="Label (optional — leave blank to show URL)"
          value={urlLabel}
          onChange={(e) => setUrlLabel(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              addTyped();
            } else if (e.key === "Escape") {
              setQuery("");
              setUrlLabel("");
            }
          }}
        />
      )}
    </section>
  );
}

// The editor of the selected reference: category, title, URL, tags and content, saved as the user types.

import { shownDate } from "../widgets/shownDate";
import { Bookmark } from "lucide-react";
import { ExternalLink } from "../editor/ExternalLink";
import { handleFieldKey } from "../editor/fieldKeys";
import { RichTextarea } from "../editor/RichTextarea";
import { REFERENCE_CATEGORIES, categoryEntry } from "./referenceCategories";
import type { ReferenceDraft, ReferenceDraftState } from "./referenceDraft";
import { tagsOf, withTag } from "./referenceItems";
import { hostOf } from "./referenceText";
import { TitleField } from "../widgets/TitleField";

interface ReferenceEditorProps {
  draft: ReferenceDraft;
  state: ReferenceDraftState;
  onArchive: () => void;
}

const SAVE_ALL_TYPED = ["title", "content", "url"] as const;

export function ReferenceEditor({ draft, state, onArchive }: ReferenceEditorProps) {
  const { item, drafts, dirty, tagInput } = state;
  if (!item) {
    return (
      <div className="reference-editor reference-editor--empty">
        <Bookmark size={28} className="reference-empty-icon" />
        <div className="reference-empty-title">No item selected</div>
        <div className="reference-empty-hint">Pick from the list or add a new reference.</div>
      </div>
    );
  }
  const current = categoryEntry(drafts.category).category;
  const host = hostOf(drafts.url);
  const tags = tagsOf(item);
  const created = typeof item.created === "string" ? item.created : "";
  const updated = typeof item.updated === "string" ? item.updated : "";
  const saveTyped = () => draft.saveFields(SAVE_ALL_TYPED);

  const addTag = () => {
    const next = withTag(tags, tagInput);
    if (next) draft.setTags(next);
    draft.setTagInput("");
  };

  return (
    <div className="reference-editor" data-testid="reference-editor">
      <div className="reference-categories">
        {REFERENCE_CATEGORIES.map((c) => {
          const Icon = c.icon;
          const active = c.category === current;
          return (
            <button
              key={c.category}
              type="button"
              className={`filter-chip reference-category${active ? " filter-chip--active reference-category--active" : ""}`}
              style={active ? { color: c.accent, borderColor: c.accent } : undefined}
              aria-pressed={active}
              onClick={() => draft.setCategory(c.category)}
            >
              <Icon size={12} />
              {c.label}
            </button>
          );
        })}
      </div>

      <TitleField
        className="reference-title"
        placeholder="Reference title…"
        aria-label="Title"
        value={drafts.title}
        onChange={(title) => draft.edit("title", title)}
        onBlur={() => draft.saveFields(["title"])}
        onKeyDown={(e) => handleFieldKey(e, { onCtrlSSubmit: saveTyped })}
      />

      <div className="reference-meta">
        <span>{shownDate(created)}</span>
        {created !== updated && <span>· updated {shownDate(updated)}</span>}
        {host !== "" && (
          <ExternalLink url={drafts.url} className="reference-host-link">
            ↗ {host}
          </ExternalLink>
        )}
        <span className={`reference-save-status${dirty ? "" : " velmora-save-ok"}`} data-testid="reference-save-status">
          {dirty ? "Unsaved…" : "Auto-saved"}
        </span>
      </div>

      <div className="reference-url-row">
        <span className="reference-url-mark">↗</span>
        <input
          className="reference-url"
          placeholder="Add URL…"
          value={drafts.url}
          onChange={(e) => draft.edit("url", e.target.value)}
          onBlur={() => draft.saveFields(["url"])}
        />
        {drafts.url !== "" && (
          <ExternalLink url={drafts.url} className="reference-open">
            Open
          </ExternalLink>
        )}
      </div>

      <div className="reference-tag-row">
        {tags.map((tag, i) => (
          <span key={`${i}:${tag}`} className="reference-tag">
            {tag}
            <button type="button" className="reference-tag-remove" aria-label={`Remove ${tag}`} onClick={() => draft.setTags(tags.filter((t) => t !== tag))}>
              ×
            </button>
          </span>
        ))}
        <input
          className="reference-tag-input"
          placeholder="Add tag…"
          value={tagInput}
          onChange={(e) => draft.setTagInput(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== "Enter") return;
            e.preventDefault();
            addTag();
          }}
        />
      </div>

      <RichTextarea
        key={String(item.id)}
        value={drafts.content}
        onValueChange={(markdown) => draft.edit("content", markdown)}
        onBlur={() => draft.saveFields(["content"])}
        onCtrlSSubmit={saveTyped}
        placeholder="Paste notes, frameworks, templates, definitions…"
        minRows={10}
      />

      <div className="reference-editor-foot">
        <button type="button" className="reference-archive" onClick={onArchive}>
          Archive
        </button>
      </div>
    </div>
  );
}

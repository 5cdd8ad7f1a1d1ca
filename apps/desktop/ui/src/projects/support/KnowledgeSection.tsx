// "Relevant Knowledge": the notes, outside links, files and folders a project works with. Files and folders are
// picked with the system's dialogs and opened with the system.

import { asList } from "../../vault/formats/fields";
import { ArrowLeftRight, Archive, Brain, Circle, ExternalLink as ExternalIcon, File, FolderOpen, Share2, Sparkles, Star, type LucideIcon } from "lucide-react";
import { useState } from "react";
import { ExternalLink } from "../../editor/ExternalLink";
import { openPath, pickFile, pickFolder } from "../../bridge/hostBridge";
import { randomId } from "../../vault/io/ids";
import { useVault } from "../../vault/store/VaultProvider";

import type { ProjectEditing } from "../useProjectEditing";
import {
  type KnowledgeIcon,
  type KnowledgeLink,
  isAbsolutePath,
  knowledgeLinksOf,
  knowledgeSuggestions,
  pathLabel,
  resolveKnowledgeLink,
} from "./knowledgeLinks";

const ICONS: Record<KnowledgeIcon, LucideIcon> = {
  insight: Brain,
  connection: ArrowLeftRight,
  idea: Sparkles,
  bigIdea: Star,
  moc: Share2,
  reference: Archive,
  missing: Circle,
  external: ExternalIcon,
  file: File,
  folder: FolderOpen,
};

type AddMode = "none" | "internal" | "external";

export function KnowledgeSection({ editing }: { editing: ProjectEditing }) {
  const { vault, noteFiles, navigate, markInsightUsed } = useVault();
  const stored = asList<unknown>(editing.project.knowledge);
  const links = knowledgeLinksOf(stored);
  const [mode, setMode] = useState<AddMode>("none");
  const [query, setQuery] = useState("");
  const [label, setLabel] = useState("");
  const [url, setUrl] = useState("");

  const append = (link: KnowledgeLink) => editing.save({ knowledge: [...asList<unknown>(editing.current().knowledge), link] });
  const removeAt = (index: number) => editing.save({ knowledge: stored.filter((_, i) => i !== index) });

  const attach = async (pathType: "file" | "folder") => {
    let path: string | null = null;
    try {
      path = pathType === "file" ? await pickFile() : await pickFolder();
    } catch {
      return; // a failed dialog adds nothing
    }
    if (typeof path !== "string" || path === "") return;
    append({ type: "localPath", id: randomId(), label: pathLabel(path), path, pathType });
  };

  const closeInternal = () => {
    setMode("none");
    setQuery("");
  };
  const closeExternal = () => {
    setMode("none");
    setLabel("");
    setUrl("");
  };
  const addExternal = () => {
    if (url.trim() === "") return;
    append({ type: "external", id: randomId(), label: label.trim() || url.trim(), url: url.trim() });
    closeExternal();
  };

  const suggestions = mode === "internal" ? knowledgeSuggestions(vault, query, links.map((l) => l.link), noteFiles) : [];

  return (
    <section className="pj-card" data-testid="knowledge">
      <div className="pj-section-title">Relevant Knowledge</div>
      <div className="pj-hint">Active thinking infrastructure — list what is actually being used.</div>
      {links.length === 0 && mode === "none" && <div className="pj-empty">No knowledge linked yet.</div>}
      {links.map(({ link, index }) => {
        const resolved = resolveKnowledgeLink(link, vault, noteFiles);
        const Icon = ICONS[resolved.icon];
        const target = resolved.target;
        return (
          <div key={index} className="pj-row pj-knowledge-row" data-kind={link.type}>
            <Icon size={14} className="pj-muted" aria-hidden />
            <span className="pj-row-text" title={target?.kind === "path" ? target.path : undefined}>
              {resolved.title}
            </span>
            {target?.kind === "url" && (
              <ExternalLink url={target.url} className="pj-icon-btn" aria-label="Open link">
                <ExternalIcon size={13} />
              </ExternalLink>
            )}
            {target?.kind === "path" && (
              <button
                type="button"
                className="pj-icon-btn"
                title={target.path}
                aria-label={`Open ${resolved.title}`}
                disabled={!isAbsolutePath(target.path)}
                onClick={() => {
                  if (isAbsolutePath(target.path)) openPath(target.path).catch(() => {});
                }}
              >
                <Icon size={13} />
              </button>
            )}
            {target?.kind === "view" && (
              <button type="button" className="pj-icon-btn" aria-label={`Open ${resolved.title}`} onClick={() => navigate(target.view, target.note)}>
                →
              </button>
            )}
            <button type="button" className="pj-icon-btn" aria-label="Remove link" onClick={() => removeAt(index)}>
              ×
            </button>
          </div>
        );
      })}

      {mode === "none" && (
        <div className="pj-button-row">
          <button type="button" className="pj-btn pj-btn-small" onClick={() => setMode("internal")}>
            + Internal note
          </button>
          <button type="button" className="pj-btn pj-btn-small" onClick={() => setMode("external")}>
            + External link
          </button>
          <button type="button" className="pj-btn pj-btn-small" onClick={() => void attach("file")}>
            <File size={12} aria-hidden /> Attach file
          </button>
          <button type="button" className="pj-btn pj-btn-small" onClick={() => void attach("folder")}>
            <FolderOpen size={12} aria-hidden /> Attach folder
          </button>
        </div>
      )}

      {mode === "internal" && (
        <div className="pj-add-mode">
          <div className="pj-add">
            <input className="pj-input" autoFocus placeholder="Search notes by title…" value={query} onChange={(e) => setQuery(e.target.value)} />
            <button type="button" className="pj-btn pj-btn-ghost" onClick={closeInternal}>
              Cancel
            </button>
          </div>
          {suggestions.map((s) => {
            const Icon = ICONS[s.kind];
            return (
              <button
                key={`${s.kind}:${s.id}`}
                type="button"
                className="pj-suggestion"
                onClick={() => {
                  append({ type: "internal", noteId: s.id });
                  if (s.kind === "insight") markInsightUsed(s.id);
                  closeInternal();
                }}
              >
                <Icon size={13} aria-hidden /> {s.title}
              </button>
            );
          })}
          {query.trim() !== "" && suggestions.length === 0 && <div className="pj-empty">No matching notes found.</div>}
        </div>
      )}

      {mode === "external" && (
        <div className="pj-add-mode">
          <input className="pj-input" autoFocus placeholder="Label (e.g. Thinking in Systems)" value={label} onChange={(e) => setLabel(e.target.value)} />
          <input
            className="pj-input"
            placeholder="URL or reference string"
            value={url}
            onChange={(e) => setUrl(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") addExternal();
            }}
          />
          <div className="pj-button-row">
            <button type="button" className="pj-btn pj-btn-small" onClick={addExternal}>
              Add
            </button>
            <button type="button" className="pj-btn pj-btn-ghost" onClick={closeExternal}>
              Cancel
            </button>
          </div>
        </div>
      )}
    </section>
  );
}

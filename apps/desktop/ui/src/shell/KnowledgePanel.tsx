import { X } from "lucide-react";
import { useMemo, useState } from "react";
import { ExternalLink } from "../editor/ExternalLink";
import { useVault } from "../vault/store/VaultProvider";
import { KNOWLEDGE_TABS, countLine, matchEntries, searchPlaceholder } from "./knowledgeTabs";

/** A read-only column to look up notes while working in a view. */
export function KnowledgePanel({ onClose }: { onClose: () => void }) {
  const { vault, noteFiles } = useVault();
  const [tabId, setTabId] = useState(KNOWLEDGE_TABS[0].id);
  const [query, setQuery] = useState("");
  const [openId, setOpenId] = useState<string | null>(null);
  const tab = KNOWLEDGE_TABS.find((t) => t.id === tabId)!;
  const entries = useMemo(() => tab.entries(vault, noteFiles), [tab, vault, noteFiles]);
  const shown = matchEntries(entries, query);
  const opened = openId ? entries.find((e) => e.id === openId) : undefined;

  return (
    <aside className="knowledge-panel" data-testid="knowledge-panel">
      <div className="knowledge-header">
        <span>Knowledge</span>
        <button type="button" className="knowledge-close" aria-label="Close" onClick={onClose}>
          <X size={14} />
        </button>
      </div>
      <div className="knowledge-tabs" role="tablist">
        {KNOWLEDGE_TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={t.id === tabId}
            className={`knowledge-tab${t.id === tabId ? " knowledge-tab--active" : ""}`}
            style={t.id === tabId ? { borderBottomColor: t.color } : undefined}
            onClick={() => {
              setTabId(t.id);
              setQuery("");
              setOpenId(null);
            }}
          >
            {t.label}
          </button>
        ))}
      </div>
      {opened ? (
        <div className="knowledge-detail">
          <button type="button" className="knowledge-back" onClick={() => setOpenId(null)}>
            ← Back
          </button>
          <h3>{opened.title}</h3>
          {opened.details
            .filter((d) => d.text.trim() !== "")
            .map((d) => (
              <div key={d.label} className="knowledge-field">
                <div className="caps-label-small">{d.label}</div>
                {d.link ? (
                  <ExternalLink url={d.text}>
                    {d.text}
                  </ExternalLink>
                ) : (
                  <div className="knowledge-field-text">{d.text}</div>
                )}
              </div>
            ))}
          {opened.tags.length > 0 && (
            <div className="knowledge-tags">
              {opened.tags.map((tag) => (
                <span key={tag} className="knowledge-tag">
                  {tag}
                </span>
              ))}
            </div>
          )}
        </div>
      ) : (
        <div className="knowledge-list">
          <input className="knowledge-search" placeholder={searchPlaceholder(tab)} value={query} onChange={(e) => setQuery(e.target.value)} />
          <div className="knowledge-count">{countLine(shown.length, query.trim() !== "")}</div>
          {shown.length === 0 ? (
            <div className="knowledge-empty">{query.trim() !== "" ? "No matches." : "Nothing here yet."}</div>
          ) : (
            shown.map((e) => (
              <button key={e.id} type="button" className="knowledge-entry" onClick={() => setOpenId(e.id)}>
                <span className="knowledge-entry-title">{e.title}</span>
                {e.searchText.trim() !== "" && <span className="knowledge-entry-text">{e.searchText}</span>}
              </button>
            ))
          )}
        </div>
      )}
    </aside>
  );
}

export default KnowledgePanel;

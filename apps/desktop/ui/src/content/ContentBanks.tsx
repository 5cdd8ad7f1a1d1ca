// "Content Banks": reusable hooks, frames and stories, each copied with one click.

import { Copy, Package } from "lucide-react";
import { useEffect, useState } from "react";
import { RichTextarea } from "../editor/RichTextarea";
import { randomId } from "../vault/io/ids";
import type { ContentBanks as Banks, FrameEntry, HookEntry, StoryEntry } from "../vault/state/contentTypes";
import { useVault } from "../vault/store/VaultProvider";
import { BANK_TABS, EMPTY_BANK_FORM, newBankItem, type BankForm, type BankTab } from "./banks";
import { SectionHeading } from "./SectionHeading";
import { useCopyFlash } from "./useCopyFlash";

export interface ContentBanksProps {
  /** Changes whenever the stored audience or promise changes: the add form then closes with its fields cleared. */
  formsReset: string;
}

const ADD_LABELS: Record<BankTab, string> = { hooks: "Add hook", frames: "Add frame", stories: "Add story" };

export function ContentBanks({ formsReset }: ContentBanksProps) {
  const { vault, saveContent } = useVault();
  const banks = vault.content.banks;
  const { copiedId, copyToClipboard } = useCopyFlash();
  const [tab, setTab] = useState<BankTab>("hooks");
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<BankForm>(EMPTY_BANK_FORM);
  const set = (patch: Partial<BankForm>) => setForm({ ...form, ...patch });

  const closeForm = () => {
    setFormOpen(false);
    setForm(EMPTY_BANK_FORM);
  };
  useEffect(closeForm, [formsReset]);

  const saveBanks = (next: Banks) => saveContent({ banks: next });
  const add = () => {
    const item = newBankItem(tab, form, randomId());
    if (!item) return;
    saveBanks({ ...banks, [tab]: [...banks[tab], item] });
    closeForm();
  };
  const remove = (id: string) => saveBanks({ ...banks, [tab]: (banks[tab] as { id: string }[]).filter((item) => item.id !== id) });

  return (
    <section className="content-section content-card" data-testid="content-banks">
      <SectionHeading icon={Package} text=" Content Banks">
        <button
          type="button"
          className="content-link-button"
          onClick={() => {
            setForm(EMPTY_BANK_FORM);
            setFormOpen(!formOpen);
          }}
        >
          {formOpen ? "Cancel" : "+ Add"}
        </button>
      </SectionHeading>
      <div className="content-tabs" role="tablist">
        {BANK_TABS.map((t) => (
          <button
            type="button"
            key={t}
            role="tab"
            aria-selected={tab === t}
            className={`content-tab${tab === t ? " content-tab--on" : ""}`}
            onClick={() => {
              setTab(t);
              closeForm();
            }}
          >
            {t}
          </button>
        ))}
      </div>
      {formOpen && (
        <div className="content-add-form velmora-slide-down" data-testid="bank-form">
          {tab === "frames" ? (
            <input
              className="content-input"
              data-field="text"
              autoFocus
              placeholder="The framing in one phrase"
              value={form.text}
              onChange={(e) => set({ text: e.target.value })}
            />
          ) : (
            <RichTextarea
              value={form.text}
              onValueChange={(text) => set({ text })}
              minRows={tab === "hooks" ? 2 : 3}
              placeholder={tab === "hooks" ? "The opening line…" : "The story in 3–5 sentences…"}
              autoFocus
            />
          )}
          <input
            className="content-input"
            data-field="from"
            placeholder={tab === "stories" ? "Illustrates: [insight or principle]" : "From: piece title"}
            value={form.from}
            onChange={(e) => set({ from: e.target.value })}
          />
          <input
            className="content-input"
            data-field="extra"
            placeholder={tab === "hooks" ? "Why it worked" : tab === "frames" ? "References (note ID or title)" : "Appeared in (comma-separated)"}
            value={form.extra}
            onChange={(e) => set({ extra: e.target.value })}
          />
          <div className="content-form-actions">
            <button type="button" className="content-primary" onClick={add}>
              {ADD_LABELS[tab]}
            </button>
          </div>
        </div>
      )}
      <ul className="content-bank-list">
        {(banks[tab] as (HookEntry | FrameEntry | StoryEntry)[]).map((item) => (
          <li key={item.id} className="content-bank-item" data-testid="bank-item">
            <div className="content-bank-body">
              <BankItemText tab={tab} item={item} />
            </div>
            <span className="content-bank-tools">
              <button
                type="button"
                className={`content-icon-button${copiedId === item.id ? " content-copied" : ""}`}
                title="Copy"
                aria-label="Copy"
                onClick={() => void copyToClipboard(item.id, item.text)}
              >
                <Copy size={12} aria-hidden />
              </button>
              <button type="button" className="content-icon-button" aria-label="Remove" onClick={() => remove(item.id)}>
                ×
              </button>
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function BankItemText({ tab, item }: { tab: BankTab; item: HookEntry | FrameEntry | StoryEntry }) {
  const line = (label: string, text: unknown) =>
    typeof text === "string" && text !== "" ? (
      <div className="content-meta">
        {label}
        {text}
      </div>
    ) : null;
  switch (tab) {
    case "hooks": {
      const hook = item as HookEntry;
      return (
        <>
          <div className="content-bank-text">"{hook.text}"</div>
          {line("From: ", hook.from)}
          {line("Why: ", hook.why)}
        </>
      );
    }
    case "frames": {
      const frame = item as FrameEntry;
      return (
        <>
          <div className="content-bank-text">{frame.text}</div>
          {line("From: ", frame.from)}
          {line("Ref: ", frame.references)}
        </>
      );
    }
    case "stories": {
      const story = item as StoryEntry;
      const appeared = Array.isArray(story.appearedIn) ? story.appearedIn : [];
      return (
        <>
          <div className="content-bank-text">{story.text}</div>
          {line("Illustrates: ", story.illustrates)}
          {appeared.length > 0 && line("In: ", appeared.join(" · "))}
        </>
      );
    }
  }
}

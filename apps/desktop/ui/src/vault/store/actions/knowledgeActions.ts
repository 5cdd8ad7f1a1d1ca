// Captures, insight notes and their links, connections with their candidate maps of content, ideas, big ideas,
// reference items, maps of content and sparks.

import { firstChars } from "../../io/paths";
import { deleteMocFile, writeMoc } from "../../formats/kinds/moc";
import { deleteFeed } from "../../formats/kinds/feed";
import { partialNote } from "../../formats/partialNotes";
import { writeInsight } from "../../formats/kinds/insight";
import { deleteSpark as deleteSparkFile, writeSpark } from "../../formats/kinds/spark";
import type { BigIdea, Connection, FeedItem, Idea, Insight, InsightLink, Moc, ReferenceItem, Spark } from "../../formats/types";
import { todayIso } from "../../state/dates";
import { writeMocCandidates, type MocCandidate } from "../../state/stateFiles";
import { deleteTolerant, type StoreKernel } from "../kernel";
import { recomputeMocCandidates } from "../mocCandidates";
import type { ActiveNote } from "../storeTypes";
import { persistItem, replaceById, upsert } from "./itemFiles";

/**
 * Whether the candidate file must be written again: other ids, another count, or other contributing notes under the
 * same id and count (a map confirmed after a reload takes its notes from the file).
 */
function candidatesChanged(before: readonly MocCandidate[], after: readonly MocCandidate[]): boolean {
  const ids = (list: readonly MocCandidate[]) => list.map((c) => c.id).sort().join("\n");
  if (ids(before) !== ids(after)) return true;
  return after.some((c) => {
    const old = before.find((b) => b.id === c.id);
    return old?.count !== c.count || JSON.stringify(old.notes) !== JSON.stringify(c.notes);
  });
}

export function createKnowledgeActions(k: StoreKernel) {
  const today = () => todayIso(k.now());
  const vault = () => k.state().vault;

  function persistCandidates() {
    void k.persist("moc-candidates", "Failed to write moc-candidates", () =>
      writeMocCandidates(k.io, k.vaultPath, vault().moc_candidates),
    );
  }

  function persistMoc(moc: Moc) {
    void k.persist(`moc:${moc.id}`, "Failed to write MOC", () => writeMoc(k.io, k.noteFiles(), moc), async () => {
      const current = vault().mocs.find((m) => m.id === moc.id);
      if (current) await writeMoc(k.io, k.noteFiles(), current);
    });
  }

  function persistSpark(spark: Spark) {
    void k.persist(`spark:${spark.id}`, "Failed to write spark", () => writeSpark(k.io, k.noteFiles(), spark), async () => {
      const current = vault().sparks.find((s) => s.id === spark.id);
      if (current) await writeSpark(k.io, k.noteFiles(), current);
    });
  }

  /** Puts a saved insight into the list (to the front when it was new) and makes it the active note. */
  function placeInsight(saved: Insight, wasNew: boolean) {
    k.updateVault((v) => ({
      ...v,
      insights: wasNew || !v.insights.some((i) => i.id === saved.id) ? [saved, ...v.insights.filter((i) => i.id !== saved.id)] : replaceById(v.insights, saved),
    }));
    k.set({ activeNote: saved as unknown as ActiveNote });
    void persistItem(k, "insight", saved, "Failed to write insight");
  }

  function replaceActive(item: { id: string }) {
    if (k.state().activeNote?.id === item.id) k.set({ activeNote: item as unknown as ActiveNote });
  }

  return {
    addFeedItem(item: FeedItem) {
      k.updateVault((v) => ({ ...v, feed: [item, ...v.feed] }));
      void persistItem(k, "feed", item, "Failed to write feed");
    },

    updateFeedItem(id: string, changes: Partial<FeedItem>) {
      const found = vault().feed.find((f) => f.id === id);
      if (!found) return;
      const merged = { ...found, ...changes };
      k.updateVault((v) => ({ ...v, feed: v.feed.map((f) => (f.id === id ? { ...f, ...changes } : f)) }));
      void persistItem(k, "feed", merged, "Failed to write feed");
    },

    /** Turns a capture into a new raw insight; the capture leaves the feed once the insight is written. */
    prepareFeedInsight(capture: FeedItem): Insight {
      const date = today();
      const insight: Insight = {
        id: k.newId(),
        title: firstChars(capture.text ?? "", 60),
        status: "raw",
        links: [],
        created: date,
        updated: date,
        preview: capture.reaction ? `${capture.text}\n\n→ ${capture.reaction}` : capture.text,
        possibleUse: "",
        type: "insight",
        tags: ["#raw"],
        isNew: true,
      };
      const day = k.currentDay();
      const kpi = day.kpi ?? { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 };
      const counted = { ...day, kpi: { ...kpi, insights: (kpi.insights ?? 0) + 1, notesProcessed: (kpi.notesProcessed ?? 0) + 1 } };
      // A capture read only in part stays in the feed: its file holds more than the insight could take.
      const keepCapture = partialNote(capture) !== null;
      k.updateVault((v) => ({ ...v, insights: [insight, ...v.insights], feed: keepCapture ? v.feed : v.feed.filter((f) => f.id !== capture.id) }));
      const write = (value: Insight) => writeInsight(k.io, k.noteFiles(), value);
      if (keepCapture) {
        void persistItem(k, "insight", insight, "Failed to write insight");
        k.saveDay(counted, "Failed to write today");
        return insight;
      }
      // Its own key, so a later save of the insight does not drop the capture's deletion from the retry.
      void k
        .persist(`feed-insight:${capture.id}`, "Failed to write insight", () => write(insight), async () => {
          const current = vault().insights.find((i) => i.id === insight.id);
          if (!current) return;
          await write(current);
          await deleteTolerant(() => deleteFeed(k.io, k.noteFiles(), capture.id));
        })
        .then((written) => {
          if (written) void k.persist(`delete:feed:${capture.id}`, "Failed to delete feed", () => deleteFeed(k.io, k.noteFiles(), capture.id));
        });
      k.saveDay(counted, "Failed to write today");
      return insight;
    },

    saveActiveNote(changes: Partial<Insight>) {
      const active = k.state().activeNote as unknown as Insight | null;
      if (!active || active.type !== "insight") return;
      const saved: Insight = { ...active, ...changes, status: changes.status ?? active.status, updated: today(), isNew: false };
      placeInsight(saved, active.isNew === true);
      k.set({ noteGateResult: null });
    },

    handleLinkSave({ to, reason, direction }: { to: { id: string }; reason: string; direction: InsightLink["direction"] }) {
      const active = k.state().activeNote as unknown as Insight | null;
      if (!active || !Array.isArray(active.links)) return;
      const saved: Insight = {
        ...active,
        links: [...active.links, { id: to.id, reason, direction }],
        status: active.status === "raw" ? "linked" : active.status,
        updated: today(),
      };
      placeInsight(saved, active.isNew === true);
    },

    markInsightUsed(id: string) {
      const found = vault().insights.find((i) => i.id === id);
      if (!found || found.status === "used") return;
      const saved = { ...found, status: "used", updated: today() };
      k.updateVault((v) => ({ ...v, insights: replaceById(v.insights, saved) }));
      void persistItem(k, "insight", saved, "Failed to mark insight used");
    },

    saveConnectionNote(connection: Connection) {
      const saved = { ...connection, isNew: false };
      void persistItem(k, "connection", saved, "Failed to write connection");
      const connections = upsert(vault().connections, saved);
      const before = vault().moc_candidates;
      const candidates = recomputeMocCandidates(connections, vault().mocs, before, k.newId);
      k.updateVault((v) => ({ ...v, connections, moc_candidates: candidates }));
      if (candidatesChanged(before, candidates)) persistCandidates();
      replaceActive(saved);
    },

    confirmMoc(candidateId: string) {
      const candidate = vault().moc_candidates.find((c) => c.id === candidateId);
      if (!candidate) return;
      const moc: Moc = {
        id: k.newId(),
        theme: candidate.theme,
        tag: candidate.theme.toLowerCase().replace(/\s+/g, "-"),
        contributingNotes: candidate.notes,
        confirmedAt: today(),
        status: "active",
        purpose: `Emerging pattern around "${candidate.theme}" from ${candidate.count} Connection Notes.`,
      };
      k.updateVault((v) => ({ ...v, mocs: [...v.mocs, moc], moc_candidates: v.moc_candidates.filter((c) => c.id !== candidateId) }));
      persistMoc(moc);
      persistCandidates();
    },

    dismissMocCandidate(candidateId: string) {
      k.updateVault((v) => ({ ...v, moc_candidates: v.moc_candidates.filter((c) => c.id !== candidateId) }));
      persistCandidates();
    },

    archiveMoc(id: string) {
      const found = vault().mocs.find((m) => m.id === id);
      if (!found) return;
      const moc = { ...found, status: "archived" };
      k.updateVault((v) => ({ ...v, mocs: replaceById(v.mocs, moc) }));
      persistMoc(moc);
    },

    updateMoc(moc: Moc) {
      k.updateVault((v) => ({ ...v, mocs: replaceById(v.mocs, moc) }));
      persistMoc(moc);
    },

    deleteMoc(id: string) {
      if (!vault().mocs.some((m) => m.id === id)) return;
      k.updateVault((v) => ({ ...v, mocs: v.mocs.filter((m) => m.id !== id) }));
      void k.persist(`delete:moc:${id}`, "Failed to delete MOC", () => deleteMocFile(k.io, k.noteFiles(), id));
    },

    saveSpark(spark: Spark) {
      k.updateVault((v) => ({ ...v, sparks: upsert(v.sparks, spark) }));
      persistSpark(spark);
    },

    deleteSpark(id: string) {
      k.updateVault((v) => ({ ...v, sparks: v.sparks.filter((s) => s.id !== id) }));
      void k.persist(`delete:spark:${id}`, "Failed to delete spark", () => deleteSparkFile(k.io, k.noteFiles(), id));
    },

    saveIdeaNote(idea: Idea) {
      k.updateVault((v) => ({ ...v, ideas: upsert(v.ideas, idea) }));
      void persistItem(k, "idea", idea, "Failed to write idea");
      replaceActive(idea);
    },

    saveBigIdeaNote(bigIdea: BigIdea) {
      k.updateVault((v) => ({ ...v, bigIdeas: upsert(v.bigIdeas, bigIdea) }));
      void persistItem(k, "bigIdea", bigIdea, "Failed to write bigIdea");
      replaceActive(bigIdea);
    },

    saveReferenceItem(item: ReferenceItem) {
      k.updateVault((v) => ({ ...v, reference: upsert(v.reference, item) }));
      void persistItem(k, "reference", item, "Failed to write reference");
    },
  };
}

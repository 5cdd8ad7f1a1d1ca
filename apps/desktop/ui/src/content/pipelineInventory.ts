// The idea pipeline's three stocks measured against their targets.

import type { Health } from "../theme/healthColours";
import type { Vault } from "../vault/state/vaultModel";
import { cappedPercent } from "./bars";

export type Band = Health;

export interface InventoryCard {
  label: string;
  target: number;
  /** The count from which the card is green, and from which it is amber. */
  greenAt: number;
  amberAt: number;
  /** Where a click on the card goes. */
  view: string;
  count(vault: Vault): number;
}

export const PIPELINE_INVENTORY: readonly InventoryCard[] = [
  { label: "Sparks", target: 30, greenAt: 25, amberAt: 15, view: "feed", count: (v) => v.sparks.length },
  {
    label: "Seeds",
    target: 15,
    greenAt: 10,
    amberAt: 5,
    view: "ideas",
    count: (v) => v.ideas.filter((idea) => idea.pipelineStage === "idea_seed").length,
  },
  {
    label: "Theses",
    target: 5,
    greenAt: 3,
    amberAt: 1,
    view: "ideas",
    count: (v) => v.bigIdeas.filter((big) => big.status === "active").length,
  },
];

export function bandOf(card: InventoryCard, count: number): Band {
  if (count >= card.greenAt) return "green";
  if (count >= card.amberAt) return "amber";
  return "red";
}

export interface InventoryReading {
  card: InventoryCard;
  count: number;
  band: Band;
  /** The bar's width in per cent. */
  width: number;
}

export function readInventory(vault: Vault): InventoryReading[] {
  return PIPELINE_INVENTORY.map((card) => {
    const count = card.count(vault);
    return { card, count, band: bandOf(card, count), width: cappedPercent(count, card.target) };
  });
}

// "Idea Pipeline Inventory": sparks, seeds and theses against their targets.

import { useVault } from "../vault/store/VaultProvider";
import { HEALTH_COLOURS } from "../theme/healthColours";
import { readInventory } from "./pipelineInventory";
import { SectionHeading } from "./SectionHeading";

export function PipelineInventory() {
  const { vault, navigate } = useVault();
  return (
    <section className="content-section" data-testid="pipeline-inventory">
      <SectionHeading text="Idea Pipeline Inventory" />
      <div className="content-inventory">
        {readInventory(vault).map(({ card, count, band, width }) => (
          <button
            type="button"
            key={card.label}
            className="content-card content-inventory-card"
            data-band={band}
            onClick={() => navigate(card.view)}
          >
            <div className="content-inventory-top">
              <span className="content-inventory-label">{card.label}</span>
              <span className={`content-band content-band--${band}`}>{band.toUpperCase()}</span>
            </div>
            <div className="content-inventory-count">
              <span style={{ color: HEALTH_COLOURS[band] }}>{count}</span>
              <span className="content-inventory-target"> / {card.target}</span>
            </div>
            <div className="content-bar content-bar--thin">
              <div className="content-bar-fill" style={{ width: `${width}%`, background: HEALTH_COLOURS[band] }} />
            </div>
          </button>
        ))}
      </div>
    </section>
  );
}

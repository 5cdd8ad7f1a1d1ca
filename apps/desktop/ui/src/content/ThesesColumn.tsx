// "Big Idea Theses": every big idea, opened in the idea editor on a click.

import { Gem } from "lucide-react";
import { useVault } from "../vault/store/VaultProvider";
import { SectionHeading } from "./SectionHeading";

export function ThesesColumn() {
  const { vault, navigate } = useVault();
  const theses = vault.bigIdeas;
  return (
    <section className="content-column" data-testid="theses">
      <SectionHeading icon={Gem} text={` Big Idea Theses (${theses.length}/5)`} />
      {theses.length === 0 && <p className="content-empty">No theses yet.</p>}
      {theses.map((big) => (
        <button type="button" key={big.id} className="content-card content-pipeline-card" onClick={() => navigate("idea-editor", big)}>
          <span className="content-card-title">{big.title}</span>
          <span className="content-meta">{(big.sourceConnections ?? []).length} connections</span>
        </button>
      ))}
    </section>
  );
}

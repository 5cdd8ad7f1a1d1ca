// "Linked Assets": the active maps of content, the active projects and the content area.

import { FolderOpen, Layers, Link2, Share2 } from "lucide-react";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { SectionHeading } from "./SectionHeading";

export function LinkedAssets() {
  const { vault, navigate } = useVault();
  const mocs = vault.mocs.filter((m) => m.status === "active");
  const projects = vault.projects.filter((p) => p.status === "active");
  const area = vault.areas.find((a) => typeof a.name === "string" && a.name.toLowerCase().includes("content"));
  const none = mocs.length === 0 && projects.length === 0 && !area;
  return (
    <section className="content-section" data-testid="linked-assets">
      <SectionHeading icon={Link2} text=" Linked Assets" />
      {none ? (
        <p className="content-empty">No linked assets — confirm MOCs, add active projects, or create a Content area.</p>
      ) : (
        <div className="content-assets">
          {mocs.map((m) => (
            <button type="button" key={m.id} className="content-asset" onClick={() => navigate("mocs")}>
              <Share2 size={12} aria-hidden /> {m.theme} <span className="content-asset-kind">MOC</span>
            </button>
          ))}
          {projects.map((p) => (
            <button type="button" key={p.id} className="content-asset" onClick={() => navigate("project", p as ActiveNote)}>
              <FolderOpen size={12} aria-hidden /> {p.title} <span className="content-asset-kind">Project</span>
            </button>
          ))}
          {area && (
            <button type="button" className="content-asset" onClick={() => navigate("area", area as ActiveNote)}>
              <Layers size={12} aria-hidden /> {area.name} <span className="content-asset-kind">Area</span>
            </button>
          )}
        </div>
      )}
    </section>
  );
}

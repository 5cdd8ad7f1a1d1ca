// What the shell hands every view. Each view takes the parts its screen needs.

import type { Theme } from "../theme/theme";
import type { Profile } from "../profile/profile";
import type { ActiveNote } from "../vault/store/storeTypes";
import type { KeptPlace } from "./keptPlace";

export interface ShellViewProps {
  view: string;
  vaultPath: string;
  /** Where the user was inside this view, kept while the vault is open. */
  place: KeptPlace;
  /** editor: open the link modal. */
  onLinkAdd: () => void;
  /** project: open the sprint review. */
  onSprintReview: () => void;
  /** new-project, weekly-review: completion; weekly-review, new-project: close. */
  onComplete: (fields?: unknown) => void;
  onClose: () => void;
  /** graph and mocs: open a node or note. */
  onOpenNote: (node: { id: string; type?: string } & Record<string, unknown>) => void;
  onOpenInsight: (insight: ActiveNote) => void;
  /** settings */
  theme: Theme;
  onThemeChange: (theme: Theme) => void;
  onDisconnect: () => void;
  profile: Profile;
  onSaveProfile: (profile: Profile) => void;
}

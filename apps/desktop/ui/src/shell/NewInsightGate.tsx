import type { GateResult } from "../vault/store/storeTypes";
import { ModalPlaceholder } from "./ModalPlaceholder";

export interface NewInsightGateProps {
  confirmLabel: string;
  onComplete: (result: GateResult) => void;
  onClose: () => void;
}

/** The three-gate filter in front of a new insight. Until its screen is in the program it can only be closed. */
export function NewInsightGate({ onClose }: NewInsightGateProps) {
  return <ModalPlaceholder title="Three-gate filter" onClose={onClose} />;
}

export default NewInsightGate;

import { ThreeGateFilter } from "../feed/ThreeGateFilter";
import type { GateResult } from "../vault/store/storeTypes";

export interface NewInsightGateProps {
  confirmLabel: string;
  onComplete: (result: GateResult) => void;
  onClose: () => void;
}

/** The three-gate filter that stands in front of a blank new insight. */
export function NewInsightGate({ confirmLabel, onComplete, onClose }: NewInsightGateProps) {
  return <ThreeGateFilter confirmLabel={confirmLabel} onComplete={onComplete} onClose={onClose} />;
}

export default NewInsightGate;

// The Sync section's state. The Settings view owns it for as long as it is open, so an open pairing offer keeps
// counting down while the user looks at another section; closing the view cancels the offer and drops every secret.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../bridge/channel";
import {
  EMPTY_SYNC_CONFIG_FORM,
  type GcResult,
  type ResetResult,
  type SyncConfigForm,
  cancelPairing,
  forgetKeychainKey,
  gcBlobs,
  generatePairingPayload,
  onPairingOfferStatus,
  resetSyncCloud,
  unlockSync,
} from "../bridge/hostBridge";
import type { SyncOutcome } from "../shell/useSyncOutcome";
import { readSyncConfigForm } from "./syncConfigFile";

/** Seconds a pairing offer stays open. */
export const OFFER_SECONDS = 600;

export interface PairingOfferView {
  qrData: string;
  token: string;
  address: string;
}

/** What became of the last offer once it is no longer shown: its code is spent and must not pass for a live one. */
export type PairingOfferEnd = "received" | "closed" | "expired";

export const OFFER_END_TEXTS: Readonly<Record<PairingOfferEnd, string>> = {
  received: "Pairing code received — the other device now has this vault's sync settings.",
  closed: "That pairing code can no longer be used. Show a new one to pair another device.",
  expired: "That pairing code expired. Show a new one to pair another device.",
};

export interface SyncSectionInputs {
  vaultPath: string;
  syncUnlocked: boolean;
  onSyncUnlock(options?: { freshKey?: boolean }): void;
  onSyncLock(): void;
  /** How background sync last went (the status shows it). */
  syncOutcome?: SyncOutcome;
  /** A clean-up or a cloud reset succeeded: sync works again. */
  onSyncRecovered?(): void;
}

const ignore = () => undefined;

export function useSyncSection({
  vaultPath,
  syncUnlocked,
  onSyncUnlock,
  onSyncLock,
  syncOutcome = { status: "none" },
  onSyncRecovered,
}: SyncSectionInputs) {
  const [config, setConfig] = useState<SyncConfigForm>(EMPTY_SYNC_CONFIG_FORM);
  const [reconfiguring, setReconfiguring] = useState(false);
  const [unlocked, setUnlocked] = useState(syncUnlocked);
  const [passphrase, setPassphrase] = useState("");
  const [remember, setRemember] = useState(false);
  const [unlocking, setUnlocking] = useState(false);
  const [unlockError, setUnlockError] = useState<string | null>(null);
  const [cleaning, setCleaning] = useState(false);
  const [cleanupResult, setCleanupResult] = useState<GcResult | null>(null);
  const [cleanupError, setCleanupError] = useState<string | null>(null);
  const [resetConfirm, setResetConfirm] = useState("");
  const [resetting, setResetting] = useState(false);
  const [resetResult, setResetResult] = useState<ResetResult | null>(null);
  const [resetError, setResetError] = useState<string | null>(null);
  const [offer, setOffer] = useState<PairingOfferView | null>(null);
  const [secondsLeft, setSecondsLeft] = useState(OFFER_SECONDS);
  const [pairingError, setPairingError] = useState<string | null>(null);
  const [offerEnd, setOfferEnd] = useState<PairingOfferEnd | null>(null);

  const latest = useRef({ onSyncUnlock, onSyncLock, onSyncRecovered });
  latest.current = { onSyncUnlock, onSyncLock, onSyncRecovered };

  const reloadConfig = useCallback(async () => {
    const read = await readSyncConfigForm(vaultPath);
    if (read) setConfig(read);
  }, [vaultPath]);

  useEffect(() => {
    void reloadConfig();
  }, [reloadConfig]);

  useEffect(() => setUnlocked(syncUnlocked), [syncUnlocked]);

  // Closing the view cancels whatever offer the host may hold, open here or not.
  useEffect(() => () => void cancelPairing().catch(ignore), []);

  const closeOffer = useCallback(async () => {
    // The code, address and QR text go at once; the host's offer is cancelled after.
    setOffer(null);
    await cancelPairing().catch(ignore);
  }, []);

  const showOffer = useCallback(async () => {
    setPairingError(null);
    setOfferEnd(null);
    try {
      const made = await generatePairingPayload(vaultPath);
      setOffer({ qrData: made.qr_data, token: made.token, address: `${made.ip}:${made.port}` });
      setSecondsLeft(OFFER_SECONDS);
    } catch (e) {
      setPairingError(errorText(e));
    }
  }, [vaultPath]);

  const regenerate = useCallback(async () => {
    await closeOffer();
    await showOffer();
  }, [closeOffer, showOffer]);

  // The host tells when the open offer's code is spent: the code goes from the screen, the offer is closed, and
  // the section says what became of it.
  const shownToken = useRef<string | null>(null);
  shownToken.current = offer?.token ?? null;
  useEffect(() => {
    let stop = () => {};
    try {
      stop = onPairingOfferStatus((event) => {
        if (!event || event.token !== shownToken.current) return;
        setOfferEnd(event.status === "received" ? "received" : "closed");
        void closeOffer();
      });
    } catch (e) {
      console.warn("pairing-offer-status is not available:", e);
    }
    return stop;
  }, [closeOffer]);

  // The countdown: one tick a second while an offer is open; at the end the offer closes. A new offer restarts it.
  const offerOpen = offer !== null;
  const left = useRef(secondsLeft);
  left.current = secondsLeft;
  useEffect(() => {
    if (!offerOpen) return undefined;
    const timer = setInterval(() => {
      if (left.current <= 1) {
        clearInterval(timer);
        left.current = 0;
        setSecondsLeft(0);
        setOfferEnd("expired");
        void closeOffer();
        return;
      }
      left.current -= 1;
      setSecondsLeft(left.current);
    }, 1_000);
    return () => clearInterval(timer);
  }, [offerOpen, offer, closeOffer]);

  const unlock = useCallback(async () => {
    setUnlocking(true);
    setUnlockError(null);
    try {
      await unlockSync(vaultPath, passphrase, remember);
      setRemember(false);
      setUnlocked(true);
      latest.current.onSyncUnlock();
      setPassphrase("");
    } catch (e) {
      setUnlockError(errorText(e));
    } finally {
      setUnlocking(false);
    }
  }, [vaultPath, passphrase, remember]);

  const forget = useCallback(async () => {
    try {
      await forgetKeychainKey(vaultPath);
      setUnlocked(false);
      latest.current.onSyncLock();
    } catch (e) {
      setUnlockError(errorText(e));
    }
  }, [vaultPath]);

  const cleanUp = useCallback(async () => {
    setCleaning(true);
    setCleanupResult(null);
    setCleanupError(null);
    try {
      setCleanupResult(await gcBlobs(vaultPath));
      latest.current.onSyncRecovered?.();
    } catch (e) {
      setCleanupError(errorText(e));
    } finally {
      setCleaning(false);
    }
  }, [vaultPath]);

  const resetCloud = useCallback(async () => {
    setResetting(true);
    setResetResult(null);
    setResetError(null);
    try {
      setResetResult(await resetSyncCloud(vaultPath));
      setResetConfirm("");
      latest.current.onSyncRecovered?.();
    } catch (e) {
      setResetError(errorText(e));
    } finally {
      setResetting(false);
    }
  }, [vaultPath]);

  /** A wizard finished: the settings are new, sync is unlocked (with a key made here for a new bucket). */
  const completeSetup = useCallback(
    async (how: { freshKey: boolean }) => {
      await reloadConfig();
      setReconfiguring(false);
      setUnlocked(true);
      latest.current.onSyncUnlock({ freshKey: how.freshKey });
    },
    [reloadConfig],
  );

  return {
    config,
    syncOutcome,
    reconfiguring,
    setReconfiguring,
    unlocked,
    passphrase,
    setPassphrase: (text: string) => {
      setPassphrase(text);
      setUnlockError(null);
    },
    remember,
    setRemember,
    unlocking,
    unlockError,
    unlock,
    forget,
    cleaning,
    cleanupResult,
    cleanupError,
    cleanUp,
    resetConfirm,
    setResetConfirm: (text: string) => {
      setResetConfirm(text);
      setResetError(null);
    },
    resetting,
    resetResult,
    resetError,
    resetCloud,
    offer,
    offerEnd,
    secondsLeft,
    pairingError,
    showOffer,
    closeOffer,
    regenerate,
    completeSetup,
  };
}

export type SyncSectionState = ReturnType<typeof useSyncSection>;

// The Sync section's state. The Settings view owns it for as long as it is open, so an open pairing offer keeps
// counting down while the user looks at another section; closing the view cancels the offer and drops every secret.
// Whether sync is unlocked, and how the last pass went, are the sync store's.

import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../bridge/channel";
import {
  EMPTY_SYNC_CONFIG_FORM,
  type GcResult,
  type ResetResult,
  type SyncConfigForm,
  cancelPairing,
  generatePairingPayload,
  onPairingOfferStatus,
} from "../bridge/hostBridge";
import { readSyncConfigForm } from "../sync/syncConfigFile";
import { useSync } from "../sync/SyncProvider";
import { lastFailure, lastFailureHelp, lastPassHeldPaths } from "../sync/syncStore";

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

const ignore = () => undefined;

export function useSyncSection(vaultPath: string) {
  const sync = useSync();
  const [config, setConfig] = useState<SyncConfigForm>(EMPTY_SYNC_CONFIG_FORM);
  const [reconfiguring, setReconfiguring] = useState(false);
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

  const reloadConfig = useCallback(async () => {
    const read = await readSyncConfigForm(vaultPath);
    if (read) setConfig(read);
  }, [vaultPath]);

  useEffect(() => {
    void reloadConfig();
  }, [reloadConfig]);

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
      await sync.unlock(passphrase, remember);
      setRemember(false);
      setPassphrase("");
    } catch (e) {
      setUnlockError(errorText(e));
    } finally {
      setUnlocking(false);
    }
  }, [sync.unlock, passphrase, remember]);

  const forget = useCallback(async () => {
    try {
      await sync.lock();
    } catch (e) {
      setUnlockError(errorText(e));
    }
  }, [sync.lock]);

  const cleanUp = useCallback(async () => {
    setCleaning(true);
    setCleanupResult(null);
    setCleanupError(null);
    try {
      setCleanupResult(await sync.cleanUp());
    } catch (e) {
      setCleanupError(errorText(e));
    } finally {
      setCleaning(false);
    }
  }, [sync.cleanUp]);

  const resetCloud = useCallback(async () => {
    setResetting(true);
    setResetResult(null);
    setResetError(null);
    try {
      setResetResult(await sync.resetCloud());
      setResetConfirm("");
    } catch (e) {
      setResetError(errorText(e));
    } finally {
      setResetting(false);
    }
  }, [sync.resetCloud]);

  /** A wizard finished: the settings are new and the wizard unlocked sync through the store. */
  const completeSetup = useCallback(async () => {
    await reloadConfig();
    setReconfiguring(false);
  }, [reloadConfig]);

  return {
    config,
    /** The last pass's error text while passes fail. */
    lastFailure: lastFailure(sync),
    /** What the indicator says of it (the same message and instruction), while passes fail. */
    lastFailureHelp: lastFailureHelp(sync),
    /** What the last pass left is the paths it held (it completed), not a failure. */
    lastPassHeldPaths: lastPassHeldPaths(sync),
    reconfiguring,
    setReconfiguring,
    unlocked: sync.unlocked,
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

// The one channel to the host. The host injects `window.__VELMORA__` into every page before its scripts run: the
// window's label, `invoke` for host and platform commands, and `listen` for events. Everything in this folder goes
// through `invokeCommand` and `listenEvent`, so the rest of the interface never touches the global.

import type { HostCommand, HostCommandMap, HostEventMap } from "./hostCommands";
import type { PlatformCommand, PlatformCommandMap } from "./platformCommands";
import { boundedText } from "./boundedText";

/** What one listener receives: the event's name and its payload (null when it was sent without one). */
export interface ChannelEvent {
  event: string;
  payload: unknown;
}

export interface VelmoraChannel {
  label: string;
  invoke(command: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (message: ChannelEvent) => void): () => void;
}

export type CommandMap = HostCommandMap & PlatformCommandMap;
export type Command = HostCommand | PlatformCommand;
export type ArgsOf<C extends Command> = CommandMap[C]["args"];
export type ResultOf<C extends Command> = CommandMap[C]["result"];

function channel(): VelmoraChannel {
  const ch = (window as unknown as { __VELMORA__?: Partial<VelmoraChannel> }).__VELMORA__;
  if (!ch || typeof ch.invoke !== "function" || typeof ch.listen !== "function") {
    throw "The host bridge is not available in this window";
  }
  return ch as VelmoraChannel;
}

/**
 * The instant (ms since 1970 UTC) the interface's clock starts from, when the host pinned it for an automated test;
 * null otherwise, and outside the host.
 */
export function pinnedClockStart(): number | null {
  try {
    const ch = (window as unknown as { __VELMORA__?: { pinnedClock?: unknown } }).__VELMORA__;
    const start = ch?.pinnedClock;
    return typeof start === "number" && Number.isFinite(start) ? start : null;
  } catch {
    return null;
  }
}

/**
 * The text of a failed call as the host sent it (an Error's message, or the rejected text itself), cut to a length a
 * page can show (the host's own error texts are shorter, so they pass unchanged).
 */
export function errorText(e: unknown): string {
  return boundedText(typeof e === "string" ? e : e instanceof Error ? e.message : String(e));
}

/**
 * Calls one host or platform command. Resolves with its result; a failed call rejects with the host's message text
 * (a plain string, unchanged), so callers can show it as it is.
 */
export async function invokeCommand<C extends Command>(
  command: C,
  ...args: ArgsOf<C> extends undefined ? [] : [ArgsOf<C>]
): Promise<ResultOf<C>> {
  try {
    const ch = channel();
    const result = args.length === 0 ? await ch.invoke(command) : await ch.invoke(command, args[0]);
    return result as ResultOf<C>;
  } catch (e) {
    throw errorText(e);
  }
}

/** Listens to one event until the returned function is called. Throws outside the host. */
export function listenEvent<E extends keyof HostEventMap>(
  event: E,
  handler: (payload: HostEventMap[E]) => void,
): () => void {
  return channel().listen(event, (message) => handler(message.payload as HostEventMap[E]));
}

// Where the user was inside a view, kept while the vault stays open: a view that keeps its own place (a list with
// its own scroll box and a selection) finds it again when the user comes back, as the shell's view area does.

import { useEffect, useState, type Dispatch, type SetStateAction } from "react";

/** What one view keeps of its place, by names of its own choosing. */
export interface KeptPlace {
  get<T>(key: string): T | undefined;
  set(key: string, value: unknown): void;
}

/** One kept place per view id, made on first use. */
export class KeptPlaces {
  private readonly places = new Map<string, KeptPlace>();

  of(view: string): KeptPlace {
    let place = this.places.get(view);
    if (!place) {
      const values = new Map<string, unknown>();
      place = { get: <T>(key: string) => values.get(key) as T | undefined, set: (key, value) => void values.set(key, value) };
      this.places.set(view, place);
    }
    return place;
  }
}

/**
 * A view's state that is kept in `place` under `key` as it changes: `initial` gets what was kept (undefined the
 * first time, or without a place) and answers the value to start from.
 */
export function useKeptState<T>(place: KeptPlace | undefined, key: string, initial: (kept: T | undefined) => T): [T, Dispatch<SetStateAction<T>>] {
  const [value, setValue] = useState<T>(() => initial(place?.get<T>(key)));
  useEffect(() => place?.set(key, value), [place, key, value]);
  return [value, setValue];
}

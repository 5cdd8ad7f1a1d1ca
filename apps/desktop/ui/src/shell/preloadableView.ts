// A screen whose code is its own piece, fetched when it is first shown, or earlier when asked to (`preload`): the
// vault's start view is fetched while the notes load, so it is drawn as soon as they are, never after a placeholder.

import { type ComponentType, createElement, lazy, useState } from "react";

export interface PreloadableView<P extends object> {
  /** Draws the screen: at once when its code is here, else through Suspense while the code arrives. */
  readonly Component: ComponentType<P>;
  /** Fetches the code (once, whoever asks first); settles when it is here or could not be fetched. */
  preload(): Promise<void>;
}

export function preloadableView<P extends object>(load: () => Promise<{ default: ComponentType<P> }>): PreloadableView<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<{ default: ComponentType<P> }> | null = null;
  const fetchCode = () => {
    loading ??= load().then((module) => {
      loaded = module.default;
      return module;
    });
    return loading;
  };
  const Suspending = lazy(fetchCode);
  function Component(props: P) {
    // Chosen once per mount: a screen drawn through Suspense stays that element when its code arrives, so its
    // state is not dropped by a change of element type on a later redraw.
    const [direct] = useState(() => loaded);
    return createElement(direct ?? Suspending, props);
  }
  return {
    Component,
    preload: () =>
      fetchCode().then(
        () => undefined,
        () => undefined,
      ),
  };
}

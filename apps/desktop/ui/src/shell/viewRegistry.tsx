// Maps a view id to its screen. Each screen is its own code piece, fetched the first time it is shown. Views whose
// screens are not built yet show a placeholder under their own id.

import { type ComponentType, type LazyExoticComponent, lazy } from "react";
import type { ShellViewProps } from "./shellViewProps";
import { VIEW_IDS, type ViewId } from "./views";

type ViewComponent = LazyExoticComponent<ComponentType<ShellViewProps>>;

const placeholder = (): ViewComponent =>
  lazy(async () => {
    const { ViewPlaceholder } = await import("./ViewPlaceholder");
    return { default: (props: ShellViewProps) => <ViewPlaceholder view={props.view} /> };
  });

export const VIEW_COMPONENTS: Readonly<Record<ViewId, ViewComponent>> = Object.fromEntries(
  VIEW_IDS.map((id) => [id, placeholder()]),
) as Record<ViewId, ViewComponent>;

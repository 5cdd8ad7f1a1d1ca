// The vault's note formats.

export * from "./frontmatter";
export * from "./sections";
export * from "./types";
export * from "./filenames";
export * from "./noteDirs";
export * from "./itemIdentity";
export * from "./unreadableFiles";
export * from "./kinds/noteFolder";
export * from "./kinds/insight";
export * from "./kinds/connection";
export * from "./kinds/idea";
export * from "./kinds/bigIdea";
export * from "./kinds/reference";
export * from "./kinds/project";
export * from "./kinds/area";
export * from "./kinds/moc";
export * from "./kinds/feed";
export * from "./kinds/spark";
export * from "./kinds/archive";

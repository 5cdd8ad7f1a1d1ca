// Sparks: the front matter is the whole spark; the body is empty.

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import { readFrontmatter } from "../frontmatter";
import { noteFileText } from "../noteFileText";
import { checkSafeId } from "../fields";
import type { Spark } from "../types";
import { deleteNote, writeNote } from "./noteFolder";

export function parseSpark(text: string): Spark {
  const { data } = readFrontmatter(text);
  checkSafeId(data.id);
  return data as Spark;
}

const SPARK_FORMAT = { frontmatter: (spark: Spark) => spark, body: () => "" };

export const formatSpark = (spark: Spark): string => noteFileText(spark, SPARK_FORMAT);

export const writeSpark = (io: VaultFiles, files: NoteFiles, spark: Spark) =>
  writeNote(io, files, "spark", spark.id, formatSpark(spark));

export const deleteSpark = (io: VaultFiles, files: NoteFiles, id: string) => deleteNote(io, files, "spark", id);

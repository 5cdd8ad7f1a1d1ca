// A worker that parses batches of note texts off the page's thread (see `NoteParseWorkers`).

import { parseBatch, type ParseAnswer, type ParseRequest } from "./parseBatch";

const scope = self as unknown as { onmessage: ((event: MessageEvent<ParseRequest>) => void) | null; postMessage(answer: ParseAnswer): void };
scope.onmessage = (event) => scope.postMessage(parseBatch(event.data));

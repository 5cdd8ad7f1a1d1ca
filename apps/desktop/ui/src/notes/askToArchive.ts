// The native OK/Cancel box in front of archiving a note; a box that cannot be shown counts as Cancel.

import { confirmBox } from "../bridge/windowBridge";

export async function askToArchive(message: string): Promise<boolean> {
  try {
    return await confirmBox(message, "Archive", "warning");
  } catch {
    return false;
  }
}

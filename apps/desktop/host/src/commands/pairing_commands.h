#pragma once
// Bodies of the device-pairing commands: opening a pairing offer on a set-up device, closing it, and joining the
// vault's sync from another device with the offer's address, port and code.

#include <cstdint>
#include <string>

#include "commands/command_table.h"

namespace velmora {

// Task command. Opens a pairing offer for the vault: the payload (the master key, the bucket settings, the vault's
// name and note count, an expiry 600 seconds ahead) behind a six-character code, served once by a one-route
// server on this machine's LAN address and a free port, which runs until the offer is cancelled or replaced.
// Stops the previous offer's server first. Answers the PairingOffer {"qr_data","token","ip","port"}, or
// "Unlock sync first before pairing." (checked first), "Configure sync before pairing." (settings missing,
// unreadable or not UTF-8), the settings reader's text, or the system's text when the server cannot be opened
// (an earlier offer is then stopped too). Nothing of the offer is kept but its code and its server's stop.
// Once a request has used the offer up, the code is cleared from PairingState and the event
// `pairing-offer-status` {"status":"received"|"closed","token":<code>} tells the interface: "received" when the
// payload was handed out, "closed" when the offer was refused for good (expired, or used up by wrong codes).
CommandResult generate_pairing_payload(const CommandContext& context, const std::string& vault_path);

// Clears the open offer's code and stops its server when one runs. Always answers null.
CommandResult cancel_pairing(const CommandContext& context);

// Task command. Fetches the offer of the device at `ip`:`port` with the code `token`, checks its key, wraps the
// key under `passphrase`, then (background sync stopped, under the sync lock) writes the key file, removes the
// sync state and writes the received settings with intervals of 5 and 2 seconds, forgets a key remembered for
// this vault in the credential store and removes the starter notes still exactly as seeding wrote them
// (pairing/starter_notes.h); finally puts the key in SyncKeyState and starts background sync. Answers
// null, or the first failure's text: the fetch's texts ("Could not reach pairing server: …", "Invalid pairing
// token.", "Pairing code already used or expired.", "Pairing server returned HTTP <n>.", "error decoding response
// body"), "Invalid master key in pairing payload.", "Pairing payload contains unexpected master key length.", the
// wrapping's "crypto: …", or the system's text of a file step. A failure before the file steps changes nothing; a
// failure in them leaves the key in memory as it was and background sync stopped. `passphrase` is overwritten
// with zeros before this returns.
CommandResult receive_pairing(const CommandContext& context, const std::string& vault_path, const std::string& ip,
                              std::uint16_t port, const std::string& token, std::string passphrase);

}  // namespace velmora

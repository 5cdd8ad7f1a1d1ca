#pragma once
// One named command call from a window's page, and the one-shot channel through which it is answered.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "records/result.h"

namespace velmora {

// Results keep their members in declared order (records serialise field by field), so ordered_json throughout.
using Json = nlohmann::ordered_json;

// A command's answer: a JSON value, or the message text that the interface shows unchanged.
using CommandResult = vault_sync::Result<Json, std::string>;

inline CommandResult command_error(std::string message) { return CommandResult(std::move(message)); }

// Answers one call exactly once. Copies share one slot: the first answer goes to the sink, later ones are dropped.
// Thread-safe: a task answers from a worker thread; the sink itself must cope with being called from any thread
// (the shell's sink hops to its main thread).
class Responder {
 public:
  using Sink = std::function<void(CommandResult)>;
  // A sink that is told whether the answer holds a secret, whose every copy it must then zero once delivered.
  using SecretAwareSink = std::function<void(CommandResult, bool secret)>;

  explicit Responder(Sink sink);
  explicit Responder(SecretAwareSink sink);

  void answer(CommandResult result) const;
  // Answers with a result that holds a secret. A plain sink gets it as any answer; an answer that goes nowhere
  // (the call was answered already) has its texts zeroed.
  void answer_secret(CommandResult result) const;
  void ok(Json value) const { answer(CommandResult(std::move(value))); }
  void fail(std::string message) const { answer(command_error(std::move(message))); }
  bool answered() const;

 private:
  struct Slot;
  std::shared_ptr<Slot> slot_;
};

struct CommandCall {
  std::string window_label;  // label of the calling window ("main", "floating-capture")
  std::string name;          // command name exactly as called
  Json args;                 // the argument payload; not necessarily an object
  Responder responder;
};

}  // namespace velmora

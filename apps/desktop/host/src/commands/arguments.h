#pragma once
// Takes a command's JSON arguments out of its argument payload, one key at a time, in the order the caller asks.
//
// A failed extraction throws ArgumentError carrying the full message the interface sees; the dispatcher catches
// it (and only it) and answers the call with that text, so the body never runs. Keys the command does not ask for
// are ignored. Not thread-safe; one instance per call.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/command_call.h"

namespace velmora {

class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Arguments {
 public:
  // `payload` must outlive this object.
  Arguments(std::string_view command, const Json& payload) : command_(command), payload_(payload) {}

  // Each accessor: the value under `key` converted to its type. Throws ArgumentError with
  // "invalid args `<key>` for command `<command>`: <detail>", the detail being
  // "command <command> missing required key <key>" when the key is absent or the payload is not an object,
  // or the JSON reader's description of a wrong type or an out-of-range number.
  std::string text(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::uint64_t u64(std::string_view key) const;
  std::uint16_t u16(std::string_view key) const;
  // Whether the payload is an object holding `key` (for optional arguments).
  bool has(std::string_view key) const;
  // The raw value under `key`, present but unconverted (for records with their own reader).
  const Json& value(std::string_view key) const;

  // Throws the "invalid args" error for `key` with a detail produced by a record's own reader.
  [[noreturn]] void fail(std::string_view key, std::string_view detail) const;

  std::string_view command() const { return command_; }

 private:
  std::string_view command_;
  const Json& payload_;
};

// The JSON reader's description of a value of the wrong type, e.g. "invalid type: string \"a\", expected a boolean".
std::string invalid_type(const Json& value, std::string_view expected);
// Reads an unsigned integer no larger than `max`; on failure returns false and sets `detail` to the reader's text
// ("invalid value: integer `-1`, expected u64", "invalid type: floating point `1.5`, expected u16", ...).
bool read_unsigned(const Json& value, std::uint64_t max, std::string_view type_name, std::uint64_t& out,
                   std::string& detail);

}  // namespace velmora

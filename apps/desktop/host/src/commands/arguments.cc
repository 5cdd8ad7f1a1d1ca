/*
 * Looks up keys in a command's JSON payload, converts their values and words the failures. The
 * accessors share one path: value finds the key, the type is checked, and fail throws with the
 * detail. The unsigned accessors go through read_unsigned, which reports by return value and
 * detail string instead of throwing, so the caller decides which key the error names.
 */
#include "commands/arguments.h"

#include <limits>

namespace velmora {
namespace {

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    // dump gives the JSON spelling, `1.5`, where std::to_string would give `1.500000`.
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

bool read_unsigned(const Json& value, std::uint64_t max, std::string_view type_name, std::uint64_t& out,
                   std::string& detail) {
  // The order of the two tests matters: is_number_integer is also true for unsigned values, and
  // reading a large one as int64_t would turn it negative.
  if (value.is_number_unsigned()) {
    out = value.get<std::uint64_t>();
  } else if (value.is_number_integer()) {
    const auto signed_value = value.get<std::int64_t>();
    if (signed_value < 0) {
      detail = "invalid value: " + describe(value) + ", expected " + std::string(type_name);
      return false;
    }
    out = static_cast<std::uint64_t>(signed_value);
  } else {
    detail = invalid_type(value, type_name);
    return false;
  }
  // By now `out` is already written, so it holds the rejected number on this failure: 65536 with a
  // max of 65535 gives "invalid value: integer `65536`, expected u16".
  if (out > max) {
    detail = "invalid value: " + describe(value) + ", expected " + std::string(type_name);
    return false;
  }
  return true;
}

void Arguments::fail(std::string_view key, std::string_view detail) const {
  throw ArgumentError("invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
                      "`: " + std::string(detail));
}

bool Arguments::has(std::string_view key) const {
  return payload_.is_object() && payload_.contains(std::string(key));
}

const Json& Arguments::value(std::string_view key) const {
  if (payload_.is_object()) {
    const auto it = payload_.find(std::string(key));
    // The reference points into the payload, so it is valid only as long as the payload is.
    if (it != payload_.end()) return *it;
  }
  fail(key, "command " + std::string(command_) + " missing required key " + std::string(key));
}

std::string Arguments::text(std::string_view key) const {
  const Json& v = value(key);
  if (!v.is_string()) fail(key, invalid_type(v, "a string"));
  return v.get<std::string>();
}

bool Arguments::boolean(std::string_view key) const {
  const Json& v = value(key);
  if (!v.is_boolean()) fail(key, invalid_type(v, "a boolean"));
  return v.get<bool>();
}

std::uint64_t Arguments::u64(std::string_view key) const {
  std::uint64_t out = 0;
  std::string detail;
  if (!read_unsigned(value(key), std::numeric_limits<std::uint64_t>::max(), "u64", out, detail)) fail(key, detail);
  return out;
}

std::uint16_t Arguments::u16(std::string_view key) const {
  std::uint64_t out = 0;
  std::string detail;
  if (!read_unsigned(value(key), std::numeric_limits<std::uint16_t>::max(), "u16", out, detail)) fail(key, detail);
  // The cast loses nothing, because read_unsigned has refused numbers above 65535.
  return static_cast<std::uint16_t>(out);
}

}  // namespace velmora

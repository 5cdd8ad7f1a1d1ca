#pragma once
// The strict JSON reader under every record reader. It walks the text once, token by token, and reports failures
// with the texts that other devices' readers use ("missing field `x`", "invalid type: …, expected …", "trailing
// characters", …) followed by " at line L column C". A general JSON library cannot give these texts, nor refuse a
// key given twice, so the records read through this instead.
//
// Record readers are written against `JsonReader`; a failure inside them is thrown as `JsonReadFailure` and caught
// by `read_whole_text`, so no partial record ever leaves a reader. Not thread-safe; one reader per text.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/result.h"

namespace vault_sync::json {

// A failed read: the complete message, position included when it came from text.
struct JsonReadFailure {
  std::string message;
};

// A JSON number as the text wrote it: an integer that fits 64 bits, or a floating-point value (a fraction, an
// exponent, or an integer too large for 64 bits).
struct Number {
  enum Kind { Unsigned, Negative, Float } kind = Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

class JsonReader {
 public:
  // `from_parsed_value`: the text is a parsed argument written out again; messages then carry no position, and
  // a struct array that is too long fails with its whole length instead of "trailing characters".
  explicit JsonReader(std::string_view text, bool from_parsed_value = false);

  // Skips blanks, tabs, line feeds and carriage returns; returns the next byte, or none at the end.
  std::optional<char> peek_token();

  // Fails with `message` at the place of the last consumed byte (or, for `fail_at_next`, of the next byte).
  [[noreturn]] void fail(std::string message) const;
  [[noreturn]] void fail_at_next(std::string message) const;
  // "invalid type: <what the next value is>, expected <expected>"; reads a scalar to describe it.
  [[noreturn]] void fail_invalid_type(std::string_view expected);
  [[noreturn]] void fail_invalid_value(const std::string& unexpected, std::string_view expected) const;

  // Scalars. Each skips leading white space and fails with "invalid type" when the next value has another kind.
  std::string read_string(std::string_view expected = "a string");
  std::uint64_t read_unsigned(std::uint64_t max, std::string_view expected);
  std::int64_t read_i64();
  // True (and null consumed) when the next value is null.
  bool read_null_if_present();

  // Any JSON value, checked for syntax and thrown away.
  void skip_value();

  // Objects. `begin_object` expects "{" (otherwise "invalid type"); `next_key` gives each key (escapes resolved)
  // with its ":" consumed, or none after the closing brace is next; `end_object` consumes the "}".
  void begin_object(std::string_view expected);
  std::optional<std::string> next_key();
  void end_object();

  // Arrays, the same way: `next_element` is true when another element follows (its "," consumed).
  void begin_array(std::string_view expected);
  bool next_element();
  // After the last element a record wanted: "]" or the "trailing comma"/"trailing characters" failures (from a
  // parsed value: "invalid length N, expected fewer elements in array").
  void end_record_array(std::size_t elements_read);
  void end_array();

  // After the top-level value: only white space may follow ("trailing characters").
  void expect_end();

  bool from_parsed_value() const { return from_parsed_value_; }

  // Generic readers for maps (a JSON object; a key given twice keeps the last value) and sequences.
  void read_map(const std::function<void(std::string key, JsonReader&)>& read_value);
  void read_sequence(const std::function<void(JsonReader&)>& read_element);

 private:
  std::string position_suffix(std::size_t index) const;
  Number parse_number();
  std::string parse_string_token();
  void parse_ident(std::string_view rest);
  std::string describe_next_value();
  unsigned parse_hex4();
  void skip_value_at_depth(int depth);

  std::string_view text_;
  std::size_t index_ = 0;
  int depth_ = 0;
  bool from_parsed_value_;
  // Whether the array being read has produced its first element (per nesting level).
  std::string first_element_flags_;
};

// How a record reader reads one field: its name, whether it may be left out (object and array form apart), and
// the reader of its value.
struct FieldReader {
  std::string_view name;
  bool required_in_object = true;
  bool required_in_array = true;
  std::function<void(JsonReader&)> read;
};

// Reads a record given as an object (keys matched exactly, unknown keys skipped, "duplicate field `x`", the first
// missing required field "missing field `x`") or as an array of its fields in order ("invalid length N, expected
// struct <name> with M elements"); anything else fails with "invalid type: …, expected struct <name>".
// Fields not seen are left as the caller initialised them.
void read_struct(JsonReader& reader, std::string_view struct_name, std::span<const FieldReader> fields);

// Runs `read` over the whole `text` (only white space may follow the value) and turns a failure into its message.
template <class T>
Result<T, std::string> read_whole_text(std::string_view text, bool from_parsed_value,
                                       const std::function<T(JsonReader&)>& read) {
  JsonReader reader(text, from_parsed_value);
  try {
    T value = read(reader);
    reader.expect_end();
    return value;
  } catch (const JsonReadFailure& failure) {
    return failure.message;
  }
}

// "integer `-1`", "floating point `5.5`", "string \"x\"", … as the "invalid type"/"invalid value" texts show them.
std::string describe_number(const Number& number);
std::string describe_string(std::string_view text);

}  // namespace vault_sync::json

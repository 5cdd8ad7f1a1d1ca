/*
 * Reads JSON in one forward pass over a single cursor, `index_`, without building a tree. Token
 * readers start with peek_token, which skips white space, and leave the cursor just after what
 * they consumed; a failure throws JsonReadFailure with a position worked out from that cursor.
 * Containers are walked by a begin call, next_key or next_element until it reports the end, then
 * the matching end call, and `depth_` and `first_element_flags_` grow and shrink with them.
 * read_struct drives these calls from a table of fields, while skip_value checks the syntax of
 * values that nobody wants.
 */
#include "records/json_reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "records/quoted_text.h"
#include "records/utf8.h"

namespace vault_sync::json {
namespace {

// Containers opened by readers and those passed over by skip_value count together: 128 open levels
// are accepted, the next one fails.
constexpr int kMaxDepth = 128;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }


}  // namespace

std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::Unsigned: return "integer `" + std::to_string(n.u) + "`";
    case Number::Negative: return "integer `" + std::to_string(n.i) + "`";
    case Number::Float: break;
  }
  // The shortest digits that read back to the same value, written out in plain decimal (no exponent), with
  // ".0" added to an integral value.
  char buf[64];
  // Tries one significant digit, then two, and so on; 17 are enough for any double to read back
  // exactly. For 5.5 one digit gives 6, which differs, and two give 5.5e+00, which matches.
  int precision = 1;
  for (; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, n.f);
    if (std::strtod(buf, nullptr) == n.f) break;
  }
  const std::string sci = buf;
  const std::size_t e = sci.find('e');
  std::string mantissa = sci.substr(0, e);
  const int exponent = std::stoi(sci.substr(e + 1));
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  for (const char c : mantissa)
    if (c != '.') digits.push_back(c);
  std::string plain;
  // The exponent says where the point falls among the digits. 1.5e-03 has digits "15" and point
  // -2, giving 0.0015; 1e+03 has "1" and point 4, giving 1000.0; 1.25e+01 has "125" and point 2,
  // giving 12.5.
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    plain = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    plain = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
  } else {
    plain = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return std::string("floating point `") + (negative ? "-" : "") + plain + "`";
}

std::string describe_string(std::string_view whole) {
  // An outside text: only its start is quoted.
  const std::string_view text = whole.substr(0, cut_point(whole, kQuotedValueBytes));
  std::string out = "string \"";
  for (const char ch : text) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed, and UTF-8 text
    // would be escaped as control characters.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", c);
      out += buf;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  if (text.size() < whole.size()) out += cut_note(whole.size());
  return out;
}

JsonReader::JsonReader(std::string_view text, bool from_parsed_value)
    : text_(text), from_parsed_value_(from_parsed_value) {}

// Lines count from 1 and columns count bytes, not characters. For "{\n  x" with the cursor on the
// x, index 4 minus line start 2 gives column 2, the last consumed byte; fail_at_next passes 5 and
// so names column 3, the x itself. The text is rescanned from the start, a cost paid only on
// failure.
std::string JsonReader::position_suffix(std::size_t index) const {
  if (from_parsed_value_) return {};
  std::size_t line = 1, line_start = 0;
  for (std::size_t k = 0; k < index && k < text_.size(); ++k) {
    if (text_[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  return " at line " + std::to_string(line) + " column " + std::to_string(index - line_start);
}

void JsonReader::fail(std::string message) const {
  throw JsonReadFailure{message + position_suffix(index_)};
}

void JsonReader::fail_at_next(std::string message) const {
  // Capped at the text size, so a failure at the very end doesn't point past it.
  throw JsonReadFailure{message + position_suffix(std::min(text_.size(), index_ + 1))};
}

void JsonReader::fail_invalid_value(const std::string& unexpected, std::string_view expected) const {
  fail("invalid value: " + unexpected + ", expected " + std::string(expected));
}

void JsonReader::fail_invalid_type(std::string_view expected) {
  // Describing a scalar consumes it, so the position reported lies after the value, whereas "["
  // and "{" stay unread. If the value is itself malformed, its syntax error is thrown instead of
  // the type error.
  const std::string what = describe_next_value();
  fail("invalid type: " + what + ", expected " + std::string(expected));
}

std::optional<char> JsonReader::peek_token() {
  while (index_ < text_.size() && is_blank(text_[index_])) ++index_;
  if (index_ >= text_.size()) return std::nullopt;
  return text_[index_];
}

// Checks only the letters of the word. In "nullx" the x is left for the caller's next step to
// refuse.
void JsonReader::parse_ident(std::string_view rest) {
  // The first letter is already consumed.
  for (const char expected : rest) {
    if (index_ >= text_.size()) fail("EOF while parsing a value");
    if (text_[index_] != expected) fail_at_next("expected ident");
    ++index_;
  }
}

unsigned JsonReader::parse_hex4() {
  unsigned value = 0;
  for (int k = 0; k < 4; ++k) {
    if (index_ >= text_.size()) fail("EOF while parsing a string");
    const char c = text_[index_];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else fail_at_next("invalid escape");
    ++index_;
    value = value * 16 + digit;
  }
  return value;
}

// Returns the text with escapes resolved and the cursor after the closing quote. Plain runs are
// checked as UTF-8 and copied whole; each escape is then handled singly.
std::string JsonReader::parse_string_token() {
  // At the opening quote.
  ++index_;
  std::string out;
  while (true) {
    // Copy a run of plain bytes at once.
    std::size_t run = index_;
    while (run < text_.size() && text_[run] != '"' && text_[run] != '\\' &&
           static_cast<unsigned char>(text_[run]) >= 0x20)
      ++run;
    if (run > index_) {
      const std::string_view chunk = text_.substr(index_, run - index_);
      // A run ends only at an ASCII byte or the end of the text, so checking it alone never splits
      // a valid multi-byte character.
      const std::size_t valid = valid_utf8_prefix(chunk);
      if (valid != chunk.size()) {
        // Moves the cursor to the first bad byte, so that the message points at it and not at the
        // start of the run.
        index_ += valid;
        fail_at_next("invalid unicode code point");
      }
      out.append(chunk);
      index_ = run;
    }
    if (index_ >= text_.size()) fail("EOF while parsing a string");
    const char c = text_[index_];
    if (c == '"') {
      ++index_;
      return out;
    }
    // The run loop stops at a quote, a backslash or a byte below 0x20, so only a control byte is
    // left here.
    if (c != '\\') fail_at_next("control character (\\u0000-\\u001F) found while parsing a string");
    ++index_;
    if (index_ >= text_.size()) fail("EOF while parsing a string");
    const char e = text_[index_++];
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        unsigned cp = parse_hex4();
        // A low surrogate is valid only as the second half of a pair, which is read below.
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (index_ + 1 >= text_.size() || text_[index_] != '\\' || text_[index_ + 1] != 'u') {
            if (index_ >= text_.size()) fail("EOF while parsing a string");
            fail("unexpected end of hex escape");
          }
          index_ += 2;
          const unsigned low = parse_hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default:
        // The escape letter was already consumed; stepping back makes fail_at_next point at it.
        --index_;
        fail_at_next("invalid escape");
    }
  }
}

// Scans the token by JSON's number grammar and sums up the integer digits on the way. A fraction,
// an exponent or an integer too large for its type makes the result a Float, converted from the
// whole token at the end.
Number JsonReader::parse_number() {
  // At '-' or a digit.
  Number n;
  const std::size_t start = index_;
  const bool negative = text_[index_] == '-';
  if (negative) ++index_;
  if (index_ >= text_.size()) fail("EOF while parsing a value");
  const char first = text_[index_];
  if (first < '0' || first > '9') fail_at_next("invalid number");
  bool overflow = false;
  std::uint64_t magnitude = 0;
  if (first == '0') {
    ++index_;
    // A leading zero must stand alone: "0" and "0.5" pass, "01" is refused.
    if (index_ < text_.size() && text_[index_] >= '0' && text_[index_] <= '9') fail_at_next("invalid number");
  } else {
    while (index_ < text_.size() && text_[index_] >= '0' && text_[index_] <= '9') {
      const unsigned d = text_[index_] - '0';
      // Tested before multiplying, since unsigned arithmetic would wrap silently. At magnitude
      // 1844674407370955161 a final 5 still fits and gives the 64-bit maximum, while a 6 sets the
      // flag. The flag is never cleared and the loop goes on consuming digits, so `magnitude` no
      // longer counts after that.
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
      else magnitude = magnitude * 10 + d;
      ++index_;
    }
  }
  bool is_float = overflow;
  if (index_ < text_.size() && text_[index_] == '.') {
    is_float = true;
    ++index_;
    if (index_ >= text_.size()) fail("EOF while parsing a value");
    if (text_[index_] < '0' || text_[index_] > '9') fail_at_next("invalid number");
    while (index_ < text_.size() && text_[index_] >= '0' && text_[index_] <= '9') ++index_;
  }
  if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
    is_float = true;
    ++index_;
    if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
    if (index_ >= text_.size()) fail("EOF while parsing a value");
    if (text_[index_] < '0' || text_[index_] > '9') fail_at_next("invalid number");
    while (index_ < text_.size() && text_[index_] >= '0' && text_[index_] <= '9') ++index_;
  }
  if (!is_float && negative) {
    // Negative integers that fit 64 bits stay integers; -0 is the integer 0.
    if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
      if (magnitude == 0) {
        // As Unsigned, "-0" is also accepted by read_unsigned.
        n.kind = Number::Unsigned;
        n.u = 0;
      } else {
        n.kind = Number::Negative;
        // Negation is done in unsigned arithmetic, because the smallest int64 has no positive
        // counterpart to negate.
        n.i = static_cast<std::int64_t>(0 - magnitude);
      }
      return n;
    }
    is_float = true;
  }
  if (!is_float) {
    n.kind = Number::Unsigned;
    n.u = magnitude;
    return n;
  }
  n.kind = Number::Float;
  // strtod needs a terminated string, which a view into the text doesn't promise. The token starts
  // at the sign, so the result is already signed.
  const std::string token(text_.substr(start, index_ - start));
  n.f = std::strtod(token.c_str(), nullptr);
  // A value such as 1e999 becomes infinity and is refused; one too small for a double is not.
  if (!std::isfinite(n.f)) fail("number out of range");
  return n;
}

// Scalars are consumed while being described; an array or object is only named, with the cursor
// still on its bracket.
std::string JsonReader::describe_next_value() {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing a value");
  switch (*c) {
    case 'n': ++index_; parse_ident("ull"); return "null";
    case 't': ++index_; parse_ident("rue"); return "boolean `true`";
    case 'f': ++index_; parse_ident("alse"); return "boolean `false`";
    case '"': return describe_string(parse_string_token());
    case '[': return "sequence";
    case '{': return "map";
    default:
      if (*c == '-' || (*c >= '0' && *c <= '9')) return describe_number(parse_number());
      fail_at_next("expected value");
  }
}

std::string JsonReader::read_string(std::string_view expected) {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing a value");
  if (*c != '"') fail_invalid_type(expected);
  return parse_string_token();
}

// With a max of 65535, 5.5 and 1.0 fail as "invalid type" because they are floats, and -1 and
// 70000 fail as "invalid value".
std::uint64_t JsonReader::read_unsigned(std::uint64_t max, std::string_view expected) {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing a value");
  // parse_number may only be entered at a minus sign or a digit, so other kinds are turned away
  // first.
  if (*c != '-' && (*c < '0' || *c > '9')) fail_invalid_type(expected);
  const Number n = parse_number();
  if (n.kind == Number::Float) fail("invalid type: " + describe_number(n) + ", expected " + std::string(expected));
  if (n.kind == Number::Negative || n.u > max) fail_invalid_value(describe_number(n), expected);
  return n.u;
}

std::int64_t JsonReader::read_i64() {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing a value");
  if (*c != '-' && (*c < '0' || *c > '9')) fail_invalid_type("i64");
  const Number n = parse_number();
  if (n.kind == Number::Float) fail("invalid type: " + describe_number(n) + ", expected i64");
  if (n.kind == Number::Negative) return n.i;
  // A positive number can fit uint64 and still be too large for int64, so it is checked before the
  // cast.
  if (n.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    fail_invalid_value(describe_number(n), "i64");
  return static_cast<std::int64_t>(n.u);
}

// On false only white space has been consumed, and the value can still be read. A value starting
// with n is committed to null: "nul" fails here and doesn't return false.
bool JsonReader::read_null_if_present() {
  const auto c = peek_token();
  if (c && *c == 'n') {
    ++index_;
    parse_ident("ull");
    return true;
  }
  return false;
}

void JsonReader::skip_value() { skip_value_at_depth(depth_); }

// Applies the same syntax rules as the typed readers. `depth` is the number of containers the
// caller already has open.
void JsonReader::skip_value_at_depth(int depth) {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing a value");
  switch (*c) {
    case 'n': ++index_; parse_ident("ull"); return;
    case 't': ++index_; parse_ident("rue"); return;
    case 'f': ++index_; parse_ident("alse"); return;
    case '"': parse_string_token(); return;
    case '[':
    case '{': {
      // Nested containers go on an explicit stack, so deep input costs no native stack.
      struct Open {
        char closer;
        bool first;
      };
      std::vector<Open> stack;
      // Checks the limit before consuming the bracket, so the failure points at the bracket that
      // goes too deep.
      const auto open = [&](char opener) {
        if (depth + static_cast<int>(stack.size()) + 1 > kMaxDepth) fail_at_next("recursion limit exceeded");
        stack.push_back({opener == '[' ? ']' : '}', true});
        ++index_;
      };
      open(*c);
      // Each turn either closes the innermost container or takes one element of it. In [1,{"a":2}]
      // the object is pushed as the second element, its member is read, "}" pops it, and the list
      // resumes at "]".
      while (!stack.empty()) {
        const char closer = stack.back().closer;
        const bool first = stack.back().first;
        auto t = peek_token();
        if (!t) fail(closer == ']' ? "EOF while parsing a list" : "EOF while parsing an object");
        if (*t == closer) {
          ++index_;
          stack.pop_back();
          continue;
        }
        if (!first) {
          if (*t != ',') fail_at_next(closer == ']' ? "expected `,` or `]`" : "expected `,` or `}`");
          ++index_;
          t = peek_token();
          if (!t) fail("EOF while parsing a value");
          if (*t == closer) fail_at_next("trailing comma");
        }
        // Must come before the value is opened, since `open` puts a new entry on top of the stack.
        stack.back().first = false;
        if (closer == '}') {
          if (*t != '"') fail_at_next("key must be a string");
          parse_string_token();
          const auto colon = peek_token();
          if (!colon) fail("EOF while parsing an object");
          if (*colon != ':') fail_at_next("expected `:`");
          ++index_;
          t = peek_token();
          if (!t) fail("EOF while parsing a value");
        }
        // Brackets go on the stack, so the recursive call meets only scalars or bad input and goes
        // one level deep.
        if (*t == '[' || *t == '{') open(*t);
        else skip_value_at_depth(depth);
      }
      return;
    }
    default:
      if (*c == '-' || (*c >= '0' && *c <= '9')) {
        parse_number();
        return;
      }
      fail_at_next("expected value");
  }
}

// Each successful begin_object needs one end_object, or the depth and the flags of the enclosing
// container go wrong.
void JsonReader::begin_object(std::string_view expected) {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing a value");
  if (*c != '{') fail_invalid_type(expected);
  if (++depth_ > kMaxDepth) fail_at_next("recursion limit exceeded");
  ++index_;
  // '1' means that no member has been read yet, so next_key won't ask for a comma.
  first_element_flags_.push_back('1');
}

// The caller must read or skip the value before asking for the next key, because the cursor is
// left right after the colon. At the closing brace nothing is consumed; end_object does that.
std::optional<std::string> JsonReader::next_key() {
  auto c = peek_token();
  if (!c) fail("EOF while parsing an object");
  const bool first = first_element_flags_.back() == '1';
  // Tested before the comma, so both an empty object and the end of a filled one stop here.
  if (*c == '}') return std::nullopt;
  if (!first) {
    if (*c != ',') fail_at_next("expected `,` or `}`");
    ++index_;
    c = peek_token();
    if (!c) fail("EOF while parsing a value");
    if (*c == '}') fail_at_next("trailing comma");
  }
  first_element_flags_.back() = '0';
  if (*c != '"') fail_at_next("key must be a string");
  std::string key = parse_string_token();
  const auto colon = peek_token();
  if (!colon) fail("EOF while parsing an object");
  if (*colon != ':') fail_at_next("expected `:`");
  ++index_;
  return key;
}

void JsonReader::end_object() {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing an object");
  if (*c != '}') fail_at_next("expected `,` or `}`");
  ++index_;
  --depth_;
  first_element_flags_.pop_back();
}

// Shares the depth count and the flag stack with objects, so the two kinds can nest in any order.
void JsonReader::begin_array(std::string_view expected) {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing a value");
  if (*c != '[') fail_invalid_type(expected);
  if (++depth_ > kMaxDepth) fail_at_next("recursion limit exceeded");
  ++index_;
  first_element_flags_.push_back('1');
}

bool JsonReader::next_element() {
  auto c = peek_token();
  if (!c) fail("EOF while parsing a list");
  if (*c == ']') return false;
  // The first element has no comma before it. For "[,1]" this returns true and the value reader
  // then refuses the comma.
  if (first_element_flags_.back() == '1') {
    first_element_flags_.back() = '0';
    return true;
  }
  if (*c != ',') fail_at_next("expected `,` or `]`");
  ++index_;
  c = peek_token();
  if (!c) fail("EOF while parsing a value");
  if (*c == ']') fail_at_next("trailing comma");
  return true;
}

void JsonReader::end_array() {
  const auto c = peek_token();
  if (!c) fail("EOF while parsing a list");
  if (*c != ']') fail_at_next("expected `,` or `]`");
  ++index_;
  --depth_;
  first_element_flags_.pop_back();
}

// Unlike end_array, this copes with elements beyond those the record wanted, and the message
// depends on where the text came from.
void JsonReader::end_record_array(std::size_t elements_read) {
  auto c = peek_token();
  if (!c) fail("EOF while parsing a list");
  if (*c == ']') {
    end_array();
    return;
  }
  if (from_parsed_value_) {
    // Skips the surplus just to count it: two elements read from [1,2,3,4] end as "invalid length
    // 4".
    std::size_t total = elements_read;
    while (next_element()) {
      skip_value();
      ++total;
    }
    fail("invalid length " + std::to_string(total) + ", expected fewer elements in array");
  }
  if (*c == ',') {
    // Steps over the comma so that the failure points at the surplus element, or at the "]" of a
    // trailing comma.
    ++index_;
    c = peek_token();
    if (c && *c == ']') fail_at_next("trailing comma");
  }
  fail_at_next("trailing characters");
}

void JsonReader::expect_end() {
  if (peek_token()) fail_at_next("trailing characters");
}

// The callback must consume exactly one value. Repeated keys are handed over each time, in text
// order, so the last one wins only if the callback overwrites.
void JsonReader::read_map(const std::function<void(std::string key, JsonReader&)>& read_value) {
  begin_object("a map");
  while (auto key = next_key()) read_value(std::move(*key), *this);
  end_object();
}

// The callback must consume exactly one element, or the next comma check fails.
void JsonReader::read_sequence(const std::function<void(JsonReader&)>& read_element) {
  begin_array("a sequence");
  while (next_element()) read_element(*this);
  end_array();
}

// The table order matters twice: it gives the positions in the array form and decides which
// missing field is reported first.
void read_struct(JsonReader& reader, std::string_view struct_name, std::span<const FieldReader> fields) {
  const auto c = reader.peek_token();
  if (!c) reader.fail("EOF while parsing a value");
  const std::string name(struct_name);
  if (*c == '{') {
    reader.begin_object("struct " + name);
    std::vector<bool> seen(fields.size(), false);
    while (auto key = reader.next_key()) {
      std::size_t k = 0;
      while (k < fields.size() && fields[k].name != *key) ++k;
      // Unknown keys are skipped without being remembered, so repeating one is no failure.
      if (k == fields.size()) {
        reader.skip_value();
        continue;
      }
      // Raised before the second value is read, so the first value is not overwritten.
      if (seen[k]) reader.fail("duplicate field `" + quoted_value(*key) + "`");
      seen[k] = true;
      fields[k].read(reader);
    }
    reader.end_object();
    // Runs after the closing brace, so a syntax error in the object is reported ahead of a missing
    // field.
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (!seen[k] && fields[k].required_in_object)
        reader.fail("missing field `" + std::string(fields[k].name) + "`");
    }
    return;
  }
  if (*c == '[') {
    reader.begin_array("struct " + name);
    const std::string expectation = "struct " + name + " with " + std::to_string(fields.size()) +
                                    (fields.size() == 1 ? " element" : " elements");
    std::size_t k = 0;
    for (; k < fields.size(); ++k) {
      if (!reader.next_element()) break;
      fields[k].read(reader);
    }
    // The array ended early, which is fine if the remaining fields are all optional in array form.
    // With four fields and only the last optional, three elements pass, while two give "invalid
    // length 2, expected struct <name> with 4 elements".
    if (k < fields.size()) {
      for (std::size_t rest = k; rest < fields.size(); ++rest) {
        if (fields[rest].required_in_array) {
          // Consumes the "]" first, so the reported position lies after the whole array.
          reader.end_array();
          reader.fail("invalid length " + std::to_string(k) + ", expected " + expectation);
        }
      }
      reader.end_array();
      return;
    }
    // All fields are filled; this takes the "]" or fails on surplus elements.
    reader.end_record_array(k);
    return;
  }
  reader.fail_invalid_type("struct " + name);
}

}  // namespace vault_sync::json

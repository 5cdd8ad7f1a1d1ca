/*
 * Translates a shortcut text by splitting it at each plus sign and looking up every part, first as
 * a modifier and then as a key. Modifiers are collected in the order written, and the single key
 * is appended at the end. Any part that fits neither role rejects the whole text.
 */
#include "services/accelerator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace velmora::services {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

const std::map<std::string, std::string>& modifiers() {
  static const std::map<std::string, std::string> table = {
      {"commandorcontrol", "<Control>"}, {"cmdorctrl", "<Control>"}, {"commandorctrl", "<Control>"},
      {"cmdorcontrol", "<Control>"},     {"control", "<Control>"},   {"ctrl", "<Control>"},
      {"command", "<Control>"},          {"cmd", "<Control>"},       {"super", "<Super>"},
      {"meta", "<Super>"},               {"shift", "<Shift>"},       {"alt", "<Alt>"},
      {"option", "<Alt>"},
  };
  return table;
}

const std::map<std::string, std::string>& named_keys() {
  static const std::map<std::string, std::string> table = {
      {"space", "space"},     {"escape", "Escape"}, {"esc", "Escape"},     {"enter", "Return"},
      {"return", "Return"},   {"tab", "Tab"},       {"backspace", "BackSpace"}, {"delete", "Delete"},
      {"insert", "Insert"},   {"home", "Home"},     {"end", "End"},        {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"}, {"up", "Up"},      {"down", "Down"},      {"left", "Left"},
      {"right", "Right"},
  };
  return table;
}

std::optional<std::string> key_name(std::string_view key) {
  // Single letters and digits are settled here, so a lone "F" is the letter key and never reaches
  // the function key test.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return lower(key);
  const std::string k = lower(key);
  if (const auto it = named_keys().find(k); it != named_keys().end()) return it->second;
  // The length and digit checks come before stoi, so it can neither throw nor overflow: "f12"
  // gives 12 and passes, while "f25" and "f0" fail the range.
  if (k.size() >= 2 && k.size() <= 3 && k[0] == 'f' && std::all_of(k.begin() + 1, k.end(), ::isdigit)) {
    const int n = std::stoi(k.substr(1));
    if (n >= 1 && n <= 24) return "F" + std::to_string(n);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> gtk_accelerator(std::string_view shortcut) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  // The bound includes the end so that a trailing plus yields an empty last part: for "Ctrl+", at
  // becomes 5, equal to the size, and the empty part is refused below. An empty text gives one
  // empty part in the same way.
  while (at <= shortcut.size()) {
    const std::size_t plus = shortcut.find('+', at);
    const std::size_t end = plus == std::string_view::npos ? shortcut.size() : plus;
    parts.push_back(shortcut.substr(at, end - at));
    if (plus == std::string_view::npos) break;
    at = plus + 1;
  }
  std::string mods;
  std::optional<std::string> key;
  for (std::string_view part : parts) {
    if (part.empty()) return std::nullopt;
    if (const auto it = modifiers().find(lower(part)); it != modifiers().end()) {
      if (key) return std::nullopt;  // modifiers come before the key
      // Aliases of one modifier are added once, so "Control+Ctrl+K" carries a single Control.
      if (mods.find(it->second) == std::string::npos) mods += it->second;
      continue;
    }
    if (key) return std::nullopt;
    key = key_name(part);
    if (!key) return std::nullopt;
  }
  if (!key) return std::nullopt;
  return mods + *key;
}

}  // namespace velmora::services

/*
 * Builds the two lists a new vault is made from, once each on first use, and returns references
 * that stay valid while the program runs. The state files are composed as JSON values and turned
 * into text by pretty, while the note is a plain literal. init_vault goes through the folders
 * first and then the files, so the parent of each file has to come from the folder list.
 */
#include "vault/vault_layout.h"

#include <nlohmann/json.hpp>

namespace velmora::vault {
namespace {

// nlohmann::json keeps object keys sorted by byte value, which is the order these files are written in.
using SortedJson = nlohmann::json;

std::string pretty(const SortedJson& value) { return value.dump(2); }

std::vector<DefaultFile> make_default_files() {
  // Empty arrays and objects are made explicitly, since empty braces in an initializer list would
  // not say which is meant.
  const SortedJson empty_array = SortedJson::array();
  const SortedJson empty_object = SortedJson::object();
  // The library reads a brace list made up of pairs that start with a string as an object, so
  // {{"theme", "light"}} gives one member, not a nested array.
  return {
      {".velmora/workspace.json", pretty({{"activeNoteId", nullptr},
                                          {"activeNoteType", nullptr},
                                          {"activeView", "command"},
                                          {"outcomeLocked", false},
                                          {"sidebarOpen", true}})},
      {".velmora/settings.json", pretty({{"theme", "light"}})},
      {".velmora/today.json",
       pretty({{"date", ""},
               {"kpi", {{"focusMin", 0}, {"insights", 0}, {"notesProcessed", 0}, {"tasks", 0}}},
               {"primaryOutcome", ""},
               {"timeBlocks", empty_array},
               {"top3", empty_array}})},
      {".velmora/weekly-review.json", pretty({{"available", false},
                                              {"current",
                                               {{"audienceSignals", 0},
                                                {"flaggedFeedItems", 0},
                                                {"kpiActuals", empty_object},
                                                {"publishedPieces", 0},
                                                {"stalledProjects", empty_array},
                                                {"week", ""}}}})},
      {".velmora/meta.json", pretty({{"health", empty_object},
                                     {"ideaIncubator", empty_array},
                                     {"learningThemes", empty_array},
                                     {"moc_candidates", empty_array},
                                     {"openQuestions", empty_array}})},
      {".velmora/content/north-star.md", "---\naudience: \npromise: \nthemes: []\n---\n"},
  };
}

}  // namespace

const std::vector<std::string>& vault_folders() {
  // Parents such as .velmora/content/banks are not listed, because create_directories makes them
  // on the way to .velmora/content/banks/hooks.
  static const std::vector<std::string> folders = {
      ".velmora/content/calendar",
      ".velmora/content/performance",
      ".velmora/content/banks/hooks",
      ".velmora/content/banks/frames",
      ".velmora/content/banks/stories",
      ".velmora/daily-logs",
      "insights",
      "connections",
      "literature",
      "ideas",
      "big-ideas",
      "reference",
      "projects",
      "areas",
      "mocs",
      "feed",
      "sparks",
      "archive",
  };
  return folders;
}

const std::vector<DefaultFile>& default_vault_files() {
  // The language runs this initializer once, even when several threads make the first call
  // together.
  static const std::vector<DefaultFile> files = make_default_files();
  return files;
}

}  // namespace velmora::vault

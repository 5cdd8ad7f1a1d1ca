/*
 * Checks the front matter reader with tables of inputs and expected results for splitting, entries
 * and lists, and with single checks for text before the first key. The table tests print the input
 * on failure, which identifies the row.
 */
#include "merge/front_matter.h"

#include <gtest/gtest.h>

namespace vault_sync {
namespace {

TEST(SplitFrontMatter, FindsTheDelimiterLines) {
  // In the "\r\n" row the front matter keeps its "\r", as only "\n" is stripped from its end. The
  // text "---\n" is long enough to open front matter, but nothing is left that could close it.
  const struct {
    std::string text;
    bool has;
    std::string front_matter;
    std::string body;
  } cases[] = {
      {"---\ntitle: a\n---\nbody\n", true, "title: a", "body\n"},
      {"---\r\ntitle: a\r\n---\r\nbody\r\n", true, "title: a\r", "body\r\n"},
      {"---\n---\n", true, "", ""},
      {"---\ntitle: a\n---", true, "title: a", ""},
      {"---\na: 1\n\n\n---\nb", true, "a: 1", "b"},
      // The first closing line ends the front matter, also one ended by stray carriage returns.
      {"---\na: 1\n---\r\r\nb\n---\nc", true, "a: 1", "b\n---\nc"},
      {"---\n", false, "", ""},
      {"--", false, "", ""},
      {"", false, "", ""},
      {"--- \na: 1\n---\n", false, "", ""},
      {"---\na: 1\n --- \nbody", false, "", ""},
      {"---\na: 1\nno closing line\n", false, "", ""},
      {"body\n---\na: 1\n---\n", false, "", ""},
  };
  for (const auto& c : cases) {
    // The result holds views into c.text, so the row must outlive it; c is a reference into the
    // table, which does.
    const auto split = split_front_matter(c.text);
    // A mismatch ends the whole test, so later rows do not run. The next line skips the rows where
    // no split is expected.
    ASSERT_EQ(split.has_value(), c.has) << c.text;
    if (!split) continue;
    EXPECT_EQ(split->front_matter, c.front_matter) << c.text;
    EXPECT_EQ(split->body, c.body) << c.text;
  }
}

TEST(ParseFrontMatter, OpensAnEntryAtEachKeyLine) {
  using Entries = std::vector<FrontMatterEntry>;
  // The "url" block ends in "\n" because the empty line after the note is joined on as an empty
  // continuation. In "a:b\nc: d" the first line opens no key and has no entry above it, so it
  // appears in no block.
  const struct {
    std::string front_matter;
    Entries entries;
  } cases[] = {
      {"", {}},
      {"title: a\ntags:\n  - x\n  - y", {{"title", "title: a"}, {"tags", "tags:\n  - x\n  - y"}}},
      // A ":" followed by another character, a "#" line and an empty line continue the entry above.
      {"url: x\nhttps://example.org\n# note\n\nnext:", {{"url", "url: x\nhttps://example.org\n# note\n"}, {"next", "next:"}}},
      {"-a: 1\n\tb: 2\n c: 3", {}},
      {"key with space : v", {{"key with space ", "key with space : v"}}},
      {"a:b\nc: d", {{"c", "c: d"}}},
      {"a: 1\na: 2", {{"a", "a: 1"}, {"a", "a: 2"}}},
      {":", {{"", ":"}}},
      {"a: 1\r", {{"a", "a: 1\r"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_front_matter(c.front_matter), c.entries) << c.front_matter;
}

// Blank lines ahead of a key are ignored, while a comment or a list item there counts as text,
// even when no key follows.
TEST(ParseFrontMatter, TellsTextBeforeTheFirstKey) {
  EXPECT_FALSE(has_text_before_first_key(""));
  EXPECT_FALSE(has_text_before_first_key("a: 1\n# later comment"));
  EXPECT_FALSE(has_text_before_first_key("\n  \na: 1"));
  EXPECT_TRUE(has_text_before_first_key("# comment\na: 1"));
  EXPECT_TRUE(has_text_before_first_key("- item"));
}

TEST(ParseFrontMatterList, ReadsPlainListsOnly) {
  using Items = std::vector<std::string>;
  // An empty list and no list are different results: on no list, the merge falls back to taking
  // one side's block whole. The quoted links pass despite their brackets because the quote test
  // returns before brackets are searched for, whereas "a, b" in quotes is cut into pieces with one
  // quote each and refused.
  const struct {
    std::string block;
    std::optional<Items> items;
  } cases[] = {
      {"tags:", Items{}},
      {"tags:\n  - a\n  - b ", Items{"a", "b"}},
      {"tags:\n- a\n\n-  b\r", Items{"a", "b"}},
      {"tags: []", Items{}},
      {"tags: [ ]", Items{}},
      {"tags: [a, b ,c]", Items{"a", "b", "c"}},
      {"tags: [a, , b]", Items{"a", "", "b"}},
      {"tags: [\"x y\", 'z']", Items{"\"x y\"", "'z'"}},
      {"links: [\"[[Note A]]\", \"[[Note B]]\"]", Items{"\"[[Note A]]\"", "\"[[Note B]]\""}},
      {"tags: a", std::nullopt},
      {"tags: [a, b] # comment", std::nullopt},
      {"", std::nullopt},
      // Values with more than plain items are not lists: rebuilding them from their item lines would lose text.
      {"meta:\n  author: me\n  year: 2024", std::nullopt},
      {"people:\n  - name: a\n    age: 3", std::nullopt},
      {"tags:\n  - a\n  # comment", std::nullopt},
      {"tags: [\"a, b\", c]", std::nullopt},
      {"tags: [a, [b, c]]", std::nullopt},
      {"tags: [{a: 1}]", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_front_matter_list(c.block), c.items) << c.block;
}

}  // namespace
}  // namespace vault_sync

#include "local/own_temporaries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vault_sync {
namespace {

TEST(OwnTemporaries, AreNamedAfterTheirFileAndOnlyTheirFormIsTheProgramsOwn) {
  EXPECT_EQ(own_temporary_name("a.md", "0badf00d"), ".a.md.velmora-0badf00d.tmp");
  const std::string long_name(255, 'n');
  EXPECT_EQ(own_temporary_name(long_name, "0badf00d").size(), 1 + kTemporaryNameStemBytes + 21);
  std::set<std::string> fresh;
  for (int i = 0; i < 20; ++i) {
    const std::string name = own_temporary_name("today.json");
    EXPECT_TRUE(is_own_temporary_name(name)) << name;
    EXPECT_FALSE(name.ends_with(".md")) << name;
    fresh.insert(name);
  }
  EXPECT_EQ(fresh.size(), 20u) << "each temporary gets a name of its own";

  const struct {
    const char* name;
    bool own;
    bool earlier;
  } cases[] = {
      {".a.md.velmora-0badf00d.tmp", true, false},
      {".sync-staged.velmora-0123cdef.tmp", true, false},
      {".a.md.velmora-0BADF00D.tmp", false, false},  // the program writes lower-case digits
      {".a.md.velmora-0badf00.tmp", false, false},   // seven digits
      {".velmora-0badf00d.tmp", false, false},       // no name before it
      {"a.md.velmora-0badf00d.tmp", false, false},   // not hidden
      {".a.md.velmora-0badf00d.tmp.md", false, false},
      {".a.md.Xy12ab34.tmp", false, true},            // an earlier save of the interface's
      {".today.json.00000000.tmp", false, true},
      {".sync.key.tmp-0badf00d", false, true},        // an earlier sync side's
      {".sync-staged.tmp-0123cdef", false, true},     // an earlier spool's
      {"..Xy12ab34.tmp", false, false},               // no name before the unique part
      {".a.md.Xy12ab3.tmp", false, false},
      {".a.md.Xy12ab345.tmp", false, false},
      {".a.md-Xy12ab34.tmp", false, false},
      {".a.md.Xy12_b34.tmp", false, false},
      {".a.md.Xy12ab34.TMP", false, false},
      {".n.md.tmp-1234ABCD", false, false},
      {".n.md.tmp-1234abc", false, false},
      {"notes.tmp", false, false},
      {".hidden.tmp", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_own_temporary_name(c.name), c.own) << c.name;
    EXPECT_EQ(is_earlier_temporary_name(c.name), c.earlier) << c.name;
  }
}

}  // namespace
}  // namespace vault_sync

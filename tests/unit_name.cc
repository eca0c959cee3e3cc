// File names as make reads them: which are refused, and '$' doubled.
#include <gtest/gtest.h>

#include "gen/name.h"

namespace {

TEST(SafeName, RefusedBytesAnywhere) {
  // A colon passes only as the second byte after a letter, as in "c:x.h"; "1:x.h", "ab:x.h" and a
  // second colon are refused. Longer names such as "abcdefg\nh" put the refused byte at or past
  // the eighth place. '$' passes here, since copyname doubles it.
  const std::pair<const char*, bool> cases[] = {
      {"a.h", true},
      {"", true},
      {"c:x.h", true},
      {"Z:\\x.h", true},
      {"c:", true},
      {"100%.h", true},
      {"${x}.h", true},
      {"it's\".h", true},
      {"a b.h", false},
      {"a.h ", false},
      {"#", false},
      {"a;b", false},
      {"a=b", false},
      {"a|b", false},
      {"a\x7f", false},
      {"a\x1b", false},
      {"abcdefg\nh", false},
      {"c:x:y.h", false},
      {"1:x.h", false},
      {":x.h", false},
      {"ab:x.h", false},
      {"abcdefgh:", false},
      {"c:x.h:", false},
      // Wildcards and archive members.
      {"x[1].h", false},
      {"s*.c", false},
      {"a?.h", false},
      {"w\\x.c(m)", false},
      {"(a", false},
      {"b)", false},
      // Home directories, libraries and make's own words, as whole names
      // or heads only.
      {"~", false},
      {"~/y.h", false},
      {"~root", false},
      {"a~.h", true},
      {"-lm", false},
      {"-l", false},
      {"x-lm.h", true},
      {"-Lm", true},
      {"-m", true},
      {"define", false},
      {"undefine", false},
      {".WAIT", false},
      {"definex", true},
      {"Define", true},
      {".wait", true},
      {"&", true},
      {"a&b.h", true},
  };
  for (auto [name, safe] : cases)
    EXPECT_EQ(safename(name), safe) << name;
}

// The target from a stem: where the template puts the stem decides what
// make would make of it. The template's own text is never judged.
TEST(SafeTarget, ByWhereTheStemStands) {
  // The target is before, stem and after joined. The same stem can pass or fail depending on its
  // neighbours, so the three parts are given separately.
  struct targetcase {
    const char* before;
    const char* stem;
    const char* after;
    // True for the -u form of the target: a stem "x\" at the very end is accepted with it and
    // refused without it.
    bool unix;
    bool safe;
  };
  // Whole words are judged on the joined name: "de" with "fine" is refused, while "define" with
  // ".o" passes. A head counts if the stem has a part in it: "-" with "lm" is refused, but in "-l"
  // with "m" the template supplies all of "-l". A '~' or a drive colon depends on the stem
  // standing first: "obj/" makes "~x" acceptable, whereas "obj\" makes "c:b" refused.
  const targetcase cases[] = {
      {"", "a", ".obj", false, true},
      {"", "s*", "", true, false},
      {"", "x(m", ".o", false, false},
      {"", "100%", ".o", false, false},
      {"obj\\", "c:b", ".o", false, false},
      {"", "c:b", ".o", false, true},
      {"", "~x", ".o", false, false},
      {"obj/", "~x", ".o", false, true},
      {"", "s&", "", false, false},
      {"", "s&", ".o", false, true},
      {"", "a&b", "", false, true},
      {"", "x\\", "", false, false},
      {"", "x\\", "", true, true},
      {"", "x\\", ".o", false, true},
      {"", "define", "", false, false},
      {"de", "fine", "", false, false},
      {"", "define", ".o", false, true},
      {"", ".WAIT", "", false, false},
      {"", "undefine", "", false, false},
      {"", "-lm", ".o", false, false},
      {"-", "lm", ".o", false, false},
      {"-l", "m", ".o", false, true},
      {"o", "-lm", ".o", false, true},
      {"", ".PHONY", "", false, false},
      {"", ".SECONDEXPANSION", "", false, false},
      {"", ".", "PHONY", false, false},
      {"", ".PHONY", ".obj", false, true},
      {"", ".Hid", ".obj", false, true},
      {"", ".", "", false, true},
      {"x", ".PHONY", "", false, true},
      {"", ".c", ".o", false, true},
  };
  for (const targetcase& c : cases)
    EXPECT_EQ(safetarget(c.before, c.stem, c.after, c.unix), c.safe)
        << c.before << "|" << c.stem << "|" << c.after << (c.unix ? " -u" : "");
}

TEST(CopyName, DollarsDoubled) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"a.h", "a.h"}, {"$", "$$"}, {"$$x$.h", "$$$$x$$.h"}, {"a$b", "a$$b"}, {"x$", "x$$"},
  };
  for (auto [name, want] : cases) {
    // Room for the worst case, a name of nothing but '$', and one byte more, so that the buffer is
    // not empty for an empty name.
    std::string out(2 * strlen(name) + 1, '\0');
    char* end = copyname(out.data(), name);
    // The returned pointer marks the end of the output, so the comparison does not rely on a
    // terminator.
    EXPECT_EQ(std::string(out.data(), end), want) << name;
    // The length plus dollars is the exact size after doubling: "$$x$.h" has 6 bytes and 3
    // dollars, and its result has 9.
    EXPECT_EQ(strlen(name) + dollars(name), strlen(want)) << name;
  }
}

}  // namespace

// The string tables' hash must see every byte of a text, wherever it falls
// in the eight-byte steps or the overlapping loads of the tail.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/hash.h"
#include "base/strindex.h"

namespace {

TEST(HashText, EveryByteCounts) {
  std::set<uint64_t> seen;
  // Counts the insertions, all of different texts, so a set smaller than this at the end means
  // that two texts share a hash.
  size_t texts = 0;
  for (size_t n = 0; n <= 40; n++) {
    std::string base(n, 'a');
    seen.insert(hashtext(base));
    texts++;
    for (size_t i = 0; i < n; i++)
      for (char c : {'b', '\0', '\xff'}) {
        // One byte of the run of 'a' changes at a time; NUL and 0xff are tried as well as a plain
        // letter.
        std::string t = base;
        t[i] = c;
        seen.insert(hashtext(t));
        texts++;
      }
  }
  EXPECT_EQ(seen.size(), texts);
}

TEST(SameText, EveryByteCounts) {
  for (size_t n = 0; n <= 40; n++) {
    const std::string a(n, 'a');
    // The copy has its own buffer, so equal pointers cannot be what makes the texts equal.
    EXPECT_TRUE(sametext(a.data(), std::string(a).data(), n));
    for (size_t i = 0; i < n; i++) {
      std::string b = a;
      b[i] = '\0';
      EXPECT_FALSE(sametext(a.data(), b.data(), n)) << n << " " << i;
    }
  }
}

TEST(StrIndex, KeepsEveryTextOnce) {
  strindex idx;
  // Ids are handed out from 0 in the order of first adding. The second round adds the same texts
  // again and must get the old ids back, with fresh false.
  for (int round = 0; round < 2; round++)
    for (int i = 0; i < 5000; i++) {
      std::string t = "inc\\m" + std::to_string(i) + ".h";
      auto [id, fresh] = idx.add(t);
      EXPECT_EQ(id, uint32_t(i));
      EXPECT_EQ(fresh, round == 0);
      EXPECT_EQ(idx.text(id), t);
    }
  EXPECT_EQ(idx.find("inc\\m4999.h"), 4999u);
  EXPECT_EQ(idx.find("inc\\m5000.h"), strindex::absent);
  EXPECT_EQ(idx.find(""), strindex::absent);
}

}  // namespace

// The fatal exit, guarded allocation and string lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "host/host.h"
#include "lib/alloc.h"
#include "tests/reference.h"
#include "lib/strlist.h"
#include "tests/tree.h"

#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED 1
#endif
#endif

#ifdef SANITIZED
#include <sanitizer/asan_interface.h>

// A request the allocator cannot meet comes back as a null pointer, as it
// does without the sanitizer, instead of stopping the test.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

namespace {

using testing::Eq;
using testing::ExitedWithCode;

TEST(Alloc, ZeroSizesGiveAUsableByte) {
  // Under the sanitizer a block of 0 bytes would make these writes fail.
  char* p = static_cast<char*>(domalloc(0));
  ASSERT_NE(p, nullptr);
  *p = 'x';
  EXPECT_EQ(*p, 'x');
  for (auto [count, size] : {std::pair<size_t, size_t>{0, 4}, {4, 0}, {0, 0}}) {
    char* q = static_cast<char*>(docalloc(count, size));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(*q, 0);
    *q = 'y';
  }
}

TEST(Alloc, SizesAbove16Bits) {
  char* p = static_cast<char*>(domalloc(100000));
  memset(p, 'x', 100000);
  char* z = static_cast<char*>(docalloc(1000, 100));
  for (size_t i = 0; i < 100000; i++)
    ASSERT_EQ(z[i], 0) << i;
  memset(z, 'x', 100000);
  std::string big(70000, 'd');
  big[69999] = 'e';
  char* d = dodup(big.c_str());
  EXPECT_NE(d, big.c_str());
  EXPECT_EQ(d, big);
  EXPECT_STREQ(dodup(""), "");
  free(p);
  free(z);
  free(d);
}

// The whole of standard error; the sanitizer warns of a failed request
// before the message.
class lastline : public testing::MatcherInterface<const std::string&> {
 public:
  explicit lastline(std::string line) : line_(std::move(line)) {}
  bool MatchAndExplain(const std::string& s, testing::MatchResultListener*) const override {
    size_t n = line_.size();
    return s == line_ || (s.size() > n && s.compare(s.size() - n - 1, n + 1, "\n" + line_) == 0);
  }
  void DescribeTo(std::ostream* os) const override { *os << "ends with the line \"" << line_ << "\""; }

 private:
  std::string line_;
};

testing::Matcher<const std::string&> alone(const std::string& message) {
#ifdef SANITIZED
  return testing::MakeMatcher(new lastline(message));
#else
  return Eq(message);
#endif
}

TEST(AllocDeathTest, ExhaustionEndsTheRunWithTheHelpersMessage) {
  EXPECT_EXIT(domalloc(SIZE_MAX), ExitedWithCode(1), alone("domalloc: memoria insuficiente\n"));
  // A product that does not fit in a size is exhaustion too, not a wrap.
  EXPECT_EXIT(docalloc(SIZE_MAX / 2, 4), ExitedWithCode(1), alone("docalloc: memoria insuficiente\n"));
  EXPECT_EXIT(docalloc(size_t(1) << 62, 1), ExitedWithCode(1), alone("docalloc: memoria insuficiente\n"));
}

// Exhaustion for dodup and for the containers is brought on with an address
// space limit, which the sanitizer's own mappings cannot live with.
TEST(AllocDeathTest, ExhaustionUnderAnAddressSpaceLimit) {
#ifdef SANITIZED
  GTEST_SKIP() << "address space limits break the sanitizer";
#else
  std::string big(size_t(256) << 20, 'x');
  auto limit = [] {
    struct rlimit rl;
    getrlimit(RLIMIT_AS, &rl);
    rl.rlim_cur = size_t(128) << 20;
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    rl.rlim_cur += pages * size_t(sysconf(_SC_PAGESIZE));
    setrlimit(RLIMIT_AS, &rl);
  };
  EXPECT_EXIT(
      {
        limit();
        dodup(big.c_str());
      },
      ExitedWithCode(1), Eq("dodup: memoria insuficiente\n"));
  EXPECT_EXIT(
      {
        limit();
        allocinit();
        std::string copy(big);
      },
      ExitedWithCode(1), Eq("domalloc: memoria insuficiente\n"));
#endif
}

TEST(FatalDeathTest, WritesTheMessageAndANewline) {
  EXPECT_EXIT(fatal(usagetext), ExitedWithCode(1), Eq(usage));
  EXPECT_EXIT(fatal("%s", usagetext), ExitedWithCode(1), Eq(usage));
  EXPECT_EXIT(fatal("Imposible abrir \"%s\"", "100%s.c"), ExitedWithCode(1),
              Eq("Imposible abrir \"100%s.c\"\n"));
}

class FatalOutputDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/zarn-fatal-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
  }
  void TearDown() override { unlink(path.c_str()); }

  std::string contents() const {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  std::string path;
};

void tostdout(const char* path) {
  int fd = open(path, O_WRONLY | O_TRUNC);
  dup2(fd, 1);
  close(fd);
}

// Rules written before a failure stay on standard output.
TEST_F(FatalOutputDeathTest, FlushesWhatWasWritten) {
  EXPECT_EXIT(
      {
        tostdout(path.c_str());
        outdiscard();
        outwrite("a.obj: a.c \n");
        fatal("Imposible abrir \"%s\"", "b.c");
      },
      ExitedWithCode(1), Eq("Imposible abrir \"b.c\"\n"));
  EXPECT_EQ(contents(), "a.obj: a.c \n");
}

// When that flush fails too, the one message is still fatal's own.
TEST(FatalDeathTest, FailedFlushKeepsTheMessage) {
  EXPECT_EXIT(
      {
        tostdout("/dev/full");
        outdiscard();
        outwrite("a.obj: a.c \n");
        fatal("No se encuentra %s", "x.h");
      },
      ExitedWithCode(1), Eq("No se encuentra x.h\n"));
}

TEST(StrList, AddCopiesAndKeepsOrder) {
  strlist l;
  char word[] = "inc";
  listadd(l, word);
  ASSERT_NE(l.head, nullptr);
  EXPECT_EQ(l.head, l.tail);
  EXPECT_EQ(l.head->next, nullptr);
  EXPECT_NE(l.head->text, word);
  word[0] = 'X';
  EXPECT_STREQ(l.head->text, "inc");

  std::string longtext(100000, 'p');
  listadd(l, "sys");
  listadd(l, longtext.c_str());
  listadd(l, "");
  EXPECT_EQ(texts(l), (std::vector<std::string>{"inc", "sys", longtext, ""}));
  EXPECT_EQ(l.tail->next, nullptr);
  EXPECT_STREQ(l.tail->text, "");
  listclear(l);
}

TEST(StrList, ClearEmptiesAndTheListIsUsableAgain) {
  strlist l;
  listclear(l);
  EXPECT_EQ(l.head, nullptr);
  EXPECT_EQ(l.tail, nullptr);
  for (int round = 0; round < 3; round++) {
    listadd(l, "a.h");
    listadd(l, "b.h");
    listclear(l);
    EXPECT_EQ(l.head, nullptr);
    EXPECT_EQ(l.tail, nullptr);
    listadd(l, "c.h");
    EXPECT_EQ(l.head, l.tail);
    EXPECT_EQ(texts(l), std::vector<std::string>{"c.h"});
    listclear(l);
  }
}

// Many nodes: no 16-bit count anywhere.
TEST(StrList, HundredsOfThousandsOfEntries) {
  strlist l;
  for (int i = 0; i < 300000; i++)
    listadd(l, std::to_string(i).c_str());
  size_t n = 0;
  for (strnode* p = l.head; p; p = p->next, n++)
    ASSERT_EQ(p->text, std::to_string(n));
  EXPECT_EQ(n, 300000u);
  EXPECT_STREQ(l.tail->text, "299999");
  listclear(l);
}

}  // namespace

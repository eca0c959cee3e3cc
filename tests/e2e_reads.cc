// Files read to the end the host reports, however many reads that takes:
// a file past the largest single read, and files of /proc, which report no
// size and come a page at a time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/statvfs.h>
#include <unistd.h>

#include "tests/tree.h"

namespace {

namespace fs = std::filesystem;

long availablemib() {
  std::ifstream f("/proc/meminfo");
  std::string key;
  long kib;
  while (f >> key >> kib) {
    if (key == "MemAvailable:")
      return kib / 1024;
    f.ignore(256, '\n');
  }
  return 0;
}

// One read returns at most a little under 2 GiB: the include line after
// that must still count.
TEST(Reads, PastTheLargestSingleRead) {
#ifdef ZARN_SANITIZED
  GTEST_SKIP() << "built with sanitizers: a 2 GiB source is too slow and large there";
#endif
  if (availablemib() < 4096)
    GTEST_SKIP() << "less than 4 GiB of memory available";
  tree t;
  t.write("x.h", "");
  t.write("y.h", "");
  const std::string big = t.real() + "/big.c";
  {
    std::ofstream f(big, std::ios::binary);
    f << "#include \"x.h\"\n";
  }
  std::error_code ec;
  fs::resize_file(big, (uintmax_t(2) << 30) - 16, ec);
  if (ec)
    GTEST_SKIP() << "the file system cannot hold a 2 GiB file: " << ec.message();
  {
    std::ofstream f(big, std::ios::binary | std::ios::app);
    f << "\n#include \"y.h\"\n";
    if (!f)
      GTEST_SKIP() << "the file system cannot hold a 2 GiB file";
  }
  EXPECT_EQ(t.run({"big.c"}), (result{"big.obj: x.h y.h \n", "", 0}));
}

// /proc/crypto reports a size of 0 and is read a page at a time. Every
// word it holds, run as a source, gets its rule.
TEST(Reads, ProcFileAsResponseFile) {
  LINUXONLY("/proc");
  std::ifstream f("/proc/crypto");
  if (!f)
    GTEST_SKIP() << "no /proc/crypto";
  std::stringstream ss;
  ss << f.rdbuf();
  std::vector<std::string> words;
  for (std::string w; ss >> w;)
    words.push_back(w);
  if (words.size() < 100)
    GTEST_SKIP() << "/proc/crypto is too short to need several reads";
  tree t;
  for (const std::string& w : words) {
    if (w.find('/') != std::string::npos || w[0] == '-' || w[0] == '@' || w == "." || w == "..")
      GTEST_SKIP() << "a word of /proc/crypto cannot name a file here: " << w;
    t.write(w, "");
  }
  result r = t.run({"-t", "x", "@/proc/crypto"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want;
  for (size_t i = 0; i < words.size(); i++)
    want += "x: \n";
  EXPECT_EQ(r.out, want);
}

}  // namespace

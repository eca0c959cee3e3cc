// What only the Windows host has: device names, file attributes, real
// drive letters, 8.3 aliases, long paths, CR LF and write errors without
// SIGPIPE. Run on zarn.exe under Wine (tests/wine); skipped on Linux. Where
// a result comes from Wine rather than from Windows, the case says so.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include "tests/tree.h"

namespace {

// Under a timeout, so that a device that blocks shows as status 124.
result timed(const tree& t, const std::vector<std::string>& args) {
  std::vector<std::string> a{"10", zarnbinary()};
  a.insert(a.end(), args.begin(), args.end());
  return t.runprogram("/usr/bin/timeout", a);
}

}  // namespace

// A device name exists in every directory, as Windows says, and is never
// opened: CON, NUL, AUX, PRN, COM1, LPT1 and CONIN$, with an extension or a
// directory, end the run with the scanner's message and never hang.
TEST(Windows, DeviceNamesExistAndCannotBeOpened) {
  WINDOWSONLY("DOS device names");
  tree t;
  t.mkdir("sub");
  for (std::string dev :
       {"con", "aux.h", "nul", "NUL.TXT", "prn", "com1", "lpt1.h", "conin$", "sub\\aux.h"}) {
    SCOPED_TRACE(dev);
    t.write("s.c", inc(dev));
    // The message names the path as zarn built it: in lower case.
    std::string built = dev;
    for (char& c : built)
      c = char(tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(timed(t, {"s.c"}), (result{"", "Imposible abrir \"" + built + "\"\n", 1}));
    EXPECT_EQ(timed(t, {"-c", "s.c"}), (result{"", "Imposible abrir \"" + built + "\"\n", 1}));
  }
  // As a source and as a response file.
  EXPECT_EQ(timed(t, {"nul"}), (result{"", "Imposible abrir \"nul\"\n", 1}));
  EXPECT_EQ(timed(t, {"@con"}), (result{"", "fileargs: imposible abrir con\n", 1}));
  EXPECT_EQ(timed(t, {"@aux.rsp"}), (result{"", "fileargs: imposible abrir aux.rsp\n", 1}));
}

// The hidden and the system attribute leave a file out of the wildcard
// search, whatever its name. Wine keeps the attributes in the extended
// attribute user.DOSATTRIB of the Linux file; where the file system takes
// none, the case is skipped.
TEST(Windows, HiddenAndSystemFilesLeftOut) {
  WINDOWSONLY("file attributes");
  tree t;
  for (const char* f : {"a.c", "h.c", "s.c", "z.c"})
    t.write(f, "");
  for (auto [flag, file] : {std::pair{"+h", "h.c"}, {"+s", "s.c"}}) {
    result r = t.runprogram(winerunner(), {"attrib", flag, file});
    ASSERT_EQ(r.status, 0) << r;
    char buf[64];
    if (getxattr((t.real() + "/" + file).c_str(), "user.DOSATTRIB", buf, sizeof buf) <= 0)
      GTEST_SKIP() << "the file system keeps no extended attributes, where Wine stores DOS attributes";
  }
  EXPECT_EQ(t.run({"-s", "*.c"}), (result{"a.obj: a.c \nz.obj: z.c \n", "", 0}));
  // Named in full, as on DOS, they are not found by the search either and
  // are kept as typed; the file is still read.
  EXPECT_EQ(t.run({"-s", "H.C"}), (result{"H.obj: H.C \n", "", 0}));
}

// The search lists the directory and matches the long names itself: the
// system's pattern matching would also match the 8.3 alias of a.html
// (A~1.HTM or another, as the file system makes it) with *.htm.
TEST(Windows, ShortAliasesNeverMatch) {
  WINDOWSONLY("8.3 aliases");
  tree t;
  t.write("a.html", "");
  t.write("longname.cpp", "");
  t.write("b.htm", "");
  EXPECT_EQ(t.run({"-s", "*.htm"}), (result{"b.obj: b.htm \n", "", 0}));
  EXPECT_EQ(t.run({"-s", "*.c"}), (result{"", "Imposible abrir \"*.c\"\n", 1}));
}

// Drive letters are real drives: Wine's z: is the Linux root, so the tree
// is z: and its path; c: is the prefix's own drive, whose current
// directory is its root. A drive-relative name is relative to that
// drive's current directory: the tree's on z:, the current drive.
TEST(Windows, RealDrive) {
  WINDOWSONLY("real drive letters (Wine's z: is /)");
  tree t;
  t.write("a.c", inc("x.h"));
  t.write("x.h", "");
  std::string z = "z:" + t.real();
  for (char& c : z)
    if (c == '/')
      c = '\\';
  std::string lz = z;
  for (char& c : lz)
    c = char(tolower(static_cast<unsigned char>(c)));
  // The long rule is broken at 75 columns; its first word is the target.
  result r = t.run({z + "\\A.C"});
  EXPECT_EQ(r.status, 0) << r;
  EXPECT_EQ(r.out.rfind(lz + "\\a.obj: ", 0), 0u) << r;
  EXPECT_NE(r.out.find("\\x.h"), std::string::npos) << r;
  // The directory part of z:a.c is "z:", and a header beside it is looked
  // up as z:\x.h, at the drive's root, as DOS builds the name.
  EXPECT_EQ(t.run({"-s", "z:a.c"}), (result{"z:a.obj: z:a.c \n", "", 0}));
  EXPECT_EQ(t.run({"-s", "c:a.c"}), (result{"", "Imposible abrir \"c:a.c\"\n", 1}));
  EXPECT_EQ(t.run({"-s", "-c", "-i", "c:", "a.c"}), (result{"a.obj: a.c x.h \n", "", 0}));
}

// A path longer than 260 bytes is read (zarn.exe declares itself aware of
// long paths; Wine has no such limit).
TEST(Windows, PathLongerThan260Bytes) {
  WINDOWSONLY("the 260-byte limit");
  tree t;
  std::string deep;
  for (int i = 0; i < 12; i++)
    deep += std::string(30, char('a' + i)) + "/";
  t.write(deep + "a.c", inc("x.h"));
  t.write(deep + "x.h", "");
  ASSERT_GT(t.real().size() + deep.size(), 260u);
  std::string dos = deep;
  for (char& c : dos)
    if (c == '/')
      c = '\\';
  // Wine 8 refuses paths past 260 bytes in FindFirstFileA, where Windows
  // with long paths enabled lists them: then the run must end with
  // "Imposible leer", never give a rule without the file.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-c", dos + "a.c"}, std::vector<std::string>{"-c", "-s", deep + "*.C"}}) {
    result r = t.run(args);
    if (r.status == 0)
      EXPECT_EQ(r.out.find(dos + "a.obj: "), 0u) << r;
    else
      EXPECT_EQ(r.err.rfind("Imposible leer \"", 0), 0u) << r;
    EXPECT_EQ(r.status == 0, r.out.find("x.h") != std::string::npos) << r;
  }
}

// Response files and sources with CR LF give the rules of LF text.
TEST(Windows, CrLfInputs) {
  WINDOWSONLY("CR LF texts");
  tree t;
  t.write("a.c", "#include \"x.h\"\r\n#include <y.h>\r\n");
  t.write("x.h", "");
  t.write("inc/y.h", "");
  t.write("lista", "-s\r\n-i inc\r\na.c\r\n");
  EXPECT_EQ(t.run({"@lista"}), (result{"a.obj: a.c x.h inc\\y.h \n", "", 0}));
}

// A write error is a message and status 1, never a signal: a closed
// standard output, a full disk, and a pipe whose reader has gone.
TEST(Windows, WriteErrors) {
  WINDOWSONLY("write errors without SIGPIPE");
  tree t;
  t.write("a.c", "");
  const result failed{"", "Imposible escribir la salida\n", 1};
  EXPECT_EQ(t.run({"a.c"}, "", {stdoutmode::closed, ""}), failed);
  EXPECT_EQ(t.run({"a.c"}, "", {stdoutmode::file, "/dev/full"}), failed);
}

TEST(Windows, ReaderGone) {
  WINDOWSONLY("write errors without SIGPIPE");
  tree t;
  t.write("a.c", "");
  // The reader closes its end at once; zarn.exe starts after that.
  std::vector<std::string> argv{"-c", "{ \"$@\"; printf 'status %d\\r\\n' $? >&2; } | (exec 0<&-; sleep 2)",
                                "sh", zarnbinary(), "a.c"};
  EXPECT_EQ(t.runprogram("/bin/sh", argv), (result{"", "Imposible escribir la salida\nstatus 1\n", 0}));
}

// The C run-time's own wildcard expansion is off: a set in brackets, which
// MinGW's expansion would match against a.c, is a plain name to zarn.
TEST(Windows, NoRunTimeGlobbing) {
  WINDOWSONLY("the C run-time's argument globbing");
  tree t;
  t.write("a.c", "");
  EXPECT_EQ(t.run({"-s", "[ab].c"}), (result{"", "Imposible abrir \"[ab].c\"\n", 1}));
}

// System services: path search, full paths, path splitting, program path,
// text files with their result codes.
#include "platform/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Binary mode brings CR, LF and Ctrl-Z back byte for byte. A file that cannot be opened gives the
// same empty text as an empty file, so a caller who cares must check separately that it exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream is a temporary: it is destroyed at the end of the statement, which flushes and closes
// the file before the next line runs. An existing file is truncated, the parent directory must
// already be there, and a failure is silent.
void put(const fs::path& p, const std::string& body) {
    std::ofstream(p, std::ios::binary) << body;
}

// A fresh directory per test under the build's scratch area; the current
// directory is moved there and back.
class Dos : public ::testing::Test {
  protected:
    // The old directory has to be saved before the move, or TearDown could not go back. Clearing
    // the scratch directory first keeps files of an earlier run from satisfying a search or an
    // existence check.
    void SetUp() override {
        dir_ = fs::path(OBRAVIK_TEST_TMP) / "platform-dos" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        old_cwd_ = fs::current_path();
        fs::current_path(dir_);
        // Reading the code clears it, so one left over from an earlier test cannot be taken for
        // this test's result.
        ioresult();
    }
    // Runs after a failed ASSERT too, so neither the working directory nor a replaced program path
    // leaks into the next test.
    void TearDown() override {
        fs::current_path(old_cwd_);
        set_program_path("");
    }
    fs::path dir_, old_cwd_;
};

TEST_F(Dos, FsearchTriesTheCurrentDirectoryThenEachListedDirectory) {
    fs::create_directories("one");
    fs::create_directories("two");
    fs::create_directories("three/EGAVGA.BGI");  // a directory of that name is not a find
    put("two/EGAVGA.BGI", "2");
    put("one/HERC.BGI", "1");
    put("two/HERC.BGI", "2");
    // Each entry has its own trap: "three" holds only a directory of the wanted name, the double
    // colon makes an empty entry, and "one/" already ends in a slash, which must not be doubled in
    // the result.
    std::string list =
        (dir_ / "three").string() + "::" + (dir_ / "one").string() + "/:" + (dir_ / "two").string();

    EXPECT_EQ(fsearch("EGAVGA.BGI", list), (dir_ / "two" / "EGAVGA.BGI").string());
    EXPECT_EQ(fsearch("HERC.BGI", list), (dir_ / "one").string() + "/HERC.BGI");  // first in the list
    // The list is unchanged, yet the answer turns from the path in "one" into the bare name: a
    // find in the current directory is returned as it was asked for, not expanded.
    put("HERC.BGI", "here");
    EXPECT_EQ(fsearch("HERC.BGI", list), "HERC.BGI");  // the current directory comes first
    EXPECT_EQ(fsearch("CGA.BGI", list), "");
    EXPECT_EQ(fsearch("", list), "");
    EXPECT_EQ(fsearch("CGA.BGI", ""), "");
    EXPECT_EQ(fsearch("one", list), "");  // directories are not files
    EXPECT_EQ(fsearch("one/HERC.BGI", ""), "one/HERC.BGI");
    EXPECT_EQ(fsearch((dir_ / "two/HERC.BGI").string(), ""), (dir_ / "two/HERC.BGI").string());
}

TEST_F(Dos, FexpandGivesAnAbsoluteNormalisedPath) {
    // Asked of the system rather than taken from dir_, which might name the same directory through
    // a symbolic link.
    std::string cwd = fs::current_path().string();
    struct Case {
        std::string in, out;
    };
    // The paths are worked out as text: "a/../b" becomes cwd/b although the fresh directory holds
    // no "a". A ".." at the root stays at the root. A trailing slash is kept ("a//b/"), but a
    // trailing ".." leaves none ("/a/b/.." gives "/a").
    const Case cases[] = {
        {"OBRAVIK.HLP", cwd + "/OBRAVIK.HLP"},
        {"./a/./b", cwd + "/a/b"},
        {"a/../b", cwd + "/b"},
        {"a//b/", cwd + "/a/b/"},
        {"/usr/lib/../bin", "/usr/bin"},
        {"/../../x", "/x"},
        {"/", "/"},
        {"/a/b/..", "/a"},
        {"", cwd},
    };
    for (const Case& c : cases) EXPECT_EQ(fexpand(c.in), c.out) << c.in;
}

TEST_F(Dos, FsplitTable) {
    struct Case {
        const char* in;
        const char* dir;
        const char* name;
        const char* ext;
    };
    // The directory runs through the last slash and the extension starts at the last dot after it,
    // so the dot in "a.b/c" does not count. ".profile" is all extension, while ".." is a name
    // without one. In each row the three parts joined give back the input.
    const Case cases[] = {
        {"/usr/lib/obravik/OBRAVIK.HLP", "/usr/lib/obravik/", "OBRAVIK", ".HLP"},
        {"OBRAVIK", "", "OBRAVIK", ""},
        {"a.b/c", "a.b/", "c", ""},
        {"dir/archive.tar.gz", "dir/", "archive.tar", ".gz"},
        {"/bin/", "/bin/", "", ""},
        {"/", "/", "", ""},
        {"", "", "", ""},
        {"x/.profile", "x/", "", ".profile"},
        {"name.", "", "name", "."},
        {"x/..", "x/", "..", ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that an output fsplit leaves untouched fails the rows that expect
        // an empty part.
        std::string d = "junk", n = "junk", e = "junk";
        fsplit(c.in, d, n, e);
        EXPECT_EQ(d, c.dir) << c.in;
        EXPECT_EQ(n, c.name) << c.in;
        EXPECT_EQ(e, c.ext) << c.in;
    }
}

TEST_F(Dos, JoinPathAndRegularFile) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    // A slash is added only when the directory is not empty and does not end in one. An empty
    // directory must give the bare name: "/EGAVGA.BGI" would point at the root.
    const Case cases[] = {
        {"/opt/obravik", "EGAVGA.BGI", "/opt/obravik/EGAVGA.BGI"},
        {"/opt/obravik/", "EGAVGA.BGI", "/opt/obravik/EGAVGA.BGI"},
        {"", "EGAVGA.BGI", "EGAVGA.BGI"},
        {"/", "x", "/x"},
        {"rel", "", "rel/"},
    };
    for (const Case& c : cases) EXPECT_EQ(join_path(c.dir, c.name), c.joined) << c.dir << " + " << c.name;

    put(dir_ / "file.txt", "x");
    EXPECT_TRUE(is_regular_file((dir_ / "file.txt").string()));
    EXPECT_FALSE(is_regular_file(dir_.string()));
    EXPECT_FALSE(is_regular_file((dir_ / "missing").string()));
    EXPECT_FALSE(is_regular_file(""));
    // It exists and can be opened, but it is a character device, so a test of mere existence would
    // wrongly accept it.
    EXPECT_FALSE(is_regular_file("/dev/null"));
}

TEST_F(Dos, ProgramPathAndArguments) {
    // Kept before the path is replaced, to show later that the real one comes back.
    std::string self = program_path();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_TRUE(fs::exists(self));
    set_program_path("/opt/obravik/obravik");
    EXPECT_EQ(program_path(), "/opt/obravik/obravik");
    set_program_path("");
    EXPECT_EQ(program_path(), self);

    char a0[] = "obravik", a1[] = "/m", a2[] = "x";
    char* argv[] = {a0, a1, a2, nullptr};
    set_program_args(3, argv);
    EXPECT_EQ(program_args(), (std::vector<std::string>{"/m", "x"}));
    // The array still holds "/m" and "x", so the count alone sets the end of the list. The call
    // also replaces the earlier list instead of adding to it.
    set_program_args(1, argv);
    EXPECT_TRUE(program_args().empty());

    ::setenv("OBRAVIK_TEST_VARIABLE", "a:b", 1);
    EXPECT_EQ(get_env("OBRAVIK_TEST_VARIABLE"), "a:b");
    ::unsetenv("OBRAVIK_TEST_VARIABLE");
    EXPECT_EQ(get_env("OBRAVIK_TEST_VARIABLE"), "");
}

TEST_F(Dos, OpeningGivesTheRunTimeCodes) {
    TextFile f;
    f.assign("missing.txt");
    f.reset();
    EXPECT_EQ(ioresult(), 2);
    EXPECT_EQ(ioresult(), 0);  // reading the code clears it
    EXPECT_FALSE(f.is_open());

    // Code 3 means that the directory is missing, code 2 above that only the file is. rewrite()
    // gives 3 as well, since it creates a file but no directories.
    f.assign("no/such/dir/file.txt");
    f.reset();
    EXPECT_EQ(ioresult(), 3);
    f.rewrite();
    EXPECT_EQ(ioresult(), 3);

    fs::create_directories("adir");
    f.assign("adir");
    f.reset();
    EXPECT_EQ(ioresult(), 5);
    f.rewrite();
    EXPECT_EQ(ioresult(), 5);

    put("locked.txt", "x");
    ::chmod("locked.txt", 0);
    f.assign("locked.txt");
    f.reset();
    // Fetched outside the condition, so that the code is cleared for root as well and does not
    // reach the checks below.
    int code = ioresult();
    if (::geteuid() != 0) {
        EXPECT_EQ(code, 5);  // root reads anything
    }
    ::chmod("locked.txt", 0644);

    // Operations on a file that is not open.
    TextFile closed;
    closed.assign("missing.txt");
    std::string line;
    long v = 0;
    EXPECT_FALSE(closed.readln(line));
    EXPECT_EQ(ioresult(), 103);
    EXPECT_FALSE(closed.read_int(v));
    EXPECT_EQ(ioresult(), 103);
    EXPECT_FALSE(closed.write("x"));
    EXPECT_EQ(ioresult(), 103);
    closed.close();
    EXPECT_EQ(ioresult(), 103);
    // A closed file counts as being at its end, so a loop that runs until eof() stops even when
    // the open failed. The code is set all the same.
    EXPECT_TRUE(closed.eof());
    EXPECT_EQ(ioresult(), 103);
}

TEST_F(Dos, ResetOfAFifoOrDeviceDoesNotBlock) {
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    TextFile f;
    f.assign("pipe");
    f.reset();  // no writer: a blocking open would hang here
    EXPECT_EQ(ioresult(), 5);
    EXPECT_FALSE(f.is_open());
    f.rewrite();  // no reader either
    EXPECT_NE(ioresult(), 0);
    EXPECT_FALSE(f.is_open());

    f.assign("/dev/null");
    f.reset();
    EXPECT_EQ(ioresult(), 5);
}

// Of a line only the part asked for is held; the rest is read past, so a
// line of many megabytes costs no memory.
TEST_F(Dos, ALineIsKeptOnlyAsFarAsAsked) {
    // The first line is ten letters and 8,388,608 z's. After "abcd" is taken from it, the next
    // read must start at "short" and not at "efghij".
    put("long.txt", "abcdefghij" + std::string(8u << 20, 'z') + "\r\nshort\r\n" + std::string(100, 'q'));
    TextFile f;
    f.assign("long.txt");
    f.reset();
    ASSERT_EQ(ioresult(), 0);
    std::string line;
    EXPECT_TRUE(f.readln(line, 4));
    EXPECT_EQ(line, "abcd");
    // The size would be 4 even if the whole line had been read and then cut; the capacity shows
    // how much was really held.
    EXPECT_LT(line.capacity(), 4096u);
    EXPECT_TRUE(f.readln(line, 10));
    EXPECT_EQ(line, "short");  // the CR of a line within the limit still goes
    EXPECT_TRUE(f.skip_line());
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(ioresult(), 0);
}

TEST_F(Dos, ReadingNumbersAndLines) {
    put("help.txt", "  3 12\r\n-7\t$1F\nfirst line\r\nsecond\n\nlast without end");
    TextFile f;
    f.assign("help.txt");
    f.reset();
    ASSERT_EQ(ioresult(), 0);
    long v = 0;
    // Blanks, tabs and line ends all separate numbers, so -7 is found past the CR LF after 12. "$"
    // marks hexadecimal: $1F is 1 * 16 + 15 = 31.
    for (long want : {3L, 12L, -7L, 31L}) {
        ASSERT_TRUE(f.read_int(v));
        EXPECT_EQ(ioresult(), 0);
        EXPECT_EQ(v, want);
    }
    std::string line = "x";
    EXPECT_TRUE(f.readln(line));  // the rest of the number's line
    EXPECT_EQ(line, "");
    EXPECT_TRUE(f.readln(line));
    EXPECT_EQ(line, "first line");  // CR LF ends a line
    EXPECT_TRUE(f.skip_line());
    EXPECT_FALSE(f.eof());
    // An empty line is still a line and gives true, unlike the read past the end below, which
    // gives the same empty text with false.
    EXPECT_TRUE(f.readln(line));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(f.readln(line));
    EXPECT_EQ(line, "last without end");
    EXPECT_TRUE(f.eof());
    EXPECT_FALSE(f.readln(line));  // nothing left: an empty text, no error
    EXPECT_EQ(line, "");
    EXPECT_EQ(ioresult(), 0);
    EXPECT_FALSE(f.read_int(v));
    EXPECT_EQ(ioresult(), 106);
    f.close();
    EXPECT_EQ(ioresult(), 0);
    EXPECT_FALSE(f.is_open());
}

TEST_F(Dos, ReadIntRejectsWhatIsNotANumber) {
    struct Case {
        const char* text;
        bool ok;
        long value;
    };
    // A number must end at white space or at the end of the text: "+5 x" gives 5, but "12abc" is
    // refused whole, not read as 12. One past either range check is refused rather than wrapped:
    // 9223372036854775807 passes and 9223372036854775808 does not. The lowest value is written as
    // a subtraction because its digits alone do not fit a long.
    const Case cases[] = {
        {"42", true, 42},
        {"+5 x", true, 5},
        {"\n\n  -0\n", true, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"$G", false, 0},
        {"", false, 0},
        {"   \n  ", false, 0},
        {"9223372036854775807", true, 9223372036854775807L},
        {"-9223372036854775808", true, -9223372036854775807L - 1},
        {"9223372036854775808", false, 0},
        {"99999999999999999999999", false, 0},
        {"7\x1A"
         "8",
         true, 7},  // Ctrl-Z ends the text
        {"\x1A"
         "8",
         false, 0},
    };
    for (const Case& c : cases) {
        put("n.txt", c.text);
        TextFile f;
        f.assign("n.txt");
        f.reset();
        ASSERT_EQ(ioresult(), 0);
        // A value no row expects, so a success that never stored its result is noticed.
        long v = -1;
        EXPECT_EQ(f.read_int(v), c.ok) << c.text;
        EXPECT_EQ(ioresult(), c.ok ? 0 : 106) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(Dos, WritingCreateNewAndErase) {
    TextFile f;
    f.assign("out.txt");
    f.rewrite();
    ASSERT_EQ(ioresult(), 0);
    EXPECT_TRUE(f.write("abc\n"));
    EXPECT_EQ(ioresult(), 0);
    f.close();
    EXPECT_EQ(slurp("out.txt"), "abc\n");

    // No new assign() is needed: the name outlives close().
    f.rewrite();  // truncates
    f.write("z");
    f.close();
    EXPECT_EQ(slurp("out.txt"), "z");

    f.create_new();  // never touches an existing file
    EXPECT_NE(ioresult(), 0);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(slurp("out.txt"), "z");

    TextFile n;
    n.assign("new.txt");
    n.create_new();
    ASSERT_EQ(ioresult(), 0);
    n.write("fresh");
    // The refusal must leave the open file unharmed, which the text read back after close()
    // confirms.
    n.erase();  // refused while open
    EXPECT_EQ(ioresult(), 5);
    n.close();
    EXPECT_EQ(slurp("new.txt"), "fresh");
    n.erase();
    EXPECT_EQ(ioresult(), 0);
    EXPECT_FALSE(fs::exists("new.txt"));
    n.erase();
    EXPECT_EQ(ioresult(), 2);
}

TEST(Memory, SensibleFreeMemory) {
    long m = memavail();
    EXPECT_GT(m, 0);
    // The upper bound is 2147483647, the largest signed 32-bit value, and it holds even where long
    // has 64 bits.
    EXPECT_LE(m, 0x7FFFFFFFL);
    EXPECT_GT(maxavail(), 0);
    EXPECT_LE(maxavail(), 0x7FFFFFFFL);
}

}  // namespace

// Output files: written whole through a temporary file, never through what
// is no file, and appended whole under a lock.
#include "services/outfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/language.h"

namespace fs = std::filesystem;

namespace {

// Tests the writing of output files against a real directory, looking at the contents and at the
// names left behind. Single files, groups given in one call and an OutputSet driven step by step
// are each written, then made to fail, and the old contents must survive the failure. A set is
// used in the order add, write, commit; its new contents stay in temporary files until the commit.
// Since names() lists the whole directory, a forgotten temporary file shows up as an extra name.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class OutFile : public ::testing::Test {
  protected:
    // Each test has a directory under its own name, emptied before the test and not after it, so
    // leftovers of an earlier run cannot enter names() and the results of a failed test remain to
    // be looked at.
    void SetUp() override {
        dir_ = fs::path(OBRAVIK_TEST_TMP) / "platform-outfile" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Sorted, because a directory iterator gives its entries in no fixed order and the tests
    // compare whole lists.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir_)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

}  // namespace

TEST_F(OutFile, AFileIsReplacedWholeAndALinkIsNotWrittenThrough) {
    // The stream is a temporary object, closed at the end of the statement, so the contents are in
    // the file before it is used.
    std::ofstream(dir_ / "out") << "old";
    std::ofstream(dir_ / "target") << "theirs";
    // The target is relative to the link's own directory, not to the working directory of the
    // test.
    fs::create_symlink("target", dir_ / "link");
    std::string error;
    ASSERT_TRUE(write_file_atomically(at("out"), "new contents", error)) << error;
    ASSERT_TRUE(write_file_atomically(at("link"), "mine", error)) << error;
    // Empty contents are still a file: "fresh" has to exist afterwards.
    ASSERT_TRUE(write_file_atomically(at("fresh"), "", error)) << error;
    EXPECT_EQ(slurp(dir_ / "out"), "new contents");
    EXPECT_FALSE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(slurp(dir_ / "link"), "mine");
    EXPECT_EQ(slurp(dir_ / "target"), "theirs");
    EXPECT_TRUE(fs::exists(dir_ / "fresh"));
    EXPECT_EQ(names(),
              (std::vector<std::string>{"fresh", "link", "out", "target"}));  // no temporary file left

    AtomicWriteOptions keep;
    keep.keep_existing = true;
    EXPECT_FALSE(write_file_atomically(at("out"), "other", error, keep));
    // errno is part of the answer here: it tells a name already taken from other failures, and is
    // checked before any other file operation can change it.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(slurp(dir_ / "out"), "new contents");
    // Still the four names from above, so the refused write left no temporary file either.
    EXPECT_EQ(names().size(), 4u);
}

TEST_F(OutFile, WhatIsNoFileIsRefusedWithItsKind) {
    const ScopedLanguage english("en");  // its messages in English
    // Opening a FIFO for writing blocks while nobody reads it, so a call that opened it before
    // looking at its kind could hang here.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_directories(dir_ / "dir");
    fs::create_symlink("fifo", dir_ / "to-fifo");
    struct Case {
        std::string path, says;
    } cases[] = {
        {at("fifo"), at("fifo") + ": a FIFO, not an output file"},
        {at("dir"), at("dir") + ": a directory, not an output file"},
        {at("to-fifo"), at("to-fifo") + ": a symbolic link to a FIFO, not an output file"},
        {"/dev/null", "/dev/null: a device, not an output file"},
        {"", "no file name given"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(output_path_acceptable(c.path, error)) << c.path;
        EXPECT_EQ(error, c.says);
        // Cleared so that the next comparison cannot pass on the message of the call before.
        error.clear();
        EXPECT_FALSE(write_file_atomically(c.path, "x", error)) << c.path;
        EXPECT_EQ(error, c.says);
        EXPECT_FALSE(append_file_locked(c.path, "x", error)) << c.path;
    }
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
    EXPECT_TRUE(fs::is_empty(dir_ / "dir"));
}

// Files written as one output: when one cannot be written, none is replaced.
TEST_F(OutFile, FilesWrittenTogetherAreAllKeptOrNone) {
    const ScopedLanguage english("en");  // its messages in English
    std::ofstream(dir_ / "a") << "old a";
    std::string error;
    // The file that can be written stands first and the one in a directory that does not exist
    // second, so a writer that finished them one by one would already have replaced "a".
    std::vector<OutputFile> broken = {{at("a"), "new a"}, {at("missing/b"), "new b"}};
    EXPECT_FALSE(write_files_atomically(broken, error));
    EXPECT_NE(error.find(at("missing/b")), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(slurp(dir_ / "a"), "old a");
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));

    std::vector<OutputFile> good = {{at("a"), "new a"}, {at("b"), "new b"}};
    ASSERT_TRUE(write_files_atomically(good, error)) << error;
    EXPECT_EQ(slurp(dir_ / "a"), "new a");
    EXPECT_EQ(slurp(dir_ / "b"), "new b");
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
}

// The outputs of one set are renamed together: a rename refused half way
// (here the second name has become a directory that holds a file) puts the
// first name's old file back, and a name that held nothing holds nothing.
TEST_F(OutFile, ASetWhoseRenameIsRefusedHalfWayPutsEveryNameBack) {
    // With an old "a" the undoing has to restore it; without one it has to remove the new file.
    for (bool first_existed : {true, false}) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (first_existed) std::ofstream(dir_ / "a") << "old a";
        std::string error;
        OutputSet set;
        const int a = set.add(at("a"), error), b = set.add(at("b"), error);
        // add gives the number by which write knows the file; a negative one means failure.
        ASSERT_GE(a, 0) << error;
        ASSERT_GE(b, 0) << error;
        ASSERT_TRUE(set.write(a, "new a", error)) << error;
        ASSERT_TRUE(set.write(b, "new b", error)) << error;
        // Made only after both writes, so that the commit is what meets it: a file cannot be
        // renamed onto a directory.
        fs::create_directories(dir_ / "b");
        std::ofstream(dir_ / "b" / "inside") << "x";
        EXPECT_FALSE(set.commit(error));
        EXPECT_NE(error.find(at("b")), std::string::npos) << error;
        if (first_existed) {
            EXPECT_EQ(slurp(dir_ / "a"), "old a");
            // "b" in these lists is the directory made above; neither temporary file remains.
            EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
        } else {
            EXPECT_EQ(names(), (std::vector<std::string>{"b"}));
        }
        EXPECT_TRUE(fs::is_directory(dir_ / "b"));
    }
    // A set that is dropped without a commit leaves nothing behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
        std::string error;
        OutputSet set;
        const int a = set.add(at("a"), error);
        ASSERT_TRUE(set.write(a, "never kept", error)) << error;
        // The name "a" is not taken yet.
        EXPECT_EQ(names().size(), 1u);  // its temporary file
    }
    // The set went out of scope at the brace above, and its destruction removed the temporary
    // file.
    EXPECT_TRUE(names().empty());
}

TEST_F(OutFile, AppendsFollowEachOtherWhole) {
    std::string error;
    ASSERT_TRUE(append_file_locked(at("log"), "first ", error)) << error;
    ASSERT_TRUE(append_file_locked(at("log"), "second", error)) << error;
    EXPECT_EQ(slurp(dir_ / "log"), "first second");
    // The append creates a missing file, as the first one above did, but not a missing directory.
    EXPECT_FALSE(append_file_locked(at("no-dir/log"), "x", error));
    EXPECT_NE(error.find(at("no-dir/log")), std::string::npos) << error;
}

// Output files of the whole program: what was at a path before a run is
// never destroyed by a write that fails, nothing that is no file is written
// through, and every output that could not be kept is a failed run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t printout_bytes = 30803;  // the stream of the result screen for P = 0.6

// Runs obravik with the file size limited to kib KiB, as on a disk that
// fills up while the program writes.
RunResult run_with_file_limit(int kib, const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> sh = {"-c", "ulimit -f " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                                   OBRAVIK_BINARY};
    sh.insert(sh.end(), args.begin(), args.end());
    return run_binary("/bin/sh", sh, cwd);
}

// The names in dir apart from the runner's own stdout and stderr files.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n != ".stdout" && n != ".stderr") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A batch write that fails half way (here the file size limit; a full disk
// fails the same way) ends with a message naming the file and the cause and
// a non-zero status; the old file, a symbolic link and the file it points to
// stay as they were, and no part of the new file is left behind.
TEST(OutputFiles, AFailedBatchWriteKeepsWhatWasThere) {
    fs::path d = fresh_dir("outputs-fail");
    const std::string old_png = "an older picture", old_prn = "older printouts", target = "somebody's file";
    struct Case {
        std::vector<std::string> args;
        std::string names;  // the file named in the message
        int limit_kib = 4;
    } cases[] = {
        {{"--plot", "0.6", "--png", "old.png"}, "old.png"},
        {{"--plot", "0.6", "--png", "link.png"}, "link.png"},
        {{"--plot", "0.6", "--print-to", "old.prn"}, "old.prn"},
        {{"--plot", "0.6", "--print-to", "new.prn"}, "new.prn"},
        // The picture fits, the printout does not: the picture is not kept either.
        {{"--plot", "0.6", "--png", "old.png", "--print-to", "new.prn"}, "new.prn", 16},
        {{"--plot", "0.6", "--png", "new.png", "--print-to", "old.prn"}, "old.prn", 16},
    };
    for (const Case& c : cases) {
        fs::path w = fresh_dir("outputs-fail/" + c.names + std::to_string(c.limit_kib));
        std::ofstream(w / "old.png") << old_png;
        std::ofstream(w / "old.prn") << old_prn;
        std::ofstream(w / "target.txt") << target;
        fs::create_symlink("target.txt", w / "link.png");
        RunResult r = run_with_file_limit(c.limit_kib, in_english(c.args), w);
        EXPECT_EQ(r.status, 5) << c.names << ": " << r.err;
        EXPECT_NE(r.err.find(c.names + ": File too large"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(w / "old.png"), old_png);
        EXPECT_EQ(slurp(w / "old.prn"), old_prn);
        EXPECT_TRUE(fs::is_symlink(w / "link.png"));
        EXPECT_EQ(slurp(w / "target.txt"), target);
        EXPECT_EQ(names_in(w), (std::vector<std::string>{"link.png", "old.png", "old.prn", "target.txt"}));
    }
}

// A written output replaces the file at its name whole; a symbolic link at
// the name is replaced too, and the file it pointed to is never written.
TEST(OutputFiles, AWholeOutputReplacesTheNameNotWhatALinkPointsTo) {
    fs::path d = fresh_dir("outputs-ok");
    std::ofstream(d / "target.txt") << "somebody's file";
    fs::create_symlink("target.txt", d / "link.png");
    std::ofstream(d / "old.prn") << "older printouts";
    RunResult r = run_obravik({"--plot", "0.6", "--png", "link.png", "--print-to", "old.prn"}, d);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::is_symlink(d / "link.png"));
    EXPECT_EQ(read_png(d / "link.png").width, 640);
    EXPECT_EQ(slurp(d / "target.txt"), "somebody's file");
    EXPECT_EQ(fs::file_size(d / "old.prn"), printout_bytes);
    EXPECT_EQ(names_in(d), (std::vector<std::string>{"link.png", "old.prn", "target.txt"}));
}

// A FIFO, a device or a directory is no output file: refused at once with a
// message (a FIFO without a reader would block for ever), and left alone.
TEST(OutputFiles, WhatIsNoFileIsRefusedAndLeftAlone) {
    fs::path d = fresh_dir("outputs-refused");
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
    fs::create_directories(d / "dir");
    fs::create_symlink("fifo", d / "to-fifo");
    struct Case {
        std::string option, path, says;
    } cases[] = {
        {"--png", "fifo", "fifo: a FIFO, not an output file"},
        {"--print-to", "fifo", "fifo: a FIFO, not an output file"},
        {"--png", "to-fifo", "to-fifo: a symbolic link to a FIFO, not an output file"},
        {"--png", "dir", "dir: a directory, not an output file"},
        {"--print-to", "/dev/full", "/dev/full: a device, not an output file"},
        {"--png", "/dev/full", "/dev/full: a device, not an output file"},
    };
    for (const Case& c : cases) {
        RunResult r = run_obravik({"--lang", "en", "--plot", "0.6", c.option, c.path}, d);
        EXPECT_EQ(r.status, 5) << c.option << " " << c.path;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_fifo(d / "fifo"));
    EXPECT_TRUE(fs::is_symlink(d / "to-fifo"));
    EXPECT_TRUE(fs::is_directory(d / "dir"));
    EXPECT_TRUE(fs::is_empty(d / "dir"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Snapshots that cannot be written make the run a failed one.
TEST(OutputFiles, SnapshotsThatCannotBeWrittenFailTheRun) {
    fs::path d = fresh_dir("outputs-snapshot");
    std::ofstream(d / "taken") << "a file, not a directory";
    for (const auto& [language, says] :
         {std::pair{"pl", "obravik: zapis ekranow (--snapshot): nie mozna utworzyc taken/shots: "},
          std::pair{"en", "obravik: snapshot: cannot create taken/shots: "}}) {
        RunResult r = run_obravik({"--lang", language, "--keys", "Esc", "--snapshot", "taken/shots"}, d);
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }
    EXPECT_EQ(slurp(d / "taken"), "a file, not a directory");
    RunResult ok = run_obravik({"--lang", "en", "--keys", "Esc", "--snapshot", "shots"}, d);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(fs::exists(d / "shots/000.txt"));
}

// A printout that cannot be kept (a file printer, or the virtual printer
// that keeps each printout as files) is told on the screen at the time of
// that printout (the printer dialog), named on the standard error, and
// leaves nothing of itself behind.
TEST(OutputFiles, AnInteractivePrintoutThatCannotBeKeptShowsTheDialogAtOnce) {
    const std::string before(20 * 1024, '#');  // older printouts
    struct Case {
        std::string name;
        std::vector<std::string> printer;
        int limit_kib;  // the snapshots fit, the printout does not
        std::string says;
    } cases[] = {
        {"file", {"--printer", "out.prn"}, 40, "drukarka out.prn: Plik jest za duzy (wydruku nie zachowano)"},
        {"virtual", {}, 16, "drukarka wirtualna stracila wydruk: obravik-print-000.prn: Plik jest za duzy"},
    };
    for (const Case& c : cases) {
        fs::path d = fresh_dir("outputs-printer-full-" + c.name);
        std::ofstream(d / "out.prn") << before;
        std::vector<std::string> args = {"--keys", "Enter S Enter D x Esc Esc Esc T", "--snapshot", "snap"};
        args.insert(args.end(), c.printer.begin(), c.printer.end());
        RunResult r = run_with_file_limit(c.limit_kib, args, d);  // the messages in Polish
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(slurp(d / "out.prn"), before);
        EXPECT_EQ(names_in(d), (std::vector<std::string>{"out.prn", "snap"})) << c.name;
        Picture plot = read_png(d / "snap/003.png");
        Picture dialog = read_png(d / "snap/004.png");
        Picture back = read_png(d / "snap/006.png");
        ASSERT_EQ(plot.width, 640) << c.name;
        ASSERT_EQ(dialog.width, 640) << c.name;
        EXPECT_NE(plot.rgb, dialog.rgb);
        EXPECT_EQ(plot.rgb, back.rgb);
        const uint8_t* px = &dialog.rgb[(250 * 640 + 435) * 3];  // the red dialog box
        EXPECT_EQ(px[0], 0xAA) << c.name;
        EXPECT_EQ(px[1], 0x00) << c.name;
    }
}

// Programs printing into one file at the same time: every printout arrives
// whole, one after the other.
TEST(OutputFiles, ConcurrentPrintoutsIntoOneFileStayWhole) {
    fs::path d = fresh_dir("outputs-concurrent");
    RunResult one = run_obravik({"--plot", "0.6", "--print-to", "one.prn"}, d);
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string whole = slurp(d / "one.prn");
    ASSERT_EQ(whole.size(), printout_bytes);
    const int programs = 6;
    std::string script =
        "for i in 1 2 3 4 5 6; do \"$0\" --keys 'Enter S Enter D Esc Esc T' --printer shared.prn & done; "
        "wait";
    RunResult r = run_binary("/bin/sh", {"-c", script, OBRAVIK_BINARY}, d);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string all = slurp(d / "shared.prn");
    ASSERT_EQ(all.size(), programs * whole.size());
    for (int i = 0; i < programs; ++i)
        EXPECT_EQ(all.compare(static_cast<std::size_t>(i) * whole.size(), whole.size(), whole), 0)
            << "printout " << i;
}

// Figures that the standard output cannot take are a failed run, not a quiet one.
TEST(OutputFiles, AStandardOutputThatCannotTakeTheFiguresFailsTheRun) {
    fs::path d = fresh_dir("outputs-stdout");
    for (const char* task : {"--ranges", "--boundary"}) {
        RunResult r = run_binary(
            "/bin/sh", {"-c", "exec \"$0\" --lang en \"$1\" 0.6 >/dev/full", OBRAVIK_BINARY, task}, d);
        EXPECT_EQ(r.status, 5) << task;
        EXPECT_NE(r.err.find("cannot write the standard output: No space left on device"), std::string::npos)
            << r.err;
    }
}

namespace {

// The names in dir as a sorted list with their contents.
std::vector<std::pair<std::string, std::string>> contents_of(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> all;
    for (const std::string& n : names_in(dir))
        all.emplace_back(n, fs::is_regular_file(dir / n) ? slurp(dir / n) : std::string("(not a file)"));
    return all;
}

}  // namespace

// A task whose outputs cannot all be written leaves every one of its names
// as it was: the outputs already made wait beside their names and are
// taken back, never renamed over the older files.
TEST(OutputFiles, ATaskKeepsAllOfItsFilesOrNone) {
    // clang-format off
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> old_files;  // written first with "old NAME"
        std::vector<std::string> dirs;       // made first
        bool needs_module = false;
    } cases[] = {
        // The fourth picture of ten cannot be written (its name is a
        // directory): the three before it are not kept.
        {"numbered pictures", {"--plot", "0:1:10", "--png", "p.png"}, {"p-001.png", "p-002.png", "p-003.png"},
         {"p-004.png"}},
        // The picture's folder is missing: the animation is not kept.
        {"animation and picture", {"--plot", "0:1:3", "--gif", "s.gif", "--png", "pics/p.png"}, {"s.gif"}, {},
         true},
        // The PDF's folder is missing: the SVG is not kept.
        {"svg and pdf", {"--figure", "0.3", "--svg", "ok.svg", "--pdf", "missing/f.pdf"}, {"ok.svg"}, {}, true},
    };
    // clang-format on
    for (const Case& c : cases) {
#ifndef OBRAVIK_HAVE_GIFLIB
        if (c.needs_module) continue;
#endif
        fs::path d = fresh_dir(std::string("outputs-all-or-none/") + c.what);
        for (const std::string& f : c.old_files) std::ofstream(d / f) << "old " << f;
        for (const std::string& dir : c.dirs) fs::create_directories(d / dir);
        const auto before = contents_of(d);
        RunResult r = run_obravik(in_english(c.args), d);
        if (c.needs_module && r.err.find("module") != std::string::npos) continue;  // no giflib or cairo here
        EXPECT_EQ(r.status, 5) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(contents_of(d), before) << c.what << ": " << r.err;
    }
    // An immutable file (chattr +i, where the file system has it) at either
    // name of --png and --print-to: neither name gets a new file.
    for (const char* locked : {"a.prn", "a.png"}) {
        fs::path d = fresh_dir(std::string("outputs-all-or-none/immutable-") + locked);
        std::ofstream(d / "a.png") << "old picture";
        std::ofstream(d / "a.prn") << "old printout";
        if (std::system(("chattr +i '" + (d / locked).string() + "' 2>/dev/null").c_str()) != 0) continue;
        const auto before = contents_of(d);
        RunResult r =
            run_obravik({"--lang", "en", "--plot", "0.3", "--png", "a.png", "--print-to", "a.prn"}, d);
        EXPECT_EQ(std::system(("chattr -i '" + (d / locked).string() + "'").c_str()), 0);
        EXPECT_EQ(r.status, 5) << locked << ": " << r.err;
        EXPECT_NE(r.err.find(std::string(locked) + ": Operation not permitted"), std::string::npos) << r.err;
        EXPECT_EQ(contents_of(d), before) << locked;
        // The picture for the standard output waits for the files: none of it is sent.
        if (std::string(locked) != "a.prn") continue;
        ASSERT_EQ(std::system(("chattr +i '" + (d / locked).string() + "'").c_str()), 0);
        RunResult piped =
            run_obravik({"--lang", "en", "--plot", "0.3", "--png", "-", "--print-to", "a.prn"}, d);
        EXPECT_EQ(std::system(("chattr -i '" + (d / locked).string() + "'").c_str()), 0);
        EXPECT_EQ(piped.status, 5) << piped.err;
        EXPECT_EQ(piped.out, "");
    }
    // A run-time error at a later value of a list: nothing of the values
    // before reaches the standard output either.
    fs::path d = fresh_dir("outputs-all-or-none/run-time-error");
    RunResult r = run_obravik({"--lang", "en", "--ranges", "0.3,1e-4940"}, d);
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_EQ(r.out, "");
}

// The temporary file of a run that was killed outright is cleared by a
// later run that writes the same name once it is older than any run takes;
// a younger one (a run still writing) and names of others stay.
TEST(OutputFiles, TemporariesOfAKilledRunAreClearedLater) {
    fs::path d = fresh_dir("outputs-stale");
    const std::vector<std::string> ours_old = {".p.png.0a1b2c.tmp"},
                                   kept = {".p.png.ffffff.tmp", ".q.png.0a1b2c.tmp", ".p.png.0A1B2C.tmp",
                                           ".p.png.0a1b2c.tmp~", "p.png.0a1b2c.tmp"};
    for (const std::string& n : ours_old) std::ofstream(d / n) << "left by a kill";
    for (const std::string& n : kept) std::ofstream(d / n) << "not ours to clear";
    const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const std::string& n : ours_old) fs::last_write_time(d / n, two_hours_ago);
    for (const std::string& n : kept)
        if (n != ".p.png.ffffff.tmp") fs::last_write_time(d / n, two_hours_ago);
    RunResult r = run_obravik({"--plot", "0.3", "--png", "p.png"}, d);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = kept;
    expected.push_back("p.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(d), expected);
}

// A terminating signal while the files of a task are being made removes
// every temporary file and replaces no name; the run ends by the signal.
TEST(OutputFiles, ATerminatingSignalWhileWritingLeavesEveryNameAsItWas) {
    fs::path d = fresh_dir("outputs-signal");
    std::ofstream(d / "p-0001.png") << "old picture";
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(d.c_str()) != 0) _exit(126);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            ::signal(SIGINT, SIG_DFL);
            execl(OBRAVIK_BINARY, OBRAVIK_BINARY, "--plot", "0:1:5000", "--png", "p.png",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Until the first temporary file shows, then a little longer.
        bool writing = false;
        for (int i = 0; i < 2000 && !writing; ++i) {
            for (const std::string& n : names_in(d)) writing = writing || n.rfind(".p-", 0) == 0;
            if (!writing) usleep(2000);
        }
        usleep(50000);
        ::kill(pid, sig);
        int st = 0;
        waitpid(pid, &st, 0);
        EXPECT_TRUE(writing) << "signal " << sig;
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << "signal " << sig << ", status " << st;
        EXPECT_EQ(contents_of(d),
                  (std::vector<std::pair<std::string, std::string>>{{"p-0001.png", "old picture"}}))
            << "signal " << sig;
    }
}

// What cannot be written to the standard output fails the run with 5 and a
// message: a full disk, a closed standard output, a pipe closed early (a
// death by SIGPIPE in the middle of a write it is not).
TEST(OutputFiles, AStandardOutputThatCannotBeWrittenIsAFailedRun) {
    fs::path d = fresh_dir("outputs-stdout-kinds");
    struct Case {
        const char* shell;  // $0 is the program
        const char* says;
    } cases[] = {
        {"exec \"$0\" --help >/dev/full", "cannot write the standard output: No space left on device"},
        {"exec \"$0\" --version >/dev/full", "cannot write the standard output: No space left on device"},
        {"exec \"$0\" --help >&-", "cannot write the standard output: Bad file descriptor"},
        {"exec \"$0\" --ranges 0.3 >&-", "cannot write the standard output: Bad file descriptor"},
        // Far more than a pipe holds, so the reader has gone before the end.
        {"\"$0\" --boundary -10:10:400 | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}",
         "cannot write the standard output: Broken pipe"},
    };
    for (const Case& c : cases) {
        RunResult r = run_binary("/bin/bash", {"-c", c.shell, OBRAVIK_BINARY}, d, {"OBRAVIK_LANG=en"});
        EXPECT_EQ(r.status, 5) << c.shell << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.shell << ": " << r.err;
    }
}

// The printer targets: memory, virtual printer, file, device and command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "print_fixture.h"
#include "services/png.h"
#include "services/printer_targets.h"
#include "services/printout_page.h"
#include "tests/support/language.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

int send(PrinterTarget& p, const std::string& s) {
    return p.write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

constexpr uint8_t ready = prn_selected | prn_not_busy;

TEST(CapturePrinter, FailAfterKeepsWhatFitsAndFailsEveryLaterWrite) {
    CapturePrinter p;
    p.fail_after = 5;
    EXPECT_EQ(send(p, "abc"), 0);
    EXPECT_EQ(send(p, "defg"), rt_device_write_fault);
    EXPECT_EQ(send(p, "h"), rt_device_write_fault);
    EXPECT_EQ(std::string(p.bytes.begin(), p.bytes.end()), "abcde");
    CapturePrinter q;
    EXPECT_EQ(send(q, "\x00\xff\x1b"s), 0);  // every byte value passes unchanged
    EXPECT_EQ(q.bytes, (std::vector<uint8_t>{0x00, 0xFF, 0x1B}));
}

TEST(PortStatus, TheDriversStatusRegisterInTheBiosLayout) {
    struct Case {
        int port;
        uint8_t pc;
        int16_t program;  // printer_status
    };
    const int selected = 0x10, paper_out = 0x20, no_error = 0x08, ack_high = 0x40, not_busy = 0x80;
    for (Case c : {
             Case{selected | no_error | ack_high | not_busy, prn_selected | prn_not_busy, 1},
             Case{selected | no_error | ack_high, prn_selected, 1},  // busy printing
             Case{selected | no_error | not_busy, prn_selected | prn_not_busy | prn_acknowledge, 1},
             Case{selected | paper_out | ack_high | not_busy,
                  prn_selected | prn_out_of_paper | prn_io_error | prn_not_busy, 4},
             Case{no_error | ack_high | not_busy, prn_not_busy, 0},  // off line
             Case{ack_high, prn_io_error, 4},                        // switched off
         }) {
        EXPECT_EQ(pc_printer_status(c.port), c.pc) << c.port;
        machine().printer = std::make_shared<CapturePrinter>();
        static_cast<CapturePrinter&>(*machine().printer).status_byte = c.pc;
        EXPECT_EQ(printer_status(), c.program) << c.port;
    }
    machine().printer.reset();
}

// ---------------------------------------------------------------- the page picture

struct Dot {
    int x, y;
};

std::vector<Dot> black_dots(const IndexedImage& img) {
    std::vector<Dot> d;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.pixels[static_cast<std::size_t>(y) * img.width + x] != 0) d.push_back({x, y});
    return d;
}

TEST(PrintedPage, BitImageLineSpacingAndPaperSize) {
    struct Case {
        std::string stream;
        std::vector<Dot> dots;  // exact black dots
        int height;
    };
    const std::vector<Case> cases = {
        // Nothing printed: an empty page of the two margins.
        {"", {}, 72},
        // One column at the left edge: bit 7 on top.
        {"\x1b*\x00\x01\x00\x81"s, {{0, 36}, {0, 43}}, 72 + 8},
        // Two spaces (6 dots each) move the head by 12 dots.
        {"  \x1b*\x00\x02\x00\x80\x01"s, {{12, 36}, {13, 43}}, 72 + 8},
        // ESC 3 24 and LF: the next line is 8 dots further down, at the left.
        {"\x1b\x33\x18 \x1b*\x00\x01\x00\x80\r\n\x1b*\x00\x01\x00\x80"s, {{6, 36}, {0, 44}}, 72 + 9},
        // ESC 3 48: 16 dots per line.
        {"\x1b\x33\x30\n\x1b*\x00\x01\x00\x40"s, {{0, 53}}, 72 + 18},
        // The default line spacing is 1/6 inch (12 dots).
        {"\n\x1b*\x00\x01\x00\x80"s, {{0, 48}}, 72 + 13},
        // A form feed goes to the next 11-inch form.
        {"\x0c\x1b*\x00\x01\x00\x80"s, {{0, 36 + 792}}, 72 + 793},
        // Dots beyond the right edge of the 8-inch page are lost.
        {std::string(80, ' ') + "\x1b*\x00\x01\x00\x80"s, {}, 72},
        // A stream cut in the middle of a command draws what it has.
        {"\x1b*\x00\x05\x00\xff"s,
         {{0, 36}, {0, 37}, {0, 38}, {0, 39}, {0, 40}, {0, 41}, {0, 42}, {0, 43}},
         72 + 8},
    };
    for (const auto& c : cases) {
        IndexedImage img = render_printout(std::vector<uint8_t>(c.stream.begin(), c.stream.end()));
        EXPECT_EQ(img.width, 480);
        EXPECT_EQ(img.height, c.height) << testing::PrintToString(c.stream);
        ASSERT_EQ(img.palette.size(), 2u);
        EXPECT_EQ(img.palette[0], 0xFFFFFFu);
        EXPECT_EQ(img.palette[1], 0x000000u);
        auto dots = black_dots(img);
        ASSERT_EQ(dots.size(), c.dots.size()) << testing::PrintToString(c.stream);
        for (std::size_t k = 0; k < dots.size(); ++k) {
            EXPECT_EQ(dots[k].x, c.dots[k].x) << k;
            EXPECT_EQ(dots[k].y, c.dots[k].y) << k;
        }
    }
}

TEST(PrintedPage, TextIsPrintedInSixDotCellsOnTheLine) {
    std::string s = "\x1b\x33\x18 *\r\n";
    IndexedImage img = render_printout(std::vector<uint8_t>(s.begin(), s.end()));
    auto dots = black_dots(img);
    ASSERT_FALSE(dots.empty());
    for (const Dot& d : dots) {
        EXPECT_GE(d.x, 6);  // the second cell
        EXPECT_LT(d.x, 12);
        EXPECT_GE(d.y, 36);
        EXPECT_LT(d.y, 44);
    }
}

// ---------------------------------------------------------------- virtual printer

class VirtualPrinter : public GraphicsMachine {
  protected:
    fs::path dir_ = fresh_tmp("vprinter");
    void print_once() {
        print_screen_area(639, 349);
        ASSERT_EQ(print_state.print_status, 0);
        lpt_idle();
    }
};

TEST_F(VirtualPrinter, EachPrintoutBecomesAStreamAndAPictureOfThePage) {
    start_screen();
    draw_test_pattern(640, 350);
    machine().printer = make_printer_target("", dir_.string());
    EXPECT_EQ(lpt_status(), ready);
    EXPECT_EQ(printer_status(), 1);
    EXPECT_NE(machine().printer->describe().find(dir_.string()), std::string::npos);

    lpt_idle();  // nothing printed yet: no files
    EXPECT_TRUE(fs::is_empty(dir_));

    print_once();
    ASSERT_TRUE(fs::exists(dir_ / "obravik-print-000.prn"));
    std::string stream = slurp_file(dir_ / "obravik-print-000.prn");
    EXPECT_EQ(stream.size(), 3u + 80u * 385u);
    EXPECT_EQ(stream.substr(0, 3), "\x1b\x33\x18");

    GrayPicture pic;
    ASSERT_TRUE(read_png_gray(dir_ / "obravik-print-000.png", pic));
    EXPECT_EQ(pic.width, 480);
    EXPECT_EQ(pic.height, 36 + 640 + 36);
    // Screen pixel (x, y) lies at page column 72 + y (after twelve 6-dot
    // spaces) and page row 36 + (639 - x): the picture turned by 90 degrees.
    long screen_dots = 0, page_dots = 0, misplaced = 0;
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 350; ++y) {
            bool on = machine().g.fb[y * 640 + x] != 0;
            screen_dots += on;
            if (on != pic.black(72 + y, 36 + 639 - x)) ++misplaced;
        }
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) page_dots += pic.black(x, y);
    EXPECT_GT(screen_dots, 10000);
    EXPECT_EQ(page_dots, screen_dots);
    EXPECT_EQ(misplaced, 0);

    print_once();
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-001.prn"));
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-001.png"));
    EXPECT_EQ(slurp_file(dir_ / "obravik-print-001.prn"), stream);
}

TEST_F(VirtualPrinter, ExistingFilesAreNeverOverwritten) {
    start_screen();
    std::FILE* f = std::fopen((dir_ / "obravik-print-000.prn").c_str(), "wb");
    std::fputs("keep me", f);
    std::fclose(f);
    f = std::fopen((dir_ / "obravik-print-001.png").c_str(), "wb");
    std::fputs("keep me too", f);
    std::fclose(f);

    machine().printer = make_printer_target("", dir_.string());
    print_once();
    print_once();
    EXPECT_EQ(slurp_file(dir_ / "obravik-print-000.prn"), "keep me");
    EXPECT_EQ(slurp_file(dir_ / "obravik-print-001.png"), "keep me too");
    EXPECT_FALSE(fs::exists(dir_ / "obravik-print-000.png"));
    EXPECT_FALSE(fs::exists(dir_ / "obravik-print-001.prn"));
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-002.prn"));
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-003.png"));

    // A second printer in the same directory continues after them.
    machine().printer = make_printer_target("", dir_.string());
    print_once();
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-004.prn"));
}

// Printouts and screenshots share one numbering, and each printout kept is
// told to the host (the window's title bar, the terminal's status line).
TEST_F(VirtualPrinter, PrintoutsAndScreenshotsShareTheNumbersAndEachIsTold) {
    start_screen();
    std::FILE* f = std::fopen((dir_ / "obravik-screen-000.png").c_str(), "wb");
    std::fputs("a screenshot", f);
    std::fclose(f);
    EXPECT_EQ(next_output_number(dir_.string(), 0), 1);
    const uint32_t serial = machine().notice_serial;
    machine().printer = make_printer_target("", dir_.string());
    print_once();
    EXPECT_TRUE(fs::exists(dir_ / "obravik-print-001.prn"));
    EXPECT_FALSE(fs::exists(dir_ / "obravik-print-000.prn"));
    EXPECT_EQ(machine().notice_serial, serial + 1);
    EXPECT_EQ(machine().notice_files, (std::vector<std::string>{(dir_ / "obravik-print-001.prn").string(),
                                                                (dir_ / "obravik-print-001.png").string()}));
    // The next screenshot takes the number after the printout.
    EXPECT_EQ(next_output_number(dir_.string(), 0), 2);
    EXPECT_EQ(output_file_path(".", "screen", 2, "png"), "obravik-screen-002.png");
    EXPECT_EQ(output_file_path(dir_.string(), "screen", 2, "png"),
              (dir_ / "obravik-screen-002.png").string());
}

TEST_F(VirtualPrinter, APrintoutThatCannotBeSavedIsReportedAsAFault) {
    const ScopedLanguage english("en");  // its messages in English
    start_screen();
    machine().printer = make_printer_target("", (dir_ / "missing").string());
    EXPECT_EQ(lpt_status(), ready);
    print_screen_area(7, 7);
    testing::internal::CaptureStderr();
    lpt_idle();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("lost a printout"), std::string::npos);
    EXPECT_EQ(printer_status(), 4);  // reported once
    EXPECT_EQ(printer_status(), 1);  // the next printout tries again
}

// ---------------------------------------------------------------- files and devices

class PrinterTargets : public ::testing::Test {
  protected:
    fs::path dir_ = fresh_tmp("targets");
};

TEST_F(PrinterTargets, ARegularFileIsAppendedTo) {
    fs::path out = dir_ / "out.prn";
    {
        std::FILE* f = std::fopen(out.c_str(), "wb");
        std::fputs("abc", f);
        std::fclose(f);
    }
    auto p = make_printer_target(out.string());
    EXPECT_EQ(p->status(), ready);
    EXPECT_EQ(send(*p, "de\x00\x1b"s), 0);
    EXPECT_EQ(send(*p, "f"), 0);
    EXPECT_EQ(slurp_file(out), "abc");  // a printout goes into the file whole, when it is over
    p->idle();
    EXPECT_EQ(slurp_file(out), "abcde\x00\x1b"s + "f");
    EXPECT_EQ(send(*p, "g"), 0);
    p->idle();
    EXPECT_EQ(slurp_file(out), "abcde\x00\x1b"s + "fg");
    EXPECT_EQ(p->describe(), out.string());

    // A new file is created.
    auto q = make_printer_target((dir_ / "new.prn").string());
    EXPECT_EQ(send(*q, "x"), 0);
    q->idle();
    EXPECT_EQ(slurp_file(dir_ / "new.prn"), "x");
    // A printout that never ended (the program was ended during it) leaves nothing.
    {
        auto r = make_printer_target((dir_ / "new.prn").string());
        EXPECT_EQ(send(*r, "half"), 0);
    }
    EXPECT_EQ(slurp_file(dir_ / "new.prn"), "x");
}

// Two printers on one file, their printouts sent at the same time: each
// arrives whole, in the order the printouts ended.
TEST_F(PrinterTargets, PrintoutsSentAtTheSameTimeIntoOneFileStayWhole) {
    fs::path out = dir_ / "shared.prn";
    auto a = make_printer_target(out.string());
    auto b = make_printer_target(out.string());
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(send(*a, "A"), 0);
        EXPECT_EQ(send(*b, "b"), 0);
    }
    b->idle();
    a->idle();
    EXPECT_EQ(slurp_file(out), std::string(50, 'b') + std::string(50, 'A'));
}

// A FIFO stands for a program behind the printer port: it gets every byte
// as it is sent, not a whole printout at the end.
TEST_F(PrinterTargets, AFifoGetsEveryByteAtOnce) {
    fs::path fifo = dir_ / "lp.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto p = make_printer_target(fifo.string());
    EXPECT_EQ(p->status(), ready);
    EXPECT_EQ(send(*p, "xy"), 0);
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 2);  // before the printout is over
    EXPECT_EQ(std::string(got, 2), "xy");
    p->idle();
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(PrinterTargets, AFileThatCannotBeOpenedIsAPrinterThatIsNotReady) {
    const ScopedLanguage english("en");  // its messages in English
    for (fs::path bad : {dir_ / "no-such-dir" / "out.prn", dir_}) {
        auto p = make_printer_target(bad.string());
        EXPECT_EQ(p->status(), prn_timeout | prn_io_error) << bad;
        EXPECT_NE(p->describe().find("cannot open"), std::string::npos) << p->describe();
        EXPECT_EQ(send(*p, "x"), rt_disk_write);
    }
    // It becomes ready once it can be opened.
    auto p = make_printer_target((dir_ / "later" / "out.prn").string());
    EXPECT_NE(p->status() & prn_io_error, 0);
    fs::create_directories(dir_ / "later");
    EXPECT_EQ(p->status(), ready);
    EXPECT_EQ(send(*p, "x"), 0);
}

TEST_F(PrinterTargets, AFifoWithoutReaderDoesNotHang) {
    fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    auto p = make_printer_target(fifo.string());
    EXPECT_NE(p->status() & prn_io_error, 0);
}

TEST_F(PrinterTargets, CharacterDevices) {
    const ScopedLanguage english("en");  // its messages in English
    // No printer port behind it: ready while it takes the bytes.
    auto null_dev = make_printer_target("/dev/null");
    EXPECT_EQ(null_dev->status(), ready);
    EXPECT_EQ(send(*null_dev, std::string(100000, 'x')), 0);
    EXPECT_EQ(null_dev->describe(), "/dev/null");

    // A device that fails to take the bytes: a device write fault, and once
    // the printout is over the status shows the I/O error (once).
    auto full = make_printer_target("/dev/full");
    EXPECT_EQ(full->status(), ready);
    EXPECT_EQ(send(*full, "abc"), rt_device_write_fault);
    EXPECT_NE(full->describe().find("device write failed"), std::string::npos) << full->describe();
    EXPECT_EQ(send(*full, "d"), rt_device_write_fault);
    EXPECT_NE(full->status() & prn_io_error, 0);  // during the printout
    full->idle();
    EXPECT_NE(full->status() & prn_io_error, 0);
    EXPECT_EQ(full->status(), ready);  // opened again

    // A missing device is a printer that is not ready, never a new file.
    auto missing = make_printer_target("/dev/obravik-no-such-printer");
    EXPECT_EQ(missing->status(), prn_timeout | prn_io_error);
    EXPECT_EQ(send(*missing, "x"), rt_device_write_fault);
    EXPECT_FALSE(fs::exists("/dev/obravik-no-such-printer"));
}

// ---------------------------------------------------------------- commands

bool sigpipe_pending() {
    sigset_t s;
    sigemptyset(&s);
    sigpending(&s);
    return sigismember(&s, SIGPIPE) == 1;
}

TEST_F(PrinterTargets, ACommandTakesTheStreamAndIsNotRunThroughAShell) {
    fs::path a = dir_ / "a";
    // $HOME and ; mean nothing without a shell: tee writes files of these names.
    std::string odd = (dir_ / "$HOME").string();
    auto p = make_printer_target("|tee  " + a.string() + "\t" + odd + " " + (dir_ / ";").string());
    EXPECT_EQ(p->status(), ready);
    std::string stream = "\x1b\x33\x18 \x00\xff\r\n"s;
    EXPECT_EQ(send(*p, stream), 0);
    EXPECT_EQ(send(*p, "end"), 0);
    p->idle();  // the command's input is closed and the command waited for
    EXPECT_EQ(slurp_file(a), stream + "end");
    EXPECT_EQ(slurp_file(odd), stream + "end");
    EXPECT_EQ(slurp_file(dir_ / ";"), stream + "end");
    EXPECT_EQ(p->status(), ready);

    // The next printout runs the command again.
    EXPECT_EQ(send(*p, "second"), 0);
    p->idle();
    EXPECT_EQ(slurp_file(a), "second");
}

TEST_F(PrinterTargets, ACommandThatFailsIsAPrinterFaultAndNeverEndsTheProgram) {
    const ScopedLanguage english("en");  // its messages in English
    // Ends at once without reading: the printout fails while it is sent.
    auto p = make_printer_target("|false");
    EXPECT_EQ(p->status(), ready);
    std::string chunk(4096, 'x');
    int rc = 0;
    for (int k = 0; k < 200 && rc == 0; ++k) rc = send(*p, chunk);
    EXPECT_EQ(rc, rt_device_write_fault);
    EXPECT_EQ(send(*p, "y"), rt_device_write_fault);
    EXPECT_FALSE(sigpipe_pending());
    p->idle();
    EXPECT_NE(p->status() & prn_io_error, 0);
    EXPECT_EQ(p->status(), ready);  // reported once; the next printout tries again

    // A short printout that fits the pipe: the failure shows in its exit status.
    // (When the command has already ended at the first write, that write fails.)
    testing::internal::CaptureStderr();
    rc = send(*p, "z");
    p->idle();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(p->status() & prn_io_error, 0);
    if (rc == 0) {
        EXPECT_NE(err.find("status 1"), std::string::npos) << err;
    } else {
        EXPECT_EQ(rc, rt_device_write_fault);
    }

    // A command that cannot be started.
    auto missing = make_printer_target("|obravik-no-such-command-here");
    EXPECT_EQ(send(*missing, "x"), rt_device_write_fault);
    EXPECT_NE(missing->status() & prn_io_error, 0);
    EXPECT_NE(missing->describe().find("cannot start"), std::string::npos) << missing->describe();

    // No command at all.
    auto none = make_printer_target("|  ");
    EXPECT_EQ(none->status(), prn_timeout | prn_io_error);
    EXPECT_EQ(send(*none, "x"), rt_device_write_fault);
}

TEST_F(PrinterTargets, APrintoutThroughTheProgramsPortReachesTheCommand) {
    fs::path out = dir_ / "port.prn";
    machine().printer = make_printer_target("|tee " + out.string());
    const uint8_t bytes[] = {0x1B, 0x33, 0x18};
    EXPECT_EQ(lpt_write(bytes, 3), 0);
    lpt_idle();
    EXPECT_EQ(slurp_file(out), "\x1b\x33\x18");
    machine().printer.reset();
}

}  // namespace

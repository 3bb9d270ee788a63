// The whole program, run as a user runs it, with key scripts on the headless host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "screens.h"

namespace fs = std::filesystem;

namespace {

// The file is read as a string and its chars are converted to uint8_t, so bytes of 0x80 and above
// compare as positive values whether or not char is signed.
std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::string s = slurp(p);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The stream of one whole 640x350 printout with margin 12.
void expect_full_printout(const std::vector<uint8_t>& b) {
    // Three header bytes, then 80 lines of 12 margin, 5 command, 350 data, 16 zero and 2 line-end
    // bytes: 385 a line, 30803 in all. The unchecked indexing below relies on this size. A failed
    // ASSERT returns only from this helper, so the calling test goes on.
    ASSERT_EQ(b.size(), 3u + 80u * (12 + 5 + 350 + 16 + 2));
    EXPECT_EQ(b[0], 0x1B);
    EXPECT_EQ(b[1], 0x33);
    EXPECT_EQ(b[2], 0x18);
    std::size_t at = 3;
    // Each line carries 8 screen columns, one per bit, so 80 lines cover the 640 columns.
    for (int line = 0; line < 80; ++line) {
        for (int i = 0; i < 12; ++i) ASSERT_EQ(b[at + i], ' ') << "line " << line;
        at += 12;
        // The last two bytes are the count of data bytes, low byte first: 0x5E + 256 * 0x01 = 350,
        // one for each screen row.
        const uint8_t start[] = {0x1B, 0x2A, 0x00, 0x5E, 0x01};
        for (int i = 0; i < 5; ++i) ASSERT_EQ(b[at + i], start[i]) << "line " << line;
        // The picture bytes are stepped over unchecked, as they depend on P;
        // PrintoutDataIsTheScreenTurnedByNinetyDegrees compares them with the screen.
        at += 5 + 350;
        for (int i = 0; i < 16; ++i) ASSERT_EQ(b[at + i], 0) << "line " << line;
        at += 16;
        ASSERT_EQ(b[at], 0x0D);
        ASSERT_EQ(b[at + 1], 0x0A);
        at += 2;
    }
}

}  // namespace

// A snapshot is taken at each wait for a key, so the nine keys pair with the nine names expected
// below: Enter leaves the title, S opens the P form, Enter accepts P, D prints, N asks for a new
// P, and T confirms the end. Adding or dropping a key shifts every later screen.
TEST(WholeProgram, StartPrintNewDataBackToMenuAndEnd) {
    fs::path d = fresh_dir("e2e-road");
    RunResult r = run_obravik(
        {"--keys", "Enter S Enter D N Enter Esc Esc T", "--printer", "out.prn", "--snapshot", "snap"}, d);
    ASSERT_EQ(r.status, 0) << r.err;
    const ShownScreens shown(d / "snap");
    EXPECT_EQ(shown.names(), (std::vector<std::string>{"title", "menu", "P form", "result", "result",
                                                       "P form", "result", "menu", "end question"}));
    // Title screen, backdrop with menu, the P form.
    std::string title = shown.text("title");
    EXPECT_NE(title.find("PROGRAM OBRAVIK"), std::string::npos);
    EXPECT_NE(title.find("Esc - koniec      Enter - start"), std::string::npos);
    std::string menu = shown.text("menu");
    EXPECT_NE(menu.find("Informacje"), std::string::npos);
    EXPECT_NE(menu.find("Oferta programu OBRAVIK"), std::string::npos);
    std::string form = shown.text("P form");
    // P is never typed in this script, so row 8 shows the value the form offers by itself; the
    // leading blanks are part of the expected text.
    EXPECT_NE(snapshot_line(form, 8).find("        0.600000"), std::string::npos);
    // The result screen, the same after the printout, the form again with the last P.
    Picture before = read_png(shown.picture("result"));
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 350);
    // The second argument picks the occurrence of a repeated screen name, counted from 1. This is
    // the wait after D, so equal pixels prove that printing left nothing behind on the screen.
    Picture after = read_png(shown.picture("result", 2));
    EXPECT_EQ(before.rgb, after.rgb);
    std::string again = shown.text("P form", 2);
    EXPECT_NE(snapshot_line(again, 8).find("        0.600000"), std::string::npos);
    // Esc returns to the menu with "Start" current; Esc asks the end question.
    std::string menu2 = shown.text("menu", 2);
    std::string attrs2 = shown.attrs("menu", 2);
    // Rows count from 1, so -1 means "not found", and the ASSERT after the loop stops the test
    // before that value is used as a row number.
    int start_row = -1;
    for (int row = 1; row <= 25; ++row)
        if (snapshot_line(menu2, row).find("Start") != std::string::npos) start_row = row;
    ASSERT_GT(start_row, 0);
    std::string attr_line = snapshot_line(attrs2, start_row);
    std::string text_line = snapshot_line(menu2, start_row);
    // The attribute line holds two hex digits per screen cell, while find() gives a byte offset
    // into UTF-8 text. Only bytes that are not continuation bytes (10xxxxxx) are counted: a frame
    // character stored as E2 94 82 adds one cell, not three.
    std::size_t col = 0;  // cells before "Start" (the text is UTF-8)
    for (std::size_t i = 0; i < text_line.find("Start"); ++i)
        if ((static_cast<unsigned char>(text_line[i]) & 0xC0) != 0x80) ++col;
    // With "Start" in cell 30, for example, its attribute is at characters 60 and 61 of the line.
    EXPECT_EQ(attr_line.substr(2 * col, 2), "1F");  // the white-on-blue bar
    std::string question = shown.text("end question");
    EXPECT_NE(question.find(" Czy koniec pracy programu OBRAVIK? "), std::string::npos);
    EXPECT_NE(question.find("Tak    Nie"), std::string::npos);

    // The second visit to the result screen sent nothing to the printer, so the file must hold
    // exactly one printout.
    expect_full_printout(bytes_of(d / "out.prn"));
}

// Checks the data bytes that expect_full_printout skips. One batch run writes both the picture and
// the printout, so the two come from the same P and can be compared dot by dot.
TEST(WholeProgram, PrintoutDataIsTheScreenTurnedByNinetyDegrees) {
    fs::path d = fresh_dir("e2e-turn");
    RunResult r = run_obravik({"--plot", "0.6", "--png", "screen.png", "--print-to", "out.prn"}, d);
    ASSERT_EQ(r.status, 0) << r.err;
    Picture pic = read_png(d / "screen.png");
    ASSERT_EQ(pic.width, 640);
    std::vector<uint8_t> b = bytes_of(d / "out.prn");
    expect_full_printout(b);
    // In colour the headline boxes and the Esc box are redrawn for the
    // printout, so compare the plot: columns left of the panel, rows below
    // the headlines.
    auto set = [&](int x, int y) {
        const uint8_t* p = &pic.rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
        return p[0] || p[1] || p[2];
    };
    for (int line = 0; line < 80; ++line) {
        std::size_t data = 3 + static_cast<std::size_t>(line) * 385 + 17;
        int c = 639 - 8 * line;
        // The byte index within a line is the screen row, which is what makes the printout a
        // quarter turn of the screen.
        for (int y = 60; y < 350; ++y) {
            uint8_t byte = b[data + y];
            for (int bit = 0; bit < 8; ++bit) {
                if (c - bit > 415) continue;
                // The top bit is the rightmost of the eight columns, and each lower bit is one
                // column further left.
                bool dot = byte & (0x80 >> bit);
                ASSERT_EQ(dot, set(c - bit, y)) << "column " << c - bit << " row " << y;
            }
        }
    }
}

// The script accepts the offered P, which is 0.6, so the interactive printout and the batch one
// must agree in every byte. Both runs share a directory and therefore need different file names.
TEST(WholeProgram, ScriptedPrintEqualsBatchPrint) {
    fs::path d = fresh_dir("e2e-same");
    RunResult a = run_obravik({"--keys", "Enter S Enter D Esc Esc T", "--printer", "out.prn"}, d);
    ASSERT_EQ(a.status, 0) << a.err;
    RunResult b = run_obravik({"--plot", "0.6", "--print-to", "batch.prn"}, d);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(bytes_of(d / "out.prn"), bytes_of(d / "batch.prn"));
}

// The ~Esc is taken while the printout runs, not at a wait on a screen: the two plain Esc after it
// are still needed to leave the result screen and the menu, and T to end. A cancelled printout is
// no failure of the program, so the status stays 0.
TEST(WholeProgram, EscDuringPrintoutFinishesTheLineThenCancels) {
    fs::path d = fresh_dir("e2e-cancel");
    RunResult r = run_obravik({"--keys", "Enter S Enter D ~Esc Esc Esc T", "--printer", "out.prn"}, d);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> b = bytes_of(d / "out.prn");
    std::string tail = "*** Operation cancelled ***\r\n";
    // Keeps b.end() - tail.size() inside the vector.
    ASSERT_GT(b.size(), tail.size());
    EXPECT_EQ(std::string(b.end() - tail.size(), b.end()), tail);
    // What is left without the 3 header bytes and the message must be whole lines of 385 bytes.
    // Ten finished lines, for instance, give 3 + 3850 + 29 = 3882 bytes.
    std::size_t lines = (b.size() - 3 - tail.size()) / 385;
    EXPECT_GE(lines, 1u);
    // Eighty lines would mean that the key came too late or was ignored.
    EXPECT_LT(lines, 80u);
    // A remainder would mean that the printout stopped in the middle of a line, leaving the
    // printer waiting for data bytes and swallowing the message as graphics.
    EXPECT_EQ((b.size() - 3 - tail.size()) % 385, 0u);
}

// The printer path lies in a directory that does not exist, so opening it fails when D is pressed.
// The dialog has no screen name of its own: its snapshots are listed as "result", and only the
// pixels tell them apart.
TEST(WholeProgram, PrinterNotReadyShowsTheDialogAndRestoresThePlot) {
    fs::path d = fresh_dir("e2e-noprinter");
    RunResult r = run_obravik({"--keys", "Enter S Enter D x Esc Esc Esc T", "--printer",
                               "/nonexistent-dir/printer.prn", "--snapshot", "snap"},
                              d);
    ASSERT_EQ(r.status, 0) << r.err;
    // The result screen, with the printer dialog over it twice ("x" keeps it
    // open), and without it again.
    const ShownScreens shown(d / "snap");
    EXPECT_EQ(shown.names(), (std::vector<std::string>{"title", "menu", "P form", "result", "result",
                                                       "result", "result", "menu", "end question"}));
    // In order: the plot before D, the dialog, the dialog after the unaccepted "x", and the plot
    // after Esc has closed it.
    Picture plot = read_png(shown.picture("result"));
    Picture dialog = read_png(shown.picture("result", 2));
    Picture dialog2 = read_png(shown.picture("result", 3));
    Picture back = read_png(shown.picture("result", 4));
    ASSERT_EQ(plot.width, 640);
    EXPECT_NE(plot.rgb, dialog.rgb);
    EXPECT_EQ(dialog.rgb, dialog2.rgb);
    EXPECT_EQ(plot.rgb, back.rgb);
    // The dialog box is red in the colour look, inside its thick frame.
    const uint8_t* px = &dialog.rgb[(250 * 640 + 435) * 3];
    EXPECT_EQ(px[0], 0xAA);
    EXPECT_EQ(px[1], 0x00);
    EXPECT_FALSE(fs::exists("/nonexistent-dir/printer.prn"));
}

// The driver is needed only when the plot is opened, so the title, menu and P form still appear
// and the failure comes at the second Enter. The final Esc answers the wait on the message screen.
TEST(WholeProgram, MissingDriverFileEndsWithTheDiagnosticAndCodeOne) {
    fs::path d = fresh_dir("e2e-nodriver");
    fs::path bin = d / "bin";
    fs::create_directories(bin);
    fs::copy_file(OBRAVIK_BINARY, bin / "obravik");
    fs::copy_file(fs::path(OBRAVIK_DATA_DIR) / "OBRAVIK.HLP", bin / "OBRAVIK.HLP");
    // Run the copy, which has no driver files beside it, with a PATH without them.
    RunResult r =
        run_binary((bin / "obravik").string(), {"--keys", "Enter S Enter Esc", "--snapshot", "snap"}, d,
                   {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(r.status, 1);
    const std::string& out = r.out;
    // rfind with position 0 tests for a prefix: the diagnostic must be the very start of standard
    // output, with nothing printed ahead of it.
    EXPECT_EQ(out.rfind("Graph message:- \n\n", 0), 0u) << out;
    EXPECT_NE(out.find("EGAVGA.BGI"), std::string::npos) << out;
    // The diagnostic is on the text screen the program waited on.
    const ShownScreens shown(d / "snap");
    EXPECT_EQ(shown.names(), (std::vector<std::string>{"title", "menu", "P form", "graph message"}));
}

// The data files lie beside the program, while the working directory is a different one and PATH
// does not name the install directory. Only a search based on the program's own location can find
// them.
TEST(WholeProgram, AnInstallDeepInADirectoryTreeFindsItsFilesFromAnywhere) {
    fs::path d = fresh_dir("e2e-deep");
    fs::path bin = d / std::string(40, 'a') / std::string(40, 'b') / "lib" / "obravik";
    fs::create_directories(bin);
    // Guards the point of the test: the two 40-letter directories must make the path longer than
    // 100 characters wherever fresh_dir puts its directory.
    ASSERT_GT(bin.string().size(), 100u);
    fs::copy_file(OBRAVIK_BINARY, bin / "obravik");
    for (const char* f : {"OBRAVIK.HLP", "EGAVGA.BGI"})
        fs::copy_file(fs::path(OBRAVIK_DATA_DIR) / f, bin / f);
    fs::path work = d / "work";
    fs::create_directories(work);
    RunResult r = run_binary((bin / "obravik").string(),
                             {"--keys", "Enter I Esc S Enter Esc Esc T", "--snapshot", "snap"}, work,
                             {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The snapshot directory is given as a relative name, so it appears under the working
    // directory and not beside the program.
    const ShownScreens shown(work / "snap");
    EXPECT_EQ(shown.names(), (std::vector<std::string>{"title", "menu", "help", "menu", "P form", "result",
                                                       "menu", "end question"}));
    std::string help = shown.text("help");
    // "Brak pliku" is Polish for a missing file; the help screen must show the help text instead
    // of that message.
    EXPECT_EQ(help.find("Brak pliku"), std::string::npos);
    EXPECT_NE(help.find("OBRAVIK"), std::string::npos);
    // The result screen came up: the driver was found beside the program.
}

// Two ways to a screen without colour: the Hercules adapter, which also changes the picture size
// to 720x348, and the /m switch, which keeps 640x350 graphics but draws them in greys.
TEST(WholeProgram, HerculesAndTheMonochromeLook) {
    fs::path d = fresh_dir("e2e-herc");
    RunResult r =
        run_obravik({"--adapter", "herc", "--keys", "Enter S Enter Esc Esc T", "--snapshot", "snap"}, d);
    ASSERT_EQ(r.status, 0) << r.err;
    const ShownScreens shown(d / "snap");
    Picture p = read_png(shown.picture("result"));
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 348);
    // Monochrome text: the title screen has no colour attributes beyond grey/white on black.
    std::string attrs = shown.attrs("title");
    EXPECT_EQ(attrs.find("6E"), std::string::npos);  // no yellow-on-brown logo
    EXPECT_NE(attrs.find("0F"), std::string::npos);
    RunResult m = run_obravik({"/m", "--keys", "Enter S Enter Esc Esc T", "--snapshot", "mono"}, d);
    ASSERT_EQ(m.status, 0) << m.err;
    Picture mp = read_png(ShownScreens(d / "mono").picture("result"));
    ASSERT_EQ(mp.width, 640);
    // Walks the picture pixel by pixel, three bytes at a time; a grey has equal red, green and
    // blue. ASSERT stops at the first coloured pixel instead of reporting thousands.
    for (std::size_t i = 0; i < mp.rgb.size(); i += 3) {
        bool grey = mp.rgb[i] == mp.rgb[i + 1] && mp.rgb[i + 1] == mp.rgb[i + 2];
        ASSERT_TRUE(grey) << "pixel " << i / 3 << " is coloured in the monochrome look";
    }
}

// Separates two failures of a script: one that is valid but too short runs until the program waits
// in vain and ends with status 3, while one with an unknown token ends with status 2.
TEST(WholeProgram, ScriptUsedUpAndBadTokens) {
    fs::path d = fresh_dir("e2e-script");
    RunResult r = run_obravik({"--keys", "Enter", "--snapshot", "snap"}, d);
    EXPECT_EQ(r.status, 3);
    // The whole of standard error is compared, and in Polish, because this run sets no language.
    EXPECT_EQ(r.err, "obravik: skrypt klawiszy wyczerpal sie, gdy program czeka na klawisz\n");
    // The menu it waited on is the last snapshot.
    EXPECT_EQ(ShownScreens(d / "snap").names(), (std::vector<std::string>{"title", "menu"}));
    RunResult bad = run_obravik({"--lang", "en", "--keys", "Enter Entr"}, d);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("Entr"), std::string::npos);
}

// No end question is asked here: if it were, this one-key script would run out and the status
// would be 3.
TEST(WholeProgram, EscOnTheTitleScreenEndsAtOnce) {
    fs::path d = fresh_dir("e2e-esc");
    RunResult r = run_obravik({"--keys", "Esc"}, d);
    EXPECT_EQ(r.status, 0) << r.err;
}

// Runs a table of wrong command lines in one directory. Each must end with status 2 and one short
// line on standard error that names the culprit, with control characters from the input escaped
// and long values cut.
TEST(CommandLine, BadValuesGetAMessageAndStatusTwo) {
    fs::path d = fresh_dir("e2e-cli");
    struct Case {
        std::vector<std::string> args;
        // A part of the message, not all of it, so the wording around it may change without
        // touching the table.
        std::string says;
    } cases[] = {
        {{"--ranges", "abc"}, "abc"},
        {{"--ranges", "1,,5"}, "1,,5"},
        {{"--ranges", "1e36"}, "1e36"},
        {{"--ranges", "1000000000"}, "1000000000"},
        {{"--plot", "0.6"}, "--png"},
        {{"--adapter", "mda"}, "mda"},
        {{"--host", "x11"}, "x11"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--ranges"}, "--ranges"},
        {{"--printer", ""}, "--printer"},
        {{"--ranges", "0.1:0.2"}, "FROM:TO:COUNT"},
        {{"--ranges", "0.1:0.2:0"}, "COUNT"},
        {{"--ranges", "0.1:0.2:100001"}, "COUNT"},
        {{"--ranges", "0.1", "0.2"}, "extra word \"0.2\" after --ranges"},
        {{"--plot", "0.1", "--png", "x.png", "0.2"}, "extra word \"0.2\""},
        {{"-x"}, "unknown option -x"},
        {{"/m", "-q"}, "unknown option -q"},
        {{"--steps", "0.5", "1+"}, "bad eigenvalue \"1+\""},
        {{"--steps", "0.5"}, "--eigenvalues"},
        {{"--steps", "0.5", "--eigenvalues", "missing.txt"}, "missing.txt"},
        {{"--figure", "0.3"}, "--svg"},
        {{"--figure", "0.3", "--png", "x.png", "--dpi", "5"}, "--dpi"},
        {{"--plot", "0.3", "--gif", "x.gif", "--delay", "soon"}, "--delay"},
        {{"--gif", "x.gif"}, "--gif"},
        {{"--ranges", "0.3", "--csv", "--json"}, "--csv"},
        {{"--plot", "0.1:0.2:3", "--png", "-"}, "--png -"},
        {{"--figure", "0.1", "--svg", "-", "--pdf", "-"}, "standard output"},
        {{"--plot", "0.1:0.2:3", "--png", "x.png", "--print-to", "x.prn"}, "--print-to"},
        {{"--ranges", "2e4932"}, "magnitude above 1e35"},
        {{"--keys-file", "missing.keys"}, "cannot read key script file missing.keys"},
        {{"--keys-file", d.string()}, "cannot read key script file " + d.string()},
        {{"--keys-file", "/dev/zero"}, "key script file /dev/zero is longer than 1 MiB"},
        {{"--plot", "0.6", "--png", "same", "--print-to", "same"},
         "--png and --print-to name the same file same"},
        // An empty P (an unset shell variable) is no P; empty names name no file.
        {{"--ranges", ""}, "bad value of P \"\": empty"},
        {{"--ranges", "  "}, "empty"},
        {{"--plot", "", "--png", "x.png"}, "empty"},
        {{"--figure", "0.3", "--pdf", ""}, "--pdf needs a file name"},
        {{"--plot", "0.3", "--print-to", ""}, "--print-to needs a file name"},
        {{"--snapshot", ""}, "--snapshot needs a directory"},
        {{"--plot", "0:1:3", "--gif", "x.gif", "--delay", "1"}, "20 ms"},
        // "3." is no number for P, and none for an eigenvalue either.
        {{"--ranges", "3."}, "bad value of P \"3.\""},
        {{"--steps", "0.5", "3."}, "bad eigenvalue \"3.\""},
        {{"--steps", "0.5", "-5."}, "bad eigenvalue \"-5.\""},
        // Bytes of the command line come back escaped and cut.
        {{"--ranges", "0.3\x1b]0;owned\x07"}, "bad value of P \"0.3\\x1B]0;owned\\x07\""},
        {{"--host", "x\x1b[2J"}, "unknown host \"x\\x1B[2J\""},
        {{"--ranges", std::string(100000, '9') + "x"}, std::string(60, '9') + "..."},
        {{"--steps", "0.5", "-1e2000000"}, "bad eigenvalue"},
        {{"--steps", "0.5", "--eigenvalues", "hostile.txt"},
         "hostile.txt:2: bad eigenvalue \"-1\\x00\\x1B[31m"},
    };
    {
        // Written before the loop because the last case reads it; the enclosing block closes the
        // stream, so the data is on disk when the program starts. The zero byte goes in as a char
        // of its own, since a string literal would end there. The bad value is on the second line,
        // hence "hostile.txt:2:" in the expected message.
        std::ofstream hostile(d / "hostile.txt", std::ios::binary);
        hostile << "-2\n-1" << '\0' << "\x1b[31m" << std::string(50000, '1') << "\n";
    }
    for (const Case& c : cases) {
        // The expected texts in the table are English, while the program speaks Polish when
        // nothing selects a language.
        RunResult r = run_obravik(in_english(c.args), d);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
        // The first line feed must also be the last character, which rules out a second line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err.substr(0, 300);
        // Matters most for the values of 50,000 and 100,000 digits, which would otherwise be
        // echoed in full.
        EXPECT_LT(r.err.size(), 400u) << "short: " << r.err.substr(0, 300);
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no terminal control: " << r.err.substr(0, 300);
    }
    // Several cases name x.png as output; this one check after the loop shows that none of them
    // left a file before being rejected.
    EXPECT_FALSE(fs::exists(d / "x.png"));
    RunResult nofile = run_obravik({"--lang", "en", "--plot", "abc", "--png", "x.png"}, d);
    EXPECT_EQ(nofile.status, 2);
    EXPECT_FALSE(fs::exists(d / "x.png"));
}

TEST(CommandLine, RangesTextAndJson) {
    fs::path d = fresh_dir("e2e-ranges");
    RunResult t = run_obravik({"--ranges", "0.1"}, d);  // the Polish headlines
    ASSERT_EQ(t.status, 0) << t.err;
    // The text is compared in full, so spacing and number of decimals count too. For P = 0.1 the
    // far end of the second part is -1/P = -10.
    EXPECT_EQ(t.out,
              "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v = 0.1000000\n"
              "OBIE CZESCI OBSZARU\n"
              "Re_min1 = -2.7639320\n"
              "Re_max1 =  0.0000000\n"
              "Re_min2 = -10.0000000\n"
              "Re_max2 =  -7.2360680\n"
              "Im_max  = 1.2906096\n");
    RunResult j = run_obravik({"--ranges", "0.6", "--json"}, d);
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_NE(j.out.find("\"case\""), std::string::npos);
    EXPECT_NE(j.out.find("\"wide\":true"), std::string::npos) << j.out;
    // A tiny P is drawn like any other, down to the smallest P whose -1/P,
    // a figure of the panel, is a real number.
    for (const char* p : {"1e-2500", "-1e-4900", "1e-4932"}) {
        for (const char* task : {"--ranges", "--boundary", "--plot"}) {
            std::vector<std::string> args = {task, p};
            // A plot without an output file is refused, so --plot gets one here while the other
            // two tasks print to standard output.
            if (std::string(task) == "--plot") args.insert(args.end(), {"--png", "tiny.png"});
            RunResult tiny = run_obravik(args, d);
            EXPECT_EQ(tiny.status, 0) << task << " " << p << ": " << tiny.err;
            // A warning would not change the status, so standard error is checked to be empty as
            // well.
            EXPECT_EQ(tiny.err, "") << task << " " << p;
        }
        EXPECT_TRUE(fs::exists(d / "tiny.png")) << p;
        // Removed so that the check for the next P cannot pass on a picture left by the previous
        // one.
        fs::remove(d / "tiny.png");
    }
    RunResult tiny = run_obravik({"--ranges", "1e-2500"}, d);
    // Figures this large switch to exponent form: -1/1e-2500 is -1E+2500. Both ends of the second
    // part print the same because they differ by less than the digits shown.
    EXPECT_NE(tiny.out.find("Re_min2 = -1.000E+2500\nRe_max2 = -1.000E+2500\nIm_max  = 1.0000000\n"),
              std::string::npos)
        << tiny.out;
    // A run-time error of a batch task: its code on stderr, status 4, no picture.
    for (const char* task : {"--ranges", "--boundary", "--plot"}) {
        // 1e-4940 lies beyond the 1e-4932 that still worked above: its -1/P would be about
        // -1e4940, too large for the program's real numbers.
        std::vector<std::string> args = {"--lang", "en", task, "1e-4940"};
        if (std::string(task) == "--plot") args.insert(args.end(), {"--png", "fault.png"});
        RunResult fault = run_obravik(args, d);
        EXPECT_EQ(fault.status, 4) << task;
        EXPECT_NE(fault.err.find("run-time error 205"), std::string::npos) << fault.err;
    }
    EXPECT_FALSE(fs::exists(d / "fault.png"));
}

// The road through the text screens in English, by --lang, by OBRAVIK_LANG
// and by the locale: no Polish word of them is left, and the Polish locale
// or the C locale keep the program Polish.
TEST(WholeProgram, TheTextScreensInEnglish) {
    // The search is case-sensitive, which is why "koniec" and "Koniec" are both listed.
    const char* polish_words[] = {"koniec", "Koniec",    "Oferta",        "Informacje", "Podaj",  "wartosc",
                                  "wybor",  "powrot",    "zatwierdzenie", "informacja", "Czy",    "Tak",
                                  "Nie",    "KRESLENIE", "OBSZARU",       "RUNGEGO",    "Zaklad", "Autor"};
    struct Way {
        std::vector<std::string> args, env;
        bool english;
    };
    // Ends with "y", the English answer to the end question, so the exit status alone already
    // tells which language the program ran in.
    const std::vector<std::string> road = {"--keys", "Enter S Enter Esc Esc y", "--snapshot", "snap"};
    // Puts the language options in front of the common road; the parameter is taken by value, so
    // each way gets its own list.
    auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), road.begin(), road.end());
        return first;
    };
    // The rows fix the order of precedence: --lang beats OBRAVIK_LANG, which beats the locale. An
    // empty OBRAVIK_LANG counts as unset. Within the locale LANGUAGE beats LANG, except when LANG
    // is a C locale, where LANGUAGE is ignored.
    const Way ways[] = {
        {with({"--lang", "en"}), {}, true},
        {with({}), {"OBRAVIK_LANG=en", "LANG=pl_PL.UTF-8"}, true},
        {with({}), {"OBRAVIK_LANG=", "LANG=en_US.UTF-8"}, true},
        {with({}), {"OBRAVIK_LANG=", "LANGUAGE=en", "LANG=de_DE.UTF-8"}, true},
        {with({"--lang", "pl"}), {"OBRAVIK_LANG=en"}, false},
        {with({}), {"OBRAVIK_LANG=", "LANG=pl_PL.UTF-8"}, false},
        {with({}), {"OBRAVIK_LANG=", "LANGUAGE=en", "LANG=C.UTF-8"}, false},
    };
    for (const Way& w : ways) {
        fs::path d = fresh_dir("e2e-english");
        RunResult r = run_obravik(w.args, d, w.env);
        // A label for failure messages: the value after --lang for the one way without environment
        // settings, otherwise the last setting of the way.
        const std::string where = w.env.empty() ? w.args[1] : w.env.back();
        if (!w.english) {
            // The Polish road ends with "T", the English "y" is no answer.
            ASSERT_EQ(r.status, 3) << where << r.err;
            EXPECT_NE(slurp(d / "snap" / "001.txt").find("Oferta programu OBRAVIK"), std::string::npos)
                << where;
            continue;
        }
        ASSERT_EQ(r.status, 0) << where << r.err;
        std::string all;
        // Snapshots are numbered from 000 in the order of the waits. Number 003 is the result
        // screen, a picture, so it is left out of the text search.
        for (const char* f : {"000.txt", "001.txt", "002.txt", "004.txt", "005.txt"})
            all += slurp(d / "snap" / f);
        for (const char* word : polish_words)
            EXPECT_EQ(all.find(word), std::string::npos) << where << ": " << word;
        EXPECT_NE(all.find("Main menu of OBRAVIK"), std::string::npos) << where;
        EXPECT_NE(all.find("Value of the parameter  P = a*v"), std::string::npos) << where;
        EXPECT_NE(all.find("Quit the program OBRAVIK?     Yes    No"), std::string::npos) << where;
    }
}

// The result screen and the text of --ranges in English: the same figures,
// the headlines and shape names translated, the JSON field names as they are;
// the plot itself is the Polish one, pixel for pixel.
TEST(WholeProgram, TheResultInEnglish) {
    fs::path d = fresh_dir("e2e-result-english");
    RunResult en = run_obravik({"--lang", "en", "--ranges", "0.1"}, d);
    ASSERT_EQ(en.status, 0) << en.err;
    EXPECT_EQ(en.out,
              "REGION OF ABSOLUTE STABILITY FOR   P = a*v = 0.1000000\n"
              "BOTH PARTS OF THE REGION\n"
              "Re_min1 = -2.7639320\n"
              "Re_max1 =  0.0000000\n"
              "Re_min2 = -10.0000000\n"
              "Re_max2 =  -7.2360680\n"
              "Im_max  = 1.2906096\n");
    RunResult pl_json = run_obravik({"--ranges", "0.6", "--json"}, d);
    // English is chosen through the environment here and by --lang in the other runs, so both
    // routes reach the result texts.
    RunResult en_json = run_obravik({"--ranges", "0.6", "--json"}, d, {"OBRAVIK_LANG=en"});
    ASSERT_EQ(en_json.status, 0) << en_json.err;
    EXPECT_NE(en_json.out.find("\"title\":\"CONNECTED REGION\""), std::string::npos) << en_json.out;
    std::string back = en_json.out;
    // 16 is the length of "CONNECTED REGION". Once the title is put back into Polish the two
    // outputs must be identical, which covers each field without listing them.
    back.replace(back.find("CONNECTED REGION"), 16, "OBSZAR SPOJNY");
    EXPECT_EQ(back, pl_json.out);  // every field name and figure as in Polish

    for (const char* p : {"0.6", "0.1", "0.3"}) {
        ASSERT_EQ(run_obravik({"--plot", p, "--png", "pl.png"}, d).status, 0);
        ASSERT_EQ(run_obravik({"--lang", "en", "--plot", p, "--png", "en.png"}, d).status, 0);
        const Picture pl = read_png(d / "pl.png"), english = read_png(d / "en.png");
        // Both sizes are fixed before the loops below index the pixels by hand.
        ASSERT_EQ(english.width, 640);
        ASSERT_EQ(english.height, 350);
        // The pictures have to differ somewhere, in the headlines or the panel; if they were
        // equal, the language would have had no effect and the comparison below would prove
        // nothing.
        EXPECT_NE(pl.rgb, english.rgb) << p;
        // The plot's frame, left of the panel and under the headlines.
        for (int y = 70; y < 350; ++y)
            for (int x = 0; x < 420; ++x)
                for (int k = 0; k < 3; ++k) {
                    const std::size_t i =
                        (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3 + k;
                    ASSERT_EQ(pl.rgb[i], english.rgb[i]) << p << " at " << x << "," << y;
                }
    }
}

// F1 and the item Information open the English help at the same volumes
// and pages, with the English legends.
TEST(WholeProgram, TheHelpInEnglish) {
    fs::path d = fresh_dir("e2e-help-english");
    // Enter, the fourth key, opens the current menu item. The waits are numbered 000 title, 001
    // menu, 002 help by F1, 003 menu, 004 and 005 the two help pages, which explains the file
    // names below.
    RunResult r =
        run_obravik({"--lang", "en", "--keys", "Enter F1 Esc Enter PgDn Esc Esc y", "--snapshot", "snap"}, d);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string f1 = slurp(d / "snap" / "002.txt");
    EXPECT_NE(f1.find("INFORMATION"), std::string::npos) << f1;
    EXPECT_NE(snapshot_line(f1, 25).find("Esc - back"), std::string::npos);
    const std::string page1 = slurp(d / "snap" / "004.txt"), page2 = slurp(d / "snap" / "005.txt");
    EXPECT_NE(page1.find("OBRAVIK - THE FAMILY OF METHODS AND THE REGION"), std::string::npos) << page1;
    // The first page offers only PgDn, as nothing comes before it; the second page's legend names
    // both directions.
    EXPECT_NE(snapshot_line(page1, 25).find("Esc - back     PgDn - next page"), std::string::npos);
    EXPECT_NE(page2.find("THE SHAPE OF THE REGION AS P VARIES"), std::string::npos) << page2;
    EXPECT_NE(snapshot_line(page2, 25).find("Esc - back     PgDn/PgUp - next page/previous page"),
              std::string::npos);
}

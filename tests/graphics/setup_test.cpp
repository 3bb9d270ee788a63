// Adapter detection, driver files, modes and the result codes of the set-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "graphics_fixture.h"

namespace {

// Drives the set-up calls of the graphics library against a simulated machine and compares the
// result code, the returned driver argument and the screen state. A case picks an adapter with
// reset_machine, calls initgraph and then reads graphresult; that read clears the code, so it has
// to follow the call under test and can be made only once. Driver files come from OBRAVIK_DATA_DIR
// or are written to a temporary directory as EGAVGA.BGI, so that file handling is tested through
// the same path as a normal start. The tables name the failing row through SCOPED_TRACE.
struct AdapterCase {
    Adapter adapter;
    int driver, mode, width, height, max_colour;
};

const AdapterCase adapter_cases[] = {
    {Adapter::vga, VGA, VGAHI, 640, 480, 15},
    {Adapter::ega, EGA, EGAHI, 640, 350, 15},
    {Adapter::herc, HERCMONO, HERCMONOHI, 720, 348, 1},
    {Adapter::cga, CGA, CGAHI, 640, 200, 1},
};

// Binary mode keeps CR LF pairs and NUL bytes as given, and truncation removes a longer earlier
// content. The stream closes on return, so the text is on disk before initgraph opens the file.
void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// The reset on both sides keeps one test's screen, adapter and pending result code out of the
// next. Tests that name no adapter rely on the default of reset_machine(), which detects as VGA.
class Setup : public ::testing::Test {
  protected:
    void SetUp() override { reset_machine(); }
    void TearDown() override { reset_machine(); }
};

TEST_F(Setup, DetectAndStartEveryAdapter) {
    for (const AdapterCase& c : adapter_cases) {
        SCOPED_TRACE(c.driver);
        reset_machine(c.adapter);
        // -99 is none of the expected drivers or modes, so an argument that detectgraph leaves
        // untouched fails the checks below.
        int d = -99, m = -99;
        detectgraph(d, m);
        EXPECT_EQ(d, c.driver);
        EXPECT_EQ(m, c.mode);

        // With DETECT the start chooses both values itself and writes them back: on the VGA
        // machine m goes in as 0 and comes out as VGAHI.
        d = DETECT;
        m = 0;
        initgraph(d, m, OBRAVIK_DATA_DIR);
        // This is an ASSERT because the size and pixel checks below mean nothing without an active
        // screen.
        ASSERT_EQ(graphresult(), grOk);
        EXPECT_EQ(d, c.driver);
        EXPECT_EQ(m, c.mode);
        const GraphicsState& g = machine().g;
        EXPECT_TRUE(g.active);
        EXPECT_EQ(getmaxx(), c.width - 1);
        EXPECT_EQ(getmaxy(), c.height - 1);
        EXPECT_EQ(getmaxcolor(), c.max_colour);
        EXPECT_EQ(getgraphmode(), c.mode);
        // The framebuffer holds one element per pixel, whatever the colour depth: 640 x 480 gives
        // 307200 for VGA, and two-colour Hercules still needs 720 x 348 = 250560.
        ASSERT_EQ(g.fb.size(), static_cast<std::size_t>(c.width * c.height));
        EXPECT_TRUE(lit_pixels().empty());
        // A fresh screen draws in its highest colour, so the expected value is 15 on VGA and EGA
        // but 1 on Hercules and CGA.
        EXPECT_EQ(getcolor(), c.max_colour);
        viewporttype vp;
        getviewsettings(vp);
        EXPECT_EQ(vp.left, 0);
        EXPECT_EQ(vp.top, 0);
        EXPECT_EQ(vp.right, c.width - 1);
        EXPECT_EQ(vp.bottom, c.height - 1);
        EXPECT_TRUE(vp.clip);
    }
}

TEST_F(Setup, NoAdapter) {
    reset_machine(Adapter::none);
    int d = 0, m = 0;
    detectgraph(d, m);
    // detectgraph has no return value, so the failure travels in the driver argument as a negative
    // code, which cannot be mistaken for a driver number.
    EXPECT_EQ(d, grNotDetected);
    EXPECT_LT(d, 0);
    d = DETECT;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_EQ(d, grNotDetected);
    EXPECT_FALSE(machine().g.active);
    // An explicit driver finds no adapter either.
    d = VGA;
    m = VGAMED;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    EXPECT_EQ(graphresult(), grNotDetected);
    EXPECT_FALSE(machine().g.active);
}

TEST_F(Setup, ExplicitDriversAndModes) {
    struct Case {
        Adapter adapter;
        int driver, mode, width, height, max_colour, result;
    };
    // Rows that fail carry zeros for size and colours because only the grOk branch reads them. The
    // refusals come in three kinds: a mode the driver lacks, a driver the adapter cannot run, and
    // a driver number without a file.
    const Case cases[] = {
        {Adapter::vga, VGA, VGALO, 640, 200, 15, grOk},
        {Adapter::vga, VGA, VGAMED, 640, 350, 15, grOk},
        {Adapter::vga, EGA, EGAHI, 640, 350, 15, grOk},
        {Adapter::ega, EGA, EGALO, 640, 200, 15, grOk},
        {Adapter::cga, CGA, CGAC0, 320, 200, 3, grOk},
        {Adapter::vga, MCGA, 5, 640, 480, 1, grOk},
        {Adapter::vga, VGA, 3, 0, 0, 0, grInvalidMode},
        {Adapter::ega, EGA, VGAHI, 0, 0, 0, grInvalidMode},
        {Adapter::herc, HERCMONO, 1, 0, 0, 0, grInvalidMode},
        {Adapter::herc, VGA, VGAMED, 0, 0, 0, grNotDetected},  // the adapter cannot show it
        {Adapter::ega, VGA, VGAMED, 0, 0, 0, grNotDetected},
        {Adapter::vga, ATT400, 5, 0, 0, 0, grNotDetected},  // file valid, no such adapter
        {Adapter::vga, PC3270, 0, 0, 0, 0, grNotDetected},
        {Adapter::vga, IBM8514, 0, 0, 0, 0, grInvalidDriver},  // no driver file for it
        {Adapter::vga, 42, 0, 0, 0, 0, grInvalidDriver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.driver) + "/" + std::to_string(c.mode));
        reset_machine(c.adapter);
        // initgraph writes to both arguments, so it gets copies and the const table row stays
        // available for the comparison.
        int d = c.driver, m = c.mode;
        initgraph(d, m, OBRAVIK_DATA_DIR);
        EXPECT_EQ(graphresult(), c.result);
        if (c.result == grOk) {
            EXPECT_EQ(d, c.driver);
            EXPECT_EQ(getmaxx(), c.width - 1);
            EXPECT_EQ(getmaxy(), c.height - 1);
            EXPECT_EQ(getmaxcolor(), c.max_colour);
            EXPECT_TRUE(machine().g.active);
        } else {
            EXPECT_EQ(d, c.result);  // the driver argument receives the code
            EXPECT_FALSE(machine().g.active);
        }
    }
}

TEST_F(Setup, DirectoryForms) {
    const std::string data = OBRAVIK_DATA_DIR;
    for (const std::string& dir : {data, data + "/"}) {
        reset_machine();
        int d = DETECT, m = 0;
        initgraph(d, m, dir);
        EXPECT_EQ(graphresult(), grOk) << dir;
        // The directory is kept exactly as passed, with or without the final slash; the file must
        // be found in both forms.
        EXPECT_EQ(machine().g.driver_dir, dir);
    }
    // "" is the current directory.
    const std::string here = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(data.c_str()), 0);
    reset_machine();
    int d = DETECT, m = 0;
    initgraph(d, m, "");
    // The code is stored first so that the working directory is put back before it is judged.
    // Leaving the process in the data directory would change how later relative paths resolve.
    const int r = graphresult();
    ASSERT_EQ(chdir(here.c_str()), 0);
    EXPECT_EQ(r, grOk);
}

TEST_F(Setup, MissingDriverFile) {
    const std::string empty = test_tmp("empty-dir");
    // A driver left here by an earlier run could let the start succeed, so it is deleted first;
    // remove does not mind if the file is absent.
    std::filesystem::remove(empty + "/EGAVGA.BGI");
    int d = DETECT, m = 0;
    initgraph(d, m, empty);
    EXPECT_EQ(graphresult(), grFileNotFound);
    EXPECT_EQ(d, grFileNotFound);
    EXPECT_FALSE(machine().g.active);
    const std::string msg = grapherrormsg(grFileNotFound);
    EXPECT_NE(msg.find("EGAVGA.BGI"), std::string::npos) << msg;

    // The same code now has to name HERC.BGI, so the message text depends on the driver last
    // looked for and not on the code alone.
    reset_machine(Adapter::herc);
    d = DETECT;
    initgraph(d, m, "/nonexistent/obravik/drivers");
    EXPECT_EQ(graphresult(), grFileNotFound);
    EXPECT_NE(grapherrormsg(grFileNotFound).find("HERC.BGI"), std::string::npos);
}

TEST_F(Setup, MalformedDriverFiles) {
    const std::string sig = "OBRAVIK graphics driver 1\n";
    // The format is a signature line, then "driver number name", then "mode driver mode width
    // height colours name". Here driver 9 offers mode 1 with 640 x 350 pixels in 16 colours.
    const std::string good = sig + "driver 9 VGA\nmode 9 1 640 350 16 VGAMED\n";
    struct Case {
        const char* what;
        std::string content;
        int result;
    };
    // The rows run in order on one path, which the last two need: they follow a refused text and
    // then repeat an accepted one. The junk row passes its length, 6, because its leading NUL
    // would otherwise make an empty string. The oversized row only adds a comment line of 70000
    // '#' to a valid text, so size alone can refuse it.
    const Case cases[] = {
        {"good file", good, grOk},
        {"CR LF lines and comments",
         "OBRAVIK graphics driver 1\r\n# note\r\n\r\ndriver 9 VGA\r\nmode 9 1 640 350 16 VGAMED\r\n", grOk},
        {"empty file", "", grInvalidDriver},
        {"wrong signature", "OBRAVIK graphics driver 2\ndriver 9 VGA\nmode 9 1 640 350 16 VGAMED\n",
         grInvalidDriver},
        {"binary junk", std::string("\x00\x01\xFFpk\x03", 6), grInvalidDriver},
        {"unknown keyword", good + "colours 16\n", grInvalidDriver},
        {"mode of an undeclared driver", sig + "mode 9 1 640 350 16 VGAMED\ndriver 9 VGA\n", grInvalidDriver},
        {"mode of the wrong size", sig + "driver 9 VGA\nmode 9 1 640 400 16 VGAMED\n", grInvalidDriver},
        {"mode the driver does not have", sig + "driver 9 VGA\nmode 9 7 640 350 16 VGAX\n", grInvalidDriver},
        {"missing fields", sig + "driver 9 VGA\nmode 9 1 640\n", grInvalidDriver},
        {"trailing words", sig + "driver 9 VGA extra\nmode 9 1 640 350 16 VGAMED\n", grInvalidDriver},
        {"serves another driver", sig + "driver 7 HERCMONO\nmode 7 0 720 348 2 HERCMONOHI\n",
         grInvalidDriver},
        {"lacks the mode asked for", sig + "driver 9 VGA\nmode 9 2 640 480 16 VGAHI\n", grInvalidMode},
        {"too large", good + std::string(70000, '#') + "\n", grInvalidDriver},
        // The text checked before is checked again only when it changed.
        {"the good file again", good, grOk},
        {"the good file once more", good, grOk},
    };
    const std::string dir = test_tmp("malformed");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir + "/EGAVGA.BGI", c.content);
        reset_machine();
        // VGAMED is asked for by name because the good text declares only that mode; DETECT would
        // pick VGAHI on this machine and fail with the good file too.
        int d = VGA, m = VGAMED;
        initgraph(d, m, dir);
        EXPECT_EQ(graphresult(), c.result);
        EXPECT_EQ(machine().g.active, c.result == grOk);
    }
    // The same refusal must come out of automatic detection, and its message must name the file at
    // fault.
    write_file(dir + "/EGAVGA.BGI", "nonsense\n");
    reset_machine();
    int d = DETECT, m = 0;
    initgraph(d, m, dir);
    EXPECT_EQ(graphresult(), grInvalidDriver);
    EXPECT_NE(grapherrormsg(grInvalidDriver).find("EGAVGA.BGI"), std::string::npos);
}

TEST_F(Setup, ADriverThatIsNotARegularFileIsRefusedWithoutWaiting) {
    const std::string dir = test_tmp("fifo-driver");
    const std::string fifo = dir + "/EGAVGA.BGI";
    // mkfifo fails if the path exists, so a leftover of an interrupted run is removed before it.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    reset_machine();
    int d = VGA, m = VGAMED;
    initgraph(d, m, dir);  // a FIFO without a writer would block a plain read
    EXPECT_EQ(graphresult(), grInvalidDriver);
    EXPECT_FALSE(machine().g.active);
    std::filesystem::remove(fifo);
    std::filesystem::create_directory(fifo);  // a directory of the driver's name
    reset_machine();
    // The refused start has overwritten d with its error code, so both arguments are set again for
    // the directory case.
    d = VGA;
    m = VGAMED;
    initgraph(d, m, dir);
    EXPECT_EQ(graphresult(), grInvalidDriver);
    std::filesystem::remove(fifo);
}

TEST_F(Setup, GraphResultIsReadOnce) {
    reset_machine(Adapter::none);
    int d = DETECT, m = 0;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    EXPECT_EQ(graphresult(), grNotDetected);
    // The first read hands over the failure and resets it to grOk. A caller that needs the code
    // twice must store it.
    EXPECT_EQ(graphresult(), grOk);
}

TEST_F(Setup, ErrorMessagesAreDistinct) {
    // The final -99 is an unassigned code: it too must give a text that is not empty and differs
    // from the others.
    const int codes[] = {grOk,
                         grNoInitGraph,
                         grNotDetected,
                         grFileNotFound,
                         grInvalidDriver,
                         grNoLoadMem,
                         grNoScanMem,
                         grNoFloodMem,
                         grFontNotFound,
                         grNoFontMem,
                         grInvalidMode,
                         grError,
                         grIOerror,
                         grInvalidFont,
                         grInvalidFontNum,
                         grInvalidVersion,
                         -99};
    std::set<std::string> seen;
    for (int c : codes) {
        const std::string msg = grapherrormsg(c);
        EXPECT_FALSE(msg.empty()) << c;
        // insert reports false in second when an equal text is already in the set, which catches
        // two codes sharing a message.
        EXPECT_TRUE(seen.insert(msg).second) << msg;
    }
}

TEST_F(Setup, SetGraphModeClearsAndResets) {
    int d = DETECT, m = 0;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    ASSERT_EQ(graphresult(), grOk);
    // Detection chose the 480-line mode, so the 349 found later proves that setgraphmode really
    // changed the screen.
    ASSERT_EQ(getmaxy(), 479);
    setcolor(3);
    setviewport(10, 10, 100, 100, true);
    // The bar lights pixels inside the small viewport. Together with colour 3 and the viewport it
    // gives setgraphmode something to undo in each check below.
    bar(0, 0, 20, 20);
    setgraphmode(VGAMED);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getgraphmode(), VGAMED);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 349);
    EXPECT_TRUE(lit_pixels().empty());
    EXPECT_EQ(getcolor(), 15);
    viewporttype vp;
    getviewsettings(vp);
    EXPECT_EQ(vp.right, 639);
    EXPECT_EQ(vp.bottom, 349);

    // VGA has no mode 5. The refusal must come before the running mode is touched, so the 350-line
    // screen stays.
    setgraphmode(5);
    EXPECT_EQ(graphresult(), grInvalidMode);
    EXPECT_EQ(getmaxy(), 349);  // unchanged

    closegraph();
    // Even a valid mode is refused after closegraph, as no driver is loaded any more; initgraph
    // has to run again.
    setgraphmode(VGAHI);
    EXPECT_EQ(graphresult(), grNoInitGraph);
}

TEST_F(Setup, CloseGraphReleasesTheScreen) {
    int d = DETECT, m = 0;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    ASSERT_EQ(graphresult(), grOk);
    bar(0, 0, 10, 10);
    closegraph();
    EXPECT_FALSE(machine().g.active);
    EXPECT_TRUE(machine().g.fb.empty());
    // Drawing without a screen does nothing and reads 0.
    line(0, 0, 100, 100);
    bar(0, 0, 5, 5);
    putpixel(1, 1, 15);
    outtextxy(0, 0, "x");
    std::vector<uint8_t> img;
    getimage(0, 0, 3, 3, img);
    putimage(0, 0, img, COPY_PUT);
    EXPECT_EQ(getpixel(1, 1), 0u);
    // and a new start works again
    d = DETECT;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_TRUE(lit_pixels().empty());
}

TEST_F(Setup, StateSettingsAndDefaults) {
    int d = VGA, m = VGAMED;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    ASSERT_EQ(graphresult(), grOk);
    setcolor(4);
    setbkcolor(1);
    setlinestyle(DOTTED_LINE, 0, THICK_WIDTH);
    setfillstyle(SOLID_FILL, 7);
    settextstyle(DEFAULT_FONT, VERT_DIR, 2);
    settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
    setviewport(5, 6, 200, 300, true);
    // moveto comes after setviewport because, by BGI convention, setting a viewport moves the
    // current point to its corner. The coordinates are relative to the viewport, so 7 and 8 are
    // read back unchanged.
    moveto(7, 8);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(getcolor(), 4);
    EXPECT_EQ(getbkcolor(), 1);
    linesettingstype ls;
    getlinesettings(ls);
    EXPECT_EQ(ls.linestyle, DOTTED_LINE);
    EXPECT_EQ(ls.upattern, 0);
    EXPECT_EQ(ls.thickness, THICK_WIDTH);
    fillsettingstype fs;
    getfillsettings(fs);
    EXPECT_EQ(fs.pattern, SOLID_FILL);
    EXPECT_EQ(fs.color, 7);
    textsettingstype ts;
    gettextsettings(ts);
    EXPECT_EQ(ts.font, DEFAULT_FONT);
    EXPECT_EQ(ts.direction, VERT_DIR);
    EXPECT_EQ(ts.charsize, 2);
    EXPECT_EQ(ts.horiz, RIGHT_TEXT);
    EXPECT_EQ(ts.vert, BOTTOM_TEXT);
    EXPECT_EQ(getx(), 7);
    EXPECT_EQ(gety(), 8);

    // Bad arguments are refused with grError and change nothing.
    setlinestyle(9, 0, 1);
    EXPECT_EQ(graphresult(), grError);
    // Width 2 lies between the two accepted widths, NORM_WIDTH (1) and THICK_WIDTH (3), and is not
    // rounded to either.
    setlinestyle(SOLID_LINE, 0, 2);
    EXPECT_EQ(graphresult(), grError);
    getlinesettings(ls);
    EXPECT_EQ(ls.linestyle, DOTTED_LINE);
    settextjustify(3, 0);
    EXPECT_EQ(graphresult(), grError);
    // The right edge 5 lies left of the left edge 10. The next call fails for another reason: 640
    // is one past the last column, 639.
    setviewport(10, 10, 5, 20, true);
    EXPECT_EQ(graphresult(), grError);
    setviewport(0, 0, 640, 349, true);
    EXPECT_EQ(graphresult(), grError);
    viewporttype vp;
    getviewsettings(vp);
    // Neither refused rectangle left a trace: 5 and 300 belong to the viewport (5, 6)-(200, 300)
    // set above.
    EXPECT_EQ(vp.left, 5);
    EXPECT_EQ(vp.bottom, 300);

    graphdefaults();
    EXPECT_EQ(getcolor(), 15);
    EXPECT_EQ(getbkcolor(), 0);
    getlinesettings(ls);
    EXPECT_EQ(ls.linestyle, SOLID_LINE);
    // The default solid line reports all 16 pattern bits set, where the dotted line above kept the
    // caller's 0.
    EXPECT_EQ(ls.upattern, 0xFFFF);
    EXPECT_EQ(ls.thickness, NORM_WIDTH);
    getfillsettings(fs);
    EXPECT_EQ(fs.pattern, SOLID_FILL);
    EXPECT_EQ(fs.color, 15);
    gettextsettings(ts);
    EXPECT_EQ(ts.direction, HORIZ_DIR);
    EXPECT_EQ(ts.charsize, 1);
    EXPECT_EQ(ts.horiz, LEFT_TEXT);
    EXPECT_EQ(ts.vert, TOP_TEXT);
    getviewsettings(vp);
    EXPECT_EQ(vp.left, 0);
    EXPECT_EQ(vp.right, 639);
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
}

TEST_F(Setup, OtherFontsFallBackToTheBuiltInOne) {
    int d = VGA, m = VGAMED;
    initgraph(d, m, OBRAVIK_DATA_DIR);
    settextstyle(1, HORIZ_DIR, 3);
    // The start's own result is not read here, so the shipped driver must load for this code to
    // come from settextstyle. Only the font is replaced; size 3 is kept, and the 8-row cell
    // becomes 8 * 3 = 24 rows high.
    EXPECT_EQ(graphresult(), grFontNotFound);
    textsettingstype ts;
    gettextsettings(ts);
    EXPECT_EQ(ts.font, DEFAULT_FONT);
    EXPECT_EQ(ts.charsize, 3);
    EXPECT_EQ(textheight("x"), 24);
}

}  // namespace

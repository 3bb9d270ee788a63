#include <sys/stat.h>
#include <unistd.h>

#include "entry_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t box_attr = 0x17;  // screen_state.help_colours in colour: light grey on blue
constexpr uint8_t legend_attr = 0x70;

const char* const legend_first = "Esc - powrot   PgDn - strona nastepna";
const char* const legend_last = "Esc - powrot   PgUp - strona poprzednia";
const char* const legend_middle = "Esc - powrot   PgDn/PgUp - strona nastepna/strona poprzednia";

class Help : public EntryTest {
  protected:
    // Volume 2 of n lines, shown for topic 1.
    void volume_of(int n) {
        use_help_file(help_text({3, n, 2}));
        help_state.help_topic[1] = 2;
    }

    // The box of L lines: rows 12 - k .. 13 + h, columns 9..72, frame style 0.
    void expect_box(const ScreenImage& t, int lines, int first_line, const std::string& what) {
        // An odd line puts the extra row above the middle: 7 lines give h = 3, k = 4, so the frame
        // is on rows 8 and 16 with the text on 9..15. A full page of 20 has its frame on rows 2
        // and 23.
        int h = lines / 2, k = lines - h;
        int top = 12 - k, bottom = 13 + h;
        EXPECT_EQ(char_at(t, 9, top), 0xDA) << what;
        EXPECT_EQ(char_at(t, 72, top), 0xBF) << what;
        EXPECT_EQ(char_at(t, 9, bottom), 0xC0) << what;
        EXPECT_EQ(char_at(t, 72, bottom), 0xD9) << what;
        EXPECT_NE(char_at(t, 9, top - 1), 0xDA) << what;
        EXPECT_TRUE(attrs_are(t, 9, top, 64, box_attr)) << what;
        EXPECT_TRUE(attrs_are(t, 9, bottom, 64, box_attr)) << what;
        for (int i = 1; i <= lines; ++i) {
            std::string line = "V2 line " + std::to_string(first_line + i - 1);
            EXPECT_EQ(text_at(t, 11, top + i, static_cast<int>(line.size()) + 1), line + " ")
                << what << " row " << top + i;
            EXPECT_EQ(char_at(t, 10, top + i), ' ') << what;
        }
    }

    // Row 25: the legend centred in black on light grey, its key names highlighted.
    void expect_legend(const ScreenImage& t, const std::string& text, std::vector<std::pair<int, int>> spans,
                       const std::string& what) {
        // For "Esc - powrot", 12 characters, x = 34 + 1 = 35, with 34 blanks on each side.
        int x = (80 - static_cast<int>(text.size())) / 2 + 1;
        EXPECT_EQ(row_text(t, 25), std::string(x - 1, ' ') + text + std::string(81 - x - text.size(), ' '))
            << what;
        // Index 0 is unused, so screen columns 1..80 index directly. Spans are offsets into the
        // legend text: {15, 4} is PgDn or PgUp after the 12 characters of "Esc - powrot" and 3
        // blanks, and {19, 5} is "/PgUp" in the middle legend.
        std::vector<bool> lit(81, false);
        for (auto [offset, count] : spans)
            for (int i = 0; i < count; ++i) lit[x + offset + i] = true;
        for (int col = 1; col <= 80; ++col)
            EXPECT_EQ(attr_at(t, col, 25), lit[col] ? legend_state.legend_highlight : legend_attr)
                << what << " column " << col;
    }
};

TEST_F(Help, AVolumeOfSevenLinesIsOneBoxOnRows8To16) {
    volume_of(7);
    // Made visible first, so that both the hiding during help and the return afterwards can be
    // observed.
    set_cursor_visible(true);
    const ScreenImage before = machine().text;
    const int stack = screen_state.saved_screen_count;
    keys("PgDn Esc");
    show_help(1);
    ASSERT_EQ(seen().size(), 2u);
    const ScreenImage& t = seen()[0].text;
    expect_box(t, 7, 1, "7 lines");
    EXPECT_EQ(rows_with(t, 9, 0xDA).first, 8);
    EXPECT_EQ(rows_with(t, 9, 0xC0).first, 16);
    expect_legend(t, "Esc - powrot", {{0, 3}}, "7 lines");
    EXPECT_FALSE(seen()[0].cursor_shown);
    EXPECT_EQ(seen()[1].text, t);  // PgDn does nothing in a box of one page
    // Afterwards everything is as before.
    EXPECT_EQ(machine().text, before);
    EXPECT_EQ(screen_state.saved_screen_count, stack);
    EXPECT_EQ(screen_state.cursor_visible, 1);
    EXPECT_EQ(textattr(), 0x0F);  // the normal colours: white on black
}

TEST_F(Help, PagesOfTwentyLines) {
    struct Case {
        int lines;
        std::vector<int> page_lines;
    };
    // An empty volume still makes one page: a box of two frame rows, 12 and 13, with nothing
    // between them.
    const Case cases[] = {
        {20, {20}},
        {21, {20, 1}},
        {40, {20, 20}},
        {45, {20, 20, 5}},
        {80, {20, 20, 20, 20}},
        {85, {20, 20, 20, 20}},  // beyond 4 pages: the first 80 lines
        {0, {0}},
    };
    for (const auto& c : cases) {
        start();
        volume_of(c.lines);
        const int pages = static_cast<int>(c.page_lines.size());
        // Forward past the last page, back past the first, then Esc.
        std::string script;
        for (int i = 0; i < pages; ++i) script += "PgDn ";
        for (int i = 0; i < pages; ++i) script += "PgUp ";
        script += "Esc";
        const ScreenImage before = machine().text;
        keys(script);
        show_help(1);
        std::vector<int> shown;
        for (int i = 0; i < pages; ++i) shown.push_back(i + 1);
        // The extra PgDn stays on the last page, and below the extra PgUp stays on the first.
        // Three pages give 1 2 3 3 2 1 1, which is 2 * 3 + 1 screens for the 7 keys.
        shown.push_back(pages);
        for (int i = pages - 1; i >= 1; --i) shown.push_back(i);
        shown.push_back(1);
        ASSERT_EQ(seen().size(), shown.size()) << c.lines;
        for (std::size_t w = 0; w < shown.size(); ++w) {
            int page = shown[w];
            std::string what = std::to_string(c.lines) + " lines, page " + std::to_string(page);
            expect_box(seen()[w].text, c.page_lines[page - 1], 20 * (page - 1) + 1, what);
            // The single page must be tested first, since it is also page 1 and would otherwise be
            // expected to offer PgDn.
            if (pages == 1)
                expect_legend(seen()[w].text, "Esc - powrot", {{0, 3}}, what);
            else if (page == 1)
                expect_legend(seen()[w].text, legend_first, {{0, 3}, {15, 4}}, what);
            else if (page == pages)
                expect_legend(seen()[w].text, legend_last, {{0, 3}, {15, 4}}, what);
            else
                expect_legend(seen()[w].text, legend_middle, {{0, 3}, {15, 4}, {19, 5}}, what);
        }
        EXPECT_EQ(machine().text, before) << c.lines;
        EXPECT_EQ(screen_state.saved_screen_count, 0) << c.lines;
    }
}

TEST_F(Help, CapitalQAndITurnPagesSmallLettersDoNot) {
    volume_of(60);
    keys("Q q Q I i Esc");
    show_help(1);
    std::vector<int> first_lines;
    // A full page has its first text on row 3; substr(8) drops "V2 line " and leaves the number.
    for (const auto& s : seen()) first_lines.push_back(std::stoi(text_at(s.text, 11, 3, 11).substr(8)));
    EXPECT_EQ(first_lines, (std::vector<int>{1, 21, 21, 41, 21, 21}));
}

TEST_F(Help, AnExtendedKeyOfCode27ClosesTheBox) {
    volume_of(3);
    // The two bytes 0 and 27 go into the script directly; a 27 behind the leading zero has to
    // count as Esc too.
    std::vector<ScriptStep> steps{ScriptStep{{{0, 27}}, false}};
    host_.set_script(steps);
    show_help(1);
    EXPECT_EQ(host_.steps_left(), 0u);
}

TEST_F(Help, LongLinesAreCutTo60Characters) {
    help_state.help_file_path = tmp_dir() + "/OBRAVIK.HLP";
    // Volume 1 has 0 lines, so volume 2 begins right after the counts. The carriage return behind
    // the count 1 must not turn it into a bad count.
    write_file(help_state.help_file_path, "0 1\r\n" + std::string(70, 'x') + "\r\n");  // DOS line ends too
    help_state.help_topic[4] = 2;
    keys("Esc");
    show_help(4);
    const ScreenImage& t = seen()[0].text;
    EXPECT_EQ(text_at(t, 11, 12, 60), std::string(60, 'x'));
    EXPECT_EQ(char_at(t, 71, 12), ' ');
    EXPECT_EQ(char_at(t, 72, 12), 0xB3);
}

// A file written without a line end after its last line shows that line too.
TEST_F(Help, TheLastLineNeedsNoLineEnd) {
    // Two lines give a frame on rows 11 and 13 + 1 = 14, with the text on 12 and 13.
    use_help_file("1 2\nv1\nlast a\nlast b");
    help_state.help_topic[1] = 2;
    keys("Esc");
    show_help(1);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(text_at(seen()[0].text, 11, 12, 7), "last a ");
    EXPECT_EQ(text_at(seen()[0].text, 11, 13, 7), "last b ");
}

TEST_F(Help, ATopicWithoutAVolumeShowsNothing) {
    volume_of(3);
    help_state.help_topic[5] = -1;
    const ScreenImage before = machine().text;
    // With no keys queued, an empty seen() shows that neither call waited for one.
    keys("");
    show_help(0);
    show_help(5);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(machine().text, before);
}

TEST_F(Help, AMissingFileIsToldWithItsFullPathAndNotCreated) {
    help_state.help_file_path = tmp_dir() + "/OBRAVIK.HLP";
    // A file left in the directory would hide the case being tested.
    fs::remove(help_state.help_file_path);
    help_state.help_topic[1] = 2;
    const ScreenImage before = machine().text;
    keys("Esc");
    show_help(1);
    ASSERT_EQ(seen().size(), 1u);
    // The path may be long, so the expected text is cut to 78 characters just as the message is.
    std::string message = cut("Brak pliku " + help_state.help_file_path, 78);
    EXPECT_NE(row_text(seen()[0].text, 22).find(message), std::string::npos) << row_text(seen()[0].text, 22);
    EXPECT_NE(row_text(seen()[0].text, 25).find("Esc - powrot"), std::string::npos);
    EXPECT_FALSE(fs::exists(help_state.help_file_path));
    EXPECT_EQ(machine().text, before);
}

// A help file that is there but cannot be read is not called missing.
TEST_F(Help, AFileThatCannotBeReadIsToldAsSuchNotAsMissing) {
    help_state.help_topic[1] = 2;
    // A directory in the help file's place stands for an unreadable file
    // everywhere (root reads a file without permissions anyway).
    help_state.help_file_path = tmp_dir() + "/OBRAVIK.HLP";
    fs::remove_all(help_state.help_file_path);
    fs::create_directories(help_state.help_file_path);
    keys("Esc");
    show_help(1);
    ASSERT_EQ(seen().size(), 1u);
    std::string row = row_text(seen()[0].text, 22);
    EXPECT_NE(row.find(cut("Brak dostepu do pliku " + help_state.help_file_path, 78)), std::string::npos)
        << row;
    // "Brak pliku" is not part of "Brak dostepu do pliku", so the two messages can be told apart
    // by searching.
    EXPECT_EQ(row.find("Brak pliku"), std::string::npos) << row;
    EXPECT_TRUE(fs::is_directory(help_state.help_file_path));
    fs::remove_all(help_state.help_file_path);

    if (::geteuid() != 0) {
        write_file(help_state.help_file_path, "1 1\nv1\n");
        fs::permissions(help_state.help_file_path, fs::perms::none);
        keys("Esc");
        show_help(1);
        ASSERT_EQ(seen().size(), 2u);
        EXPECT_NE(row_text(seen()[1].text, 22).find("Brak dostepu do pliku"), std::string::npos);
        fs::permissions(help_state.help_file_path, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(read_file(help_state.help_file_path), "1 1\nv1\n");
    }
}

// A huge line is read past: the line shown is its first 60 characters and
// the lines after it are where they belong.
TEST_F(Help, AHugeLineIsCutWithoutHoldingIt) {
    help_state.help_file_path = tmp_dir() + "/OBRAVIK.HLP";
    // 3u << 20 is 3145728 characters. The unread rest must be skipped up to its line end, or
    // "after" would not land on row 13.
    write_file(help_state.help_file_path, "0 2\n" + std::string(3u << 20, 'y') + "\r\nafter\n");
    help_state.help_topic[4] = 2;
    keys("Esc");
    show_help(4);
    ASSERT_EQ(seen().size(), 1u);
    const ScreenImage& t = seen()[0].text;
    EXPECT_EQ(text_at(t, 11, 12, 60), std::string(60, 'y'));
    EXPECT_EQ(text_at(t, 11, 13, 6), "after ");
}

TEST_F(Help, AMalformedFileIsToldAndNothingElseIsShown) {
    const std::string bad = "Uszkodzony plik pomocy ";
    struct Case {
        const char* what;
        std::string body;
    };
    // Topic 1 asks for volume 2 in each case. Its count may be absent, negative or not a number,
    // or its lines may run out: "1 5" promises five and has two. Faults before it matter as well:
    // "40 2" ends while volume 1 is being skipped, and the huge number is volume 1's count, too
    // large for an integer.
    const Case cases[] = {
        {"fewer counts than volumes", "3\n1\n2\n3\n4\n5\n6\n7\n"},
        {"counts past line 1 are not counts", "3\n2\nline\nline\nline\nline\n"},
        {"the file ends early", "1 5\nv1\nv2 a\nv2 b\n"},
        {"the file ends in the earlier volumes", "40 2\nv1\n"},
        {"a negative count", "3 -2\na\nb\nc\nd\ne\n"},
        {"a bad count", "3 x 2\na\nb\nc\nd\ne\n"},
        {"an empty file", ""},
        {"a huge count", "99999999999999999999999 2\na\n"},
    };
    for (const auto& c : cases) {
        start();
        use_help_file(c.body);
        help_state.help_topic[1] = 2;
        keys("Esc");
        show_help(1);
        // One screen only: the message, with no page of help before or after it.
        ASSERT_EQ(seen().size(), 1u) << c.what;
        EXPECT_NE(row_text(seen()[0].text, 22).find(cut(bad + help_state.help_file_path, 78)),
                  std::string::npos)
            << c.what << ": " << row_text(seen()[0].text, 22);
    }
}

TEST_F(Help, TheVolumesOfTheProgramsHelpFile) {
    help_state.help_file_path = std::string(OBRAVIK_DATA_DIR) + "/OBRAVIK.HLP";
    std::ifstream in(help_state.help_file_path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    std::istringstream counts_line(line);
    std::vector<int> counts;
    for (int n; counts_line >> n;) counts.push_back(n);
    ASSERT_GE(counts.size(), 6u);
    // These volumes must fit one page. Volume 5, counts[4], must need several but stay within the
    // 80 lines that show_help can page through.
    for (int v : {2, 3, 4, 6}) EXPECT_LE(counts[v - 1], 20) << "volume " << v;
    EXPECT_GT(counts[4], 20);
    EXPECT_LE(counts[4], 80);
    int total = 0;
    for (int n : counts) total += n;
    int lines = 0;
    std::vector<std::string> first_lines;  // the first line of every volume
    std::size_t volume = 0;
    // Lines already taken from the current volume. When it reaches the volume's count the next
    // line belongs further on; the step is a loop so that volumes of no lines are passed over, as
    // with counts 2 0 3, where the third line falls in volume 3.
    int in_volume = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_LE(line.size(), 60u) << "line " << lines + 1;
        for (char ch : line) EXPECT_TRUE(ch >= 32 && ch <= 126) << "line " << lines + 1;
        while (volume < counts.size() && in_volume == counts[volume]) ++volume, in_volume = 0;
        if (in_volume++ == 0) first_lines.push_back(line);
    }
    EXPECT_EQ(lines, total);
    // Each volume where the program shows it: the menu items, the description, the entry of P.
    ASSERT_GE(first_lines.size(), 6u);
    const char* const headings[] = {"INFORMACJE", "START", "KONIEC", "OBRAVIK", "P = a*v"};
    for (std::size_t v = 2; v <= 6; ++v)
        EXPECT_NE(first_lines[v - 1].find(headings[v - 2]), std::string::npos) << "volume " << v;

    // Volume 5, "Informacje", page by page to the last page and back.
    help_state.help_topic[1] = 5;
    // Rounds up: 21 lines make 2 pages, 80 make 4. One PgDn fewer than pages, plus Esc, gives one
    // screen per page.
    const int pages = (counts[4] + 19) / 20;
    std::string script;
    for (int i = 1; i < pages; ++i) script += "PgDn ";
    script += "Esc";
    keys(script);
    show_help(1);
    ASSERT_EQ(static_cast<int>(seen().size()), pages);
    EXPECT_NE(row_text(seen()[0].text, 3).find("OBRAVIK"), std::string::npos) << row_text(seen()[0].text, 3);
    // Volume 6, the entry of P: one page.
    help_state.help_topic[0] = 6;
    keys("Esc");
    show_help(0);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_NE(row_text(seen()[0].text, 25).find("Esc - powrot"), std::string::npos);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ClassifyFile : public EntryTest {};

TEST_F(ClassifyFile, NamesFilesDevicesAndNamesThatCanBeCreated) {
    const std::string dir = tmp_dir();
    write_file(dir + "/plain.txt", "keep me\n");
    write_file(dir + "/prn.txt", "printer?\n");
    fs::create_directories(dir + "/sub");
    write_file(dir + "/sub/Prn", "x");
    write_file(dir + "/sub/LPT1.DAT", "x");
    write_file(dir + "/sub/nul", "x");
    write_file(dir + "/sub/CONSOLE", "x");  // not a device name: the whole name part counts
    write_file(dir + "/sub/aux.longextension", "x");
    // Must be absent, or the expected 2 below would become 1.
    fs::remove(dir + "/missing.txt");
    struct Case {
        std::string name;
        uint8_t result;
    };
    // 0 is a name that cannot be used, 1 an existing ordinary file, 2 a name that could be
    // created, 3 a device. Device names are matched in either case on the part before the dot, but
    // only for files that exist: prn.txt is there and gives 3, PRN is not and gives 2.
    const Case cases[] = {
        {"", 0},
        {" ", 0},
        {"..", 0},
        {dir + "/plain.txt", 1},
        {dir + "/prn.txt", 3},
        {dir + "/sub/Prn", 3},
        {dir + "/sub/LPT1.DAT", 3},
        {dir + "/sub/nul", 3},
        {dir + "/sub/CONSOLE", 1},
        {dir + "/sub/aux.longextension", 3},
        {dir + "/missing.txt", 2},
        {dir + "/PRN", 2},  // on Linux a device name that does not exist is just a name
        {dir + "/no/such/dir/file", 0},
        {dir + "/sub", 0},  // a directory
        {"/dev/null", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_file(c.name), c.result) << '"' << c.name << '"';
    // Nothing was left behind or changed.
    EXPECT_FALSE(fs::exists(dir + "/missing.txt"));
    EXPECT_FALSE(fs::exists(dir + "/PRN"));
    EXPECT_EQ(read_file(dir + "/plain.txt"), "keep me\n");
    EXPECT_EQ(read_file(dir + "/prn.txt"), "printer?\n");
}

TEST_F(ClassifyFile, AFifoIsADeviceAndIsNeverOpened) {
    const std::string fifo = tmp_dir() + "/pipe";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(classify_file(fifo), 3);  // would block forever if it were opened
    EXPECT_TRUE(fs::is_fifo(fifo));
    // Help must not wait on the pipe either; it reports the file as missing instead.
    help_state.help_file_path = fifo;
    help_state.help_topic[1] = 2;
    keys("Esc");
    show_help(1);
    EXPECT_NE(row_text(seen()[0].text, 22).find("Brak pliku"), std::string::npos);
    fs::remove(fifo);
}

TEST_F(ClassifyFile, AnExistingFileThatCannotBeReadIsNeverTruncated) {
    const std::string path = tmp_dir() + "/locked.txt";
    write_file(path, "precious\n");
    fs::permissions(path, fs::perms::none);
    // The result is kept and the rights restored before anything is checked, because read_file
    // below needs them.
    uint8_t result = classify_file(path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    // Root reads it anyway; anybody else cannot open it and must not create it anew.
    EXPECT_EQ(result, ::geteuid() == 0 ? 1 : 0);
    EXPECT_EQ(read_file(path), "precious\n");
}

TEST_F(ClassifyFile, ADanglingLinkIsNotFollowedToCreateAFile) {
    const std::string dir = tmp_dir();
    const std::string link = dir + "/link", target = dir + "/target";
    fs::remove(link);
    fs::remove(target);
    fs::create_symlink(target, link);
    // A check that follows the link finds nothing there, which looks like a free name (2).
    // Creating it would make the target file, so the answer has to be 0.
    EXPECT_EQ(classify_file(link), 0);
    EXPECT_FALSE(fs::exists(target));
    fs::remove(link);
}

}  // namespace

// The batch tasks over several P, the animated sweep, the figures and the
// stable step sizes, run as a script runs them.
#include <gtest/gtest.h>
#include <png.h>
#ifdef OBRAVIK_HAVE_GIFLIB
#include <gif_lib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The text of a JSON number field of a one-line object.
std::string field(const std::string& object, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = object.find(key);
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size();
    return object.substr(from, object.find_first_of(",}", from) - from);
}

std::vector<uint32_t> png_rgb(const fs::path& p, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, p.c_str())) return {};
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr);
    w = static_cast<int>(img.width), h = static_cast<int>(img.height);
    std::vector<uint32_t> out(rgb.size() / 3);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    return out;
}

std::vector<std::string> names_of(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n != ".stdout" && n != ".stderr") names.push_back(n);
    }
    return names;
}

bool have_tool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TEST(Batch, ARangeGivesTheFiguresOfEachPInOneProcess) {
    fs::path d = fresh_dir("batch-ranges");
    RunResult json = run_obravik({"--ranges", "0.05:0.6:56", "--json"}, d);
    ASSERT_EQ(json.status, 0) << json.err;
    RunResult csv = run_obravik({"--ranges", "0.05:0.6:56", "--csv"}, d);
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<std::string> objects = lines_of(json.out), rows = lines_of(csv.out);
    ASSERT_EQ(objects.size(), 58u);  // [ ... ]
    ASSERT_EQ(rows.size(), 57u);
    EXPECT_EQ(objects.front(), "[");
    EXPECT_EQ(objects.back(), "]");
    EXPECT_EQ(
        rows[0],
        "p,case,re_min1,re_max1,re_min2,re_max2,im_max,imaginary_interval,extent_min,extent_max,im_extent");
    for (std::size_t k = 0; k < 56; ++k) {
        std::string object = objects[k + 1];
        if (object.back() == ',') object.pop_back();
        const std::string p = field(object, "p");
        // The same object as the task for this P alone, read back from its digits.
        RunResult one = run_obravik({"--ranges", p, "--json"}, d);
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(one.out, object + "\n") << p;
        // The row of the table: P, case, the intervals, Im_max, the imaginary
        // interval, the extent and the imaginary extent.
        const std::string& row = rows[k + 1];
        EXPECT_EQ(row.substr(0, p.size() + 1), p + ",") << row;
        EXPECT_NE(row.find("," + field(object, "im_max") + ","), std::string::npos) << row;
        const std::string intervals = object.substr(object.find("\"intervals\":[[") + 14);
        const std::string first = intervals.substr(0, intervals.find(']'));
        EXPECT_NE(row.find(first), std::string::npos) << row << " / " << first;
        EXPECT_NE(row.find("," + field(object, "imaginary_interval") + ","), std::string::npos) << row;
        EXPECT_EQ(row.substr(row.rfind(',') + 1), field(object, "im_extent")) << row;
    }
    // Any length of P, and P written back with the fewest digits.
    RunResult long_p = run_obravik({"--ranges", "0.30000000000000004", "--json"}, d);
    ASSERT_EQ(long_p.status, 0) << long_p.err;
    EXPECT_EQ(field(long_p.out, "p"), "0.30000000000000004");
    // A list, and the boundary over it.
    RunResult list = run_obravik({"--boundary", "0.1,0.6"}, d);
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "p,arc,kind,t,x,y");
    EXPECT_NE(list.out.find("\n0.6,1,band,"), std::string::npos);
    EXPECT_NE(list.out.find("\n0.1,6,lower,"), std::string::npos);
}

static std::string numbered(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "p-%03d.png", k);
    return name;
}

// --jobs: the values made on several threads give the same bytes, the same
// failure at the same value, and a bad count is a usage error.
TEST(Batch, ThreadsChangeNothingThatIsWritten) {
    fs::path d = fresh_dir("batch-jobs");
    {
        std::ofstream f(d / "many.txt");
        for (int k = 0; k < 700; ++k) f << -0.01 - k * 0.07 << " " << (k % 13) * 1.5 - 9 << "\n";
    }
    const std::vector<std::vector<std::string>> tasks = {
        {"--ranges", "-0.3:1.2:1500", "--csv"},
        {"--ranges", "-0.3:1.2:700", "--json"},
        {"--ranges", "0:1:400"},
        {"--boundary", "0.05:0.6:300"},
        {"--steps", "0.3", "--eigenvalues", "many.txt"},
        {"--steps", "0.1:0.6:300", "-1+2i", "-4", "--json"},
        // A run-time error at the 101st of 300 values: the same message, no output.
        {"--ranges", "-1e-4950:-1e-4940:300", "--csv"},
    };
    for (const std::vector<std::string>& task : tasks) {
        std::vector<std::string> one = task, many = task, some = task;
        one.insert(one.end(), {"--jobs", "1"});
        many.insert(many.end(), {"--jobs", "7"});
        const RunResult a = run_obravik(one, d), b = run_obravik(many, d), c = run_obravik(some, d);
        EXPECT_EQ(a.status, b.status) << task[1];
        EXPECT_EQ(a.status, c.status) << task[1];
        EXPECT_EQ(a.out, b.out) << task[1];
        EXPECT_EQ(a.out, c.out) << task[1];
        EXPECT_EQ(a.err, b.err) << task[1];
        EXPECT_FALSE(a.out.empty() && a.status == 0) << task[1];
    }
    // The PNGs of a range: drawn in order, encoded on the threads.
    fs::create_directories(d / "one");
    fs::create_directories(d / "many");
    ASSERT_EQ(run_obravik({"--plot", "-0.2:1.1:12", "--png", "one/p.png", "--mono", "--jobs", "1"}, d).status,
              0);
    ASSERT_EQ(
        run_obravik({"--plot", "-0.2:1.1:12", "--png", "many/p.png", "--mono", "--jobs", "5"}, d).status, 0);
    for (int k = 1; k <= 12; ++k) {
        const std::string name = numbered(k);
        EXPECT_EQ(slurp(d / "one" / name), slurp(d / "many" / name)) << name;
        EXPECT_FALSE(slurp(d / "many" / name).empty()) << name;
    }
    for (const char* bad : {"0", "257", "x", ""}) {
        const RunResult r = run_obravik({"--ranges", "0.3", "--jobs", bad}, d);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--jobs"), std::string::npos) << r.err;
    }
}

TEST(Batch, PictureToTheStandardOutputIsTheFile) {
    fs::path d = fresh_dir("batch-stdout");
    RunResult file = run_obravik({"--plot", "0.3", "--png", "a.png"}, d);
    ASSERT_EQ(file.status, 0) << file.err;
    RunResult out = run_obravik({"--plot", "0.3", "--png", "-"}, d);
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, slurp(d / "a.png"));
    EXPECT_FALSE(fs::exists(d / "-"));
}

// Several P with --png: one numbered file per value, each the picture that
// --plot of that value alone writes, and no file under the name itself.
TEST(Batch, ListsAndRangesOfPWriteNumberedPictures) {
    fs::path d = fresh_dir("batch-numbered");
    RunResult list = run_obravik({"--plot", "0.1,0.3,-0.2", "--png", "p.png"}, d);
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    const char* values[] = {"0.1", "0.3", "-0.2"};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(run_obravik({"--plot", values[k], "--png", "one.png"}, d).status, 0);
        const std::string name = "p-00" + std::to_string(k + 1) + ".png";
        EXPECT_EQ(slurp(d / name), slurp(d / "one.png")) << name;
    }
    EXPECT_FALSE(fs::exists(d / "p.png"));
    EXPECT_FALSE(fs::exists(d / "p-004.png"));
    // A thousand and more values take four digits, so the names sort.
    RunResult many = run_obravik({"--plot", "0:1:1000", "--png", "m.png"}, d);
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_TRUE(fs::exists(d / "m-0001.png"));
    EXPECT_TRUE(fs::exists(d / "m-1000.png"));
    int w = 0, h = 0;
    EXPECT_FALSE(png_rgb(d / "m-0500.png", w, h).empty());
    EXPECT_EQ(w, 640);
}

// A decimal comma is never two values of P without a word: the message
// shows both spellings and no picture is written.
TEST(Batch, ADecimalCommaIsNotTakenForAList) {
    fs::path d = fresh_dir("batch-comma");
    RunResult r = run_obravik({"--lang", "en", "--ranges", "0,3"}, d);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("decimal comma: write 0.3 for the number, or \"0, 3\""), std::string::npos) << r.err;
    RunResult plot = run_obravik({"--lang", "en", "--plot", "1,5", "--png", "x.png"}, d);
    EXPECT_EQ(plot.status, 2);
    EXPECT_NE(plot.err.find("write 1.5"), std::string::npos) << plot.err;
    EXPECT_TRUE(names_of(d).empty());
    // Written so that it cannot be misread, the list stays a list.
    RunResult both = run_obravik({"--lang", "en", "--ranges", "0, 3"}, d);
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_NE(both.out.find("P = a*v = 3.0000000"), std::string::npos);
}

// --scale 4:3 writes the screen as a 4:3 monitor shows it: 640x480, or a
// whole multiple; each row is a row of the screen.
TEST(Batch, PicturesAtFourByThree) {
    fs::path d = fresh_dir("batch-scale");
    ASSERT_EQ(run_obravik({"--plot", "0.3", "--png", "screen.png"}, d).status, 0);
    int sw = 0, sh = 0;
    const std::vector<uint32_t> screen = png_rgb(d / "screen.png", sw, sh);
    ASSERT_EQ(sw, 640);
    ASSERT_EQ(sh, 350);
    for (int n : {1, 2}) {
        const std::string scale = n == 1 ? "4:3" : "4:3x2";
        RunResult r = run_obravik({"--plot", "0.3", "--png", "s.png", "--scale", scale}, d);
        ASSERT_EQ(r.status, 0) << r.err;
        int w = 0, h = 0;
        const std::vector<uint32_t> big = png_rgb(d / "s.png", w, h);
        EXPECT_EQ(w, 640 * n);
        EXPECT_EQ(h, 480 * n);
        for (int y = 0; y < h; ++y) {
            const int sy = y * 350 / h;
            for (int x = 0; x < w; x += 7)
                ASSERT_EQ(big[static_cast<std::size_t>(y) * w + x],
                          screen[static_cast<std::size_t>(sy) * 640 + x / n])
                    << scale << " at " << x << "," << y;
        }
    }
}

#ifdef OBRAVIK_HAVE_GIFLIB
TEST(Batch, TheFramesOfTheSweepAreThePicturesOfPlot) {
    fs::path d = fresh_dir("batch-gif");
    for (bool mono : {false, true}) {
        std::vector<std::string> args = {"--plot", "0.05:0.6:12", "--gif", "a.gif", "--delay", "120"};
        if (mono) args.push_back("--mono");
        RunResult r = run_obravik(args, d);
        ASSERT_EQ(r.status, 0) << r.err;
        RunResult values = run_obravik({"--ranges", "0.05:0.6:12", "--json"}, d);
        std::vector<std::string> objects = lines_of(values.out);
        ASSERT_EQ(objects.size(), 14u);

        int error = 0;
        GifFileType* gif = DGifOpenFileName((d / "a.gif").c_str(), &error);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_EQ(gif->ImageCount, 12);
        ASSERT_EQ(gif->SWidth, 640);
        ASSERT_EQ(gif->SHeight, 350);
        ASSERT_NE(gif->SColorMap, nullptr);
        EXPECT_EQ(gif->SColorMap->ColorCount, 16);  // both looks: the 16 colours of the palette
        // The loop extension comes first.
        bool loops = false;
        for (int i = 0; i < gif->ExtensionBlockCount; ++i)
            if (gif->ExtensionBlocks[i].ByteCount == 11 &&
                std::string(reinterpret_cast<char*>(gif->ExtensionBlocks[i].Bytes), 11) == "NETSCAPE2.0")
                loops = true;
        for (int i = 0; i < gif->SavedImages[0].ExtensionBlockCount; ++i) {
            const ExtensionBlock& e = gif->SavedImages[0].ExtensionBlocks[i];
            if (e.ByteCount == 11 && std::string(reinterpret_cast<char*>(e.Bytes), 11) == "NETSCAPE2.0")
                loops = true;
        }
        EXPECT_TRUE(loops);
        std::vector<uint32_t> canvas(640 * 350, 0);
        for (int k = 0; k < 12; ++k) {
            const SavedImage& frame = gif->SavedImages[k];
            GraphicsControlBlock gcb{};
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &gcb), GIF_OK);
            EXPECT_EQ(gcb.DelayTime, 12);
            const GifImageDesc& at = frame.ImageDesc;
            const ColorMapObject* map = at.ColorMap ? at.ColorMap : gif->SColorMap;
            for (int y = 0; y < at.Height; ++y)
                for (int x = 0; x < at.Width; ++x) {
                    const GifColorType c = map->Colors[frame.RasterBits[y * at.Width + x]];
                    canvas[(at.Top + y) * 640 + at.Left + x] = c.Red << 16 | c.Green << 8 | c.Blue;
                }
            std::string object = objects[k + 1];
            const std::string p = field(object, "p");
            std::vector<std::string> plot = {"--plot", p, "--png", "one.png"};
            if (mono) plot.push_back("--mono");
            ASSERT_EQ(run_obravik(plot, d).status, 0);
            int w = 0, h = 0;
            const std::vector<uint32_t> want = png_rgb(d / "one.png", w, h);
            ASSERT_EQ(w, 640);
            ASSERT_EQ(h, 350);
            EXPECT_TRUE(canvas == want) << "frame " << k << " (P = " << p << ")" << (mono ? " mono" : "");
        }
        DGifCloseFile(gif, &error);
    }
}

// The names in a directory (what a task left there), sorted.
static std::vector<std::string> names_in(const fs::path& d) {
    std::vector<std::string> names = names_of(d);
    std::sort(names.begin(), names.end());
    return names;
}

// --gif on several threads: the frames drawn in order, encoded at once, the
// file byte for byte the one of one thread (each frame the rectangle that
// changed from the frame before), with its PNGs beside it; a task that fails
// on the way, on one thread or many, leaves every file as it was.
TEST(Batch, TheGifOfManyThreadsIsTheGifOfOne) {
    fs::path d = fresh_dir("batch-gif-jobs");
    const std::vector<std::vector<std::string>> sweeps = {
        {"--plot", "0.3"},                                  // one frame
        {"--plot", "-2:3:300"},                             // a few hundred
        {"--plot", "-2:3:300", "--mono"},                   // the monochrome look
        {"--plot", "0.1,0.1,0.2,0.2,0.2", "--delay", "0"},  // unchanged frames
        {"--plot", "0.05:0.6:40", "--scale", "4:3", "--delay", "150"},
        {"--plot", "0:1:20", "--adapter", "herc"},                  // two colours
        {"--plot", "0:1:9", "--png", "p.png", "--scale", "4:3x2"},  // with its PNGs
    };
    for (const std::vector<std::string>& sweep : sweeps) {
        std::string want;
        std::vector<std::string> want_pngs;
        for (const char* jobs : {"1", "7", ""}) {
            const fs::path at = d / (std::string("j") + jobs);
            fs::remove_all(at);
            fs::create_directories(at);
            std::vector<std::string> args = sweep;
            args.insert(args.end(), {"--gif", "a.gif"});
            if (*jobs) args.insert(args.end(), {"--jobs", jobs});
            const RunResult r = run_obravik(args, at);
            ASSERT_EQ(r.status, 0) << sweep[1] << " --jobs " << jobs << ": " << r.err;
            const std::string gif = slurp(at / "a.gif");
            std::vector<std::string> pngs;
            for (const std::string& name : names_in(at))
                if (name.ends_with(".png")) pngs.push_back(name + ":" + slurp(at / name));
            if (want.empty()) {
                want = gif;
                want_pngs = pngs;
                EXPECT_EQ(want.substr(0, 6), "GIF89a");
                EXPECT_EQ(want.back(), ';');
                continue;
            }
            EXPECT_TRUE(gif == want) << sweep[1] << " --jobs " << jobs << ": " << gif.size() << " bytes, not "
                                     << want.size();
            EXPECT_TRUE(pngs == want_pngs) << sweep[1] << " --jobs " << jobs;
        }
        if (std::find(sweep.begin(), sweep.end(), "--png") != sweep.end()) {
            EXPECT_EQ(want_pngs.size(), 9u);
        }
    }
    // A run-time error at a value on the way, a write that fails (the size
    // limit of the shell) and a bad count of threads: nothing is replaced,
    // nothing is left beside the old files.
    const fs::path at = d / "fail";
    fs::create_directories(at);
    std::ofstream(at / "a.gif") << "old";
    const std::vector<std::string> before = names_in(at);
    for (const char* jobs : {"1", "7"}) {
        RunResult r = run_obravik(
            {"--plot", "-1e-4950:-1e-4940:300", "--gif", "a.gif", "--png", "p.png", "--jobs", jobs}, at);
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_NE(r.err.find("blad wykonania 205 (nadmiar zmiennopozycyjny)"), std::string::npos) << r.err;
        r = run_binary("/bin/sh",
                       {"-c", std::string("ulimit -f 400; exec ") + OBRAVIK_BINARY +
                                  " --plot -2:3:300 --gif a.gif --jobs " + jobs},
                       at);
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_NE(r.err.find("a.gif"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(at / "a.gif"), "old") << jobs;
        EXPECT_EQ(names_in(at), before) << jobs;
    }
    for (const char* bad : {"0", "-1", "257", "two"}) {
        const RunResult r = run_obravik({"--plot", "0:1:20", "--gif", "a.gif", "--jobs", bad}, at);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--jobs"), std::string::npos) << r.err;
        EXPECT_EQ(slurp(at / "a.gif"), "old");
    }
}
#endif

// obravik-psweep on several threads: the same values, outcomes, groups of
// run-time errors and examples as on one, all but the times; a bad count
// of threads is refused.
TEST(Batch, TheSweepToolReportsTheSameOnManyThreads) {
    const fs::path psweep = fs::path(OBRAVIK_BINARY).parent_path() / "obravik-psweep";
    if (!fs::exists(psweep)) GTEST_SKIP() << "built without obravik-psweep";
    fs::path d = fresh_dir("batch-psweep");
    auto without_times = [](const std::string& report) {
        std::string kept;
        for (const std::string& line : lines_of(report))
            if (!line.starts_with("time: ")) kept += line + "\n";
        return kept;
    };
    const std::vector<std::string> sweep = {"--ulps",   "2",  "--exponent-step", "512", "--subnormals", "20",
                                            "--random", "60", "--texts",         "40",  "--seed",       "5"};
    std::string want;
    for (const char* jobs : {"1", "5", ""}) {
        std::vector<std::string> args = sweep;
        if (*jobs) args.insert(args.end(), {"--jobs", jobs});
        const RunResult r = run_binary(psweep.string(), args, d);
        ASSERT_EQ(r.status, 0) << jobs << ": " << r.err;
        const std::string report = without_times(r.out);
        if (want.empty()) {
            want = report;
            EXPECT_NE(want.find("drawn result screens: "), std::string::npos) << want;
            EXPECT_NE(want.find("in region (classify_region)"), std::string::npos) << want;  // the tiniest
            continue;
        }
        EXPECT_EQ(report, want) << "--jobs " << jobs;
    }
    for (const char* bad : {"0", "257", "x", "-2"}) {
        const RunResult r = run_binary(psweep.string(), {"--jobs", bad}, d);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--jobs needs a number of threads from 1 to 256"), std::string::npos) << r.err;
    }
    const RunResult r = run_binary(psweep.string(), {"--random", "many"}, d);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--random needs a whole number"), std::string::npos) << r.err;
}

TEST(Batch, FiguresOpenInViewersWithTheirRegionsAndLegend) {
    if (!fs::exists(fs::path(OBRAVIK_BINARY).parent_path() / "obravik-figure.so"))
        GTEST_SKIP() << "built without cairo";
    fs::path d = fresh_dir("batch-figure");
    RunResult r = run_obravik({"--lang", "en", "--figure", "0.125,0.25,0.5,1", "--svg", "f.svg", "--pdf",
                               "f.pdf", "--png", "f.png", "--dpi", "300"},
                              d);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(d / "f.svg");
    for (const char* id : {"P_0.125", "P_0.25", "P_0.5", "P_1"})
        EXPECT_NE(svg.find(std::string("<g id=\"") + id + "\"><title>P = "), std::string::npos) << id;
    EXPECT_EQ(slurp(d / "f.pdf").substr(0, 5), "%PDF-");
    int w = 0, h = 0;
    ASSERT_FALSE(png_rgb(d / "f.png", w, h).empty());
    EXPECT_GT(w, 1800);  // about 500 points at 300 dots per inch
    EXPECT_LT(w, 2700);
    EXPECT_GT(h, 900);
    if (have_tool("rsvg-convert")) {
        EXPECT_EQ(std::system(
                      ("rsvg-convert -o " + (d / "svg.png").string() + " " + (d / "f.svg").string()).c_str()),
                  0);
        int sw = 0, sh = 0;
        EXPECT_FALSE(png_rgb(d / "svg.png", sw, sh).empty());
    }
    if (have_tool("pdftotext")) {
        ASSERT_EQ(std::system(("pdftotext " + (d / "f.pdf").string() + " " + (d / "f.txt").string()).c_str()),
                  0);
        // The legend, whatever spacing the extraction guesses.
        std::string text = slurp(d / "f.txt");
        std::erase(text, ' ');
        for (const char* label : {"P=0.125\n", "P=0.25\n", "P=0.5\n", "P=1\n"})
            EXPECT_NE(text.find(label), std::string::npos) << text;
    }
    // A failed task leaves the files that were there.
    std::ofstream(d / "keep.svg") << "old";
    RunResult bad = run_obravik({"--lang", "en", "--figure", "0.1,abc", "--svg", "keep.svg"}, d);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(slurp(d / "keep.svg"), "old");
    std::ofstream(d / "keep.gif") << "old";
    EXPECT_EQ(run_obravik({"--lang", "en", "--plot", "0.1:x:3", "--gif", "keep.gif"}, d).status, 2);
    EXPECT_EQ(slurp(d / "keep.gif"), "old");
    // A region beyond the figure's doubles (-1/P for |P| below about 1e-308),
    // alone or in a list, is the run-time error of an overflow in every
    // format, and the old files stay; 1e-308 itself is drawn.
    for (const char* p : {"1e-309", "-1e-309", "0.1,1e-4000", "4e-4951"}) {
        for (const char* format : {"--svg", "--pdf", "--png"}) {
            RunResult tiny = run_obravik({"--lang", "en", "--figure", p, format, "keep.svg"}, d);
            EXPECT_EQ(tiny.status, 4) << p << " " << format << ": " << tiny.err;
            EXPECT_NE(tiny.err.find("run-time error 205"), std::string::npos) << tiny.err;
            EXPECT_EQ(slurp(d / "keep.svg"), "old");
        }
    }
    ASSERT_EQ(run_obravik({"--lang", "en", "--figure", "1e-308", "--svg", "tiny.svg"}, d).status, 0);
    EXPECT_EQ(slurp(d / "tiny.svg").find("nan"), std::string::npos);
}

static std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The markers z = h lambda in their colours, the window, the reference
// curves; the tick labels lie outside the frame, where no region is drawn.
TEST(Batch, FiguresWithMarkersWindowAndReferenceCurves) {
    if (!fs::exists(fs::path(OBRAVIK_BINARY).parent_path() / "obravik-figure.so"))
        GTEST_SKIP() << "built without cairo";
    fs::path d = fresh_dir("batch-figure-marks");
    RunResult r =
        run_obravik({"--lang", "en", "--figure", "0.5", "--mark", "-1", "-10", "-3+4i", "4i", "--h", "0.2",
                     "--reference", "euler,second-order", "--svg", "m.svg", "--png", "m.png"},
                    d);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(d / "m.svg");
    // Three inside and one outside, and one of each in the legend.
    EXPECT_EQ(count_of(svg, "fill:rgb(0%,62%,23%)"), 4u);
    EXPECT_EQ(count_of(svg, "fill:rgb(86%,8%,8%)"), 2u);
    EXPECT_NE(svg.find("<g id=\"marks\">"), std::string::npos);
    EXPECT_NE(svg.find("<g id=\"references\">"), std::string::npos);
    EXPECT_EQ(count_of(svg, "stroke-dasharray"), 4u);  // two curves and their legend lines
    int w = 0, h = 0;
    const std::vector<uint32_t> px = png_rgb(d / "m.png", w, h);
    ASSERT_FALSE(px.empty());
    // The frame: the lowest row and the leftmost column that are mostly dark.
    auto darker_than = [&](int x, int y, unsigned level) {
        const uint32_t c = px[static_cast<std::size_t>(y * w + x)];
        return ((c >> 16) & 255) < level && ((c >> 8) & 255) < level && (c & 255) < level;
    };
    auto dark = [&](int x, int y) { return darker_than(x, y, 80); };
    auto line = [&](int x, int y) { return darker_than(x, y, 180); };  // a thin line, smoothed
    auto chromatic = [&](int x, int y) {
        const uint32_t c = px[static_cast<std::size_t>(y * w + x)];
        const int r8 = (c >> 16) & 255, g8 = (c >> 8) & 255, b8 = c & 255;
        return std::max({r8, g8, b8}) - std::min({r8, g8, b8}) > 40;
    };
    int bottom = -1, left = -1, right = -1;
    for (int y = 0; y < h; ++y) {
        int n = 0;
        for (int x = 0; x < w; ++x) n += line(x, y);
        if (n > w / 3) bottom = y;
    }
    for (int x = 0; x < w; ++x) {
        int n = 0;
        for (int y = 0; y < h; ++y) n += line(x, y);
        if (n > h / 3) {
            if (left < 0) left = x;
            right = x;
        }
    }
    ASSERT_GT(bottom, h / 2);
    ASSERT_GT(left, 10);
    // Under the frame and left of it only the black texts (and their grey edges).
    int coloured = 0, texts = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x <= right; ++x)
            if (y > bottom + 1 || x < left - 1) {
                coloured += chromatic(x, y);
                texts += dark(x, y);
            }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(texts, 100);  // the tick labels are there

    // A window of its own; a bad one changes nothing.
    ASSERT_EQ(
        run_obravik(
            {"--lang", "en", "--figure", "0.3", "--xlim", "-3:0.5", "--ylim", "-1:1", "--svg", "w.svg"}, d)
            .status,
        0);
    RunResult bad = run_obravik({"--lang", "en", "--figure", "0.3", "--xlim", "1:0", "--svg", "w.svg"}, d);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("bad --xlim \"1:0\""), std::string::npos) << bad.err;
    RunResult lonely = run_obravik({"--lang", "en", "--figure", "0.3", "--mark", "-1", "--svg", "w.svg"}, d);
    EXPECT_EQ(lonely.status, 2);
    EXPECT_NE(lonely.err.find("--mark LAMBDA... and --h H go together"), std::string::npos) << lonely.err;
    EXPECT_EQ(run_obravik({"--lang", "en", "--ranges", "0.3", "--xlim", "-1:1"}, d).status, 2);
}

TEST(Batch, StepsForTheEigenvaluesOfAMatrix) {
    fs::path d = fresh_dir("batch-steps-matrix");
    // y'' + 2y' + 10y = 0 as a system, and a fast mode: -1 +- 3i and -100.
    std::ofstream(d / "a.txt") << "# y' = A y\n0 1 0\n-10 -2 0\n0 0 -100\n";
    RunResult m = run_obravik({"--lang", "en", "--steps", "0.25", "--matrix", "a.txt"}, d);
    ASSERT_EQ(m.status, 0) << m.err;
    RunResult e = run_obravik({"--lang", "en", "--steps", "0.25", "-100", "-1-3i", "-1+3i"}, d);
    ASSERT_EQ(e.status, 0) << e.err;
    // The same eigenvalues, in the order of their real parts.
    EXPECT_EQ(m.out, e.out);
    EXPECT_NE(m.out.find("largest stable h from 0: 0.04\n"), std::string::npos) << m.out;
    std::ofstream(d / "complex.txt") << "-1+2i 1\n0 -2-1i\n";
    RunResult c = run_obravik({"--lang", "en", "--steps", "0.5", "--matrix", "complex.txt", "--json"}, d);
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_NE(c.out.find("{\"re\":-2,\"im\":-1,"), std::string::npos) << c.out;
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {{"1 2\n3 4\n5 6\n", "rect.txt: the matrix is not square: 3 rows of 2 entries"},
               {"1 2\n3 four\n", "rect.txt:2: bad matrix entry \"four\" in column 2"}};
    for (const Bad& b : bad) {
        std::ofstream(d / "rect.txt") << b.text;
        RunResult r = run_obravik({"--lang", "en", "--steps", "0.5", "--matrix", "rect.txt"}, d);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    }
    EXPECT_NE(run_obravik({"--lang", "en", "--steps", "0.5", "--matrix", "missing.txt"}, d)
                  .err.find("cannot read the matrix file"),
              std::string::npos);
}

TEST(Batch, StepsForEigenvaluesAndAnEigenvalueFile) {
    fs::path d = fresh_dir("batch-steps");
    RunResult json = run_obravik({"--lang", "en", "--steps", "0.05", "-2", "--json", "-3.5+0.2i"}, d);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"p\":0.05,\"eigenvalues\":["
              "{\"re\":-2,\"im\":0,\"intervals\":[[0,1.1270166537925831148],[8.872983346207416885,10]]},"
              "{\"re\":-3.5,\"im\":0.2,\"intervals\":[[0,0.641874901925169554],[5.288180573024896433,5."
              "4613196267586402778]]}],"
              "\"all\":[[0,0.641874901925169554]]}\n");
    std::ofstream(d / "eigenvalues.txt") << "# a damped oscillator and a fast mode\n-1 3\n-1 -3\n-100\n";
    RunResult text = run_obravik({"--lang", "en", "--steps", "0.25", "--eigenvalues", "eigenvalues.txt"}, d);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("lambda = -1+3i: stable for 0 < h <= 0.4\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("lambda = -100: stable for 0 < h <= 0.04\n"), std::string::npos) << text.out;
    // Several P: one object each, in an array.
    RunResult sweep = run_obravik({"--lang", "en", "--steps", "0.1,0.6", "4i", "--json"}, d);
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(sweep.out,
              "[\n{\"p\":0.1,\"eigenvalues\":[{\"re\":0,\"im\":4,\"intervals\":[]}],\"all\":[]},\n"
              "{\"p\":0.6,\"eigenvalues\":[{\"re\":0,\"im\":4,\"intervals\":[[0,0.18633899812498247472]]}],"
              "\"all\":[[0,0.18633899812498247472]]}\n]\n");
    std::ofstream(d / "bad.txt") << "-1\n\n1+2j\n-1 x\n";
    RunResult bad = run_obravik({"--lang", "en", "--steps", "0.25", "--eigenvalues", "bad.txt", "--json"}, d);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("bad.txt:4: bad eigenvalue \"-1 x\""), std::string::npos) << bad.err;
}

// Without the modules of the sweep and the figures, the tasks say what is
// missing and write nothing.
TEST(Batch, WithoutTheirModulesTheSweepAndTheFiguresSaySo) {
    fs::path d = fresh_dir("batch-no-modules");
    const fs::path bin = d / "lib";
    fs::create_directories(bin);
    copy_program(bin);
    for (const auto& e : fs::directory_iterator(OBRAVIK_DATA_DIR))
        fs::copy_file(e.path(), bin / e.path().filename());
    struct Case {
        std::vector<std::string> args;
        const char* module;
        const char* output;
    } cases[] = {
        {{"--figure", "0.25", "--svg", "f.svg"}, "obravik-figure.so", "f.svg"},
        {{"--plot", "0.1:0.2:3", "--gif", "a.gif"}, "obravik-gif.so", "a.gif"},
    };
    for (const Case& c : cases) {
        RunResult r = run_binary((bin / "obravik").string(), c.args, d, {"ASAN_OPTIONS=detect_leaks=0"});
        if (r.status == 0) continue;  // an installed module stood in
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.module), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(d / c.output));
    }
}

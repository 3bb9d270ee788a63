// The viewport manager: starts and closes graphics, owns the viewport over
// the whole screen, keeps its drawing state for after a printout and reports
// every failure of the graphics side on the text screen before it ends the
// program.
#include "program/viewports/vports.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/int16.h"
#include "platform/module_state.h"
#include "platform/runtime.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/keys.h"
#include "program/text_windows/twindows.h"
#include "program/viewports/print_margin.h"
#include "program/viewports/vports_testing.h"

VportsState vports_state;
static const ModuleStateRegistration vports_registration{"vports_state", vports_state};

namespace {

// The texts of the codes this program raises; a negative code is the graphics
// library's.
const char* message_text(int16_t code) {
    switch (code) {
        case vports_not_initialized:
            return "VPorts not initialized (use init_VPorts)";
        case vports_started_twice:
            return "An attempt to call init_VPorts twice";
        case vports_memory_exceeded:
            return "Viewport memory exceeds 128 KB";
        case vports_out_of_memory:
            return " Memory overflow or fragmentation";
        default:
            return "";
    }
}

int32_t to32(long v) {
    return static_cast<int32_t>(
        std::clamp<long>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void record_failure() {
    ViewportMemoryFigures& figures = vports_state.figures;
    figures.failed_request = vports_state.request_size;
    figures.free_memory = to32(memavail());
    figures.largest_block = to32(maxavail());
    figures.open_count = viewport_count();
    figures.viewports_memory = viewport_memory();
}

// The allocation failure hook: the figures are recorded and the failed
// allocation gives nothing back instead of ending the program.
void allocation_failed() {
    record_failure();
    throw std::bad_alloc();  // allocate_record then gives nothing
}

// Installs the hook for one allocation and puts the previous handler back
// on every way out.
struct FailureHook {
    std::new_handler previous;
    FailureHook() : previous(std::set_new_handler(allocation_failed)) {}
    ~FailureHook() { std::set_new_handler(previous); }
    FailureHook(const FailureHook&) = delete;
    FailureHook& operator=(const FailureHook&) = delete;
};

// A new record, or none when the heap has no room for it.
std::unique_ptr<ViewportRecord> allocate_record() {
    vports_state.request_size = static_cast<int32_t>(sizeof(ViewportRecord));
    if (vports_state.fail_next_allocation) {
        vports_state.fail_next_allocation = false;
        record_failure();
        return nullptr;
    }
    try {
        return std::make_unique<ViewportRecord>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void reset_screen_state() {
    cleardevice();
    graphdefaults();
    setbkcolor(vports_state.viewport_colours.background);
    setcolor(vports_state.viewport_colours.drawing);
}

}  // namespace

void init_vports_module() {
    set_graphics_closer(&close_VPorts);
    vports_state = VportsState{};
}

void vports_fail_next_allocation() {
    vports_state.fail_next_allocation = true;
}

void init_VPorts(int16_t driver, int16_t mode, const std::string& driver_dir) {
    vports_message(!vports_state.vports_ready, vports_started_twice);
    vports_state.graph_driver = driver;
    vports_state.graph_mode = mode;
    int d = vports_state.graph_driver, m = vports_state.graph_mode;
    initgraph(d, m, driver_dir);  // a Linux path, kept whole
    vports_state.graph_driver = ck16(d);
    vports_state.graph_mode = ck16(m);
    int r = graphresult();
    vports_message(r == 0, ck16(r));
    if (driver == DETECT && vports_state.graph_driver == VGA) {
        setgraphmode(VGAMED);  // 640 x 350, 16 colours
        vports_state.graph_mode = VGAMED;
    }
    vports_state.max_x = ck16(getmaxx());
    vports_state.max_y = ck16(getmaxy());
    vports_state.current_viewport = nullptr;
    set_print_margin(12);
    vports_state.vports_ready = true;
}

void open_screen_viewport(ViewportRecord*& vp) {
    vports_message(vports_state.vports_ready, vports_not_initialized);
    reset_screen_state();

    ViewportRecord* rec;
    {
        FailureHook hook;
        std::unique_ptr<ViewportRecord> fresh = allocate_record();
        if (!fresh) vports_message(false, vports_out_of_memory);
        // One viewport at a time: a record still held is given back.
        vports_state.current_viewport = std::move(fresh);
        rec = vports_state.current_viewport.get();

        rec->x1 = 0;
        rec->y1 = 0;
        rec->x2 = vports_state.max_x;
        rec->y2 = vports_state.max_y;
        int split = vports_state.max_y / 2;
        // The library gives 0 for an image of 64 KB or more, so each half
        // is below 64 KB whenever it is not 0.
        unsigned upper = imagesize(0, 0, vports_state.max_x, split);
        unsigned lower = imagesize(0, split + 1, vports_state.max_x, vports_state.max_y);
        rec->upper_size = static_cast<uint16_t>(upper);
        rec->lower_size = static_cast<uint16_t>(lower);
        if (upper == 0 || lower == 0) vports_message(false, vports_memory_exceeded);

        rec->background = static_cast<uint16_t>(getbkcolor());
        rec->colour = static_cast<uint16_t>(getcolor());
        textsettingstype ts;
        gettextsettings(ts);
        rec->font = ts.font;
        rec->direction = ts.direction;
        rec->char_size = ts.charsize;
        rec->horiz = ts.horiz;
        rec->vert = ts.vert;
        linesettingstype ls;
        getlinesettings(ls);
        rec->line_style = ls.linestyle;
        rec->line_pattern = ls.upattern;
        rec->thickness = ls.thickness;
        fillsettingstype fs;
        getfillsettings(fs);
        rec->fill_pattern = fs.pattern;
        rec->fill_colour = fs.color;

        setviewport(rec->x1, rec->y1, rec->x2, rec->y2, true);
        clearviewport();
        rec->cp_x = 0;
        rec->cp_y = Int16(rec->y2) - rec->y1;  // the bottom-left corner
    }
    vp = rec;
    activate_viewport();
}

void close_VPorts() {
    vports_message(vports_state.vports_ready, vports_not_initialized);
    vports_state.current_viewport.reset();
    reset_screen_state();
    closegraph();
    vports_state.vports_ready = false;
}

void activate_viewport() {
    const ViewportRecord* r = vports_state.current_viewport.get();
    if (!r) return;
    setviewport(r->x1, r->y1, r->x2, r->y2, true);
    setbkcolor(r->background);
    setcolor(r->colour);
    settextstyle(r->font, r->direction, r->char_size);
    settextjustify(r->horiz, r->vert);
    setlinestyle(r->line_style, r->line_pattern, r->thickness);
    setfillstyle(r->fill_pattern, r->fill_colour);
    moveto(r->cp_x, r->cp_y);
}

void get_viewport_colours(ViewportColours& c) {
    c = vports_state.viewport_colours;
}

void set_viewport_colours(const ViewportColours& c) {
    vports_state.viewport_colours = c;
}

void vports_message(bool ok, int16_t code) {
    if (ok) return;
    if (vports_state.vports_ready) close_VPorts();
    close_all_windows();
    if (code < 0) {
        std_writeln("Graph message:- ");
        std_writeln();
        std_writeln(grapherrormsg(code));
    } else {
        std_writeln(std::string("VPorts message:- ") + " " + message_text(code));
    }
    if (code == vports_out_of_memory) {
        const ViewportMemoryFigures& figures = vports_state.figures;
        std_writeln("Number of opened viewports: " + std::to_string(figures.open_count));
        std_writeln("Heap memory used .........: " + std::to_string(figures.viewports_memory));
        std_writeln("Extra memory needed ......: " + std::to_string(figures.failed_request));
        std_writeln("System.MemAvail ..........: " + std::to_string(figures.free_memory));
        std_writeln("System.MaxAvail ..........: " + std::to_string(figures.largest_block));
    }
    warn_beep(3);
    read_key_code();
    program_exit(1);
}

int16_t viewport_count() {
    return vports_state.current_viewport ? 1 : 0;
}

int32_t viewport_memory() {
    return vports_state.current_viewport ? static_cast<int32_t>(sizeof(ViewportRecord)) : 0;
}

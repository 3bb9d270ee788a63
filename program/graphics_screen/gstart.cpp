// Graphics start-up for the result screen.
#include "program/graphics_screen/gstart.h"

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/module_state.h"
#include "program/text_windows/exitproc.h"
#include "program/text_windows/screen.h"

// Switches the result screen to graphics and fills the state from which the key bar and dialog are
// drawn. start_graphics detects the adapter, asks find_driver_dir where its driver file lies,
// opens the viewports and, on the first start only, takes the screen size and picks the colours.
// Later starts reuse these values until init_gscreen resets gscreen_state.
GraphicsScreenState gscreen_state;
static const ModuleStateRegistration gscreen_registration{"gscreen_state", gscreen_state};

void init_gscreen() {
    gscreen_state = GraphicsScreenState{};
}

std::string find_driver_dir(const std::string& file_name) {
    // The current directory first, then the directories of PATH.
    std::string hit = fsearch(file_name, get_env("PATH"));
    if (!hit.empty()) {
        // The hit can be relative to the current directory, so fexpand completes it before the
        // split.
        std::string dir, name, ext;
        fsplit(fexpand(hit), dir, name, ext);
        return dir;
    }
    // Not found: the fallback directory.  An installed program keeps its
    // driver files beside itself, so when the fallback directory does not
    // hold the file either, the program's own directory is used when it does.
    if (!file_name.empty() && !is_regular_file(join_path(exit_state.driver_fallback_dir, file_name))) {
        std::string beside = path_beside_program(file_name);
        if (is_regular_file(beside)) {
            std::string dir, name, ext;
            fsplit(beside, dir, name, ext);
            return dir;
        }
    }
    // Also reached when the name is empty or no place holds the file, so a returned directory is
    // no proof that the driver is there.
    return exit_state.driver_fallback_dir;
}

void set_graph_background(int16_t colour) {
    // Read, change and write back, so that the other viewport colours keep their values.
    ViewportColours c;
    get_viewport_colours(c);
    c.background = colour;
    set_viewport_colours(c);
}

void start_graphics() {
    int driver = 0, mode = 0;
    detectgraph(driver, mode);
    std::string dir = find_driver_dir(driver_file_name(driver));
    init_VPorts(0, 0, dir);
    set_graph_background(graph_background);
    open_screen_viewport(gscreen_state.screen_viewport);
    exit_state.graphics_active = true;
    if (gscreen_state.first_graphics_start) {
        // getmaxx and getmaxy need the graphics mode that init_VPorts has set.
        gscreen_state.screen_max_x = static_cast<int16_t>(getmaxx());
        gscreen_state.screen_max_y = static_cast<int16_t>(getmaxy());
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        gscreen_state.dialog_rows = 3;
        gscreen_state.dialog_frame_colour = 15;
        gscreen_state.bar_text_colour = 0;
        if (screen_state.is_mono) {
            gscreen_state.dialog_text_size = 1;
            gscreen_state.dialog_fill_colour = 0;
            gscreen_state.bar_key_colour = 0;
            gscreen_state.bar_fill_colour = 15;
        } else {
            gscreen_state.dialog_text_size = vports_state.graph_mode == 1 ? 1 : 2;
            gscreen_state.dialog_fill_colour = 4;
            gscreen_state.bar_key_colour = 4;
            gscreen_state.bar_fill_colour = 7;
        }
        // An empty image means that nothing is saved, so remove_key_bar then paints nothing.
        gscreen_state.key_bar_image.clear();
        gscreen_state.dialog_image.clear();
        gscreen_state.first_graphics_start = false;
    }
}

// The viewport manager: starts and closes graphics, owns the whole-screen
// viewport and reports every failure of the graphics side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct ViewportColours {
    int16_t background = 1, drawing = 15, frame = 15, title = 15, footer = 12, spare = 14;
    bool operator==(const ViewportColours&) const = default;
};

struct ViewportRecord {
    int16_t x1, y1, x2, y2;
    int16_t cp_x, cp_y;
    uint16_t background, colour;
    uint16_t font, direction, char_size, horiz, vert;
    uint16_t line_style, line_pattern, thickness;
    uint16_t fill_pattern, fill_colour;
    uint16_t upper_size, lower_size;
};

// Figures of the last failed allocation of a viewport, told in the message.
struct ViewportMemoryFigures {
    int32_t failed_request = 0;
    int32_t free_memory = 0;
    int32_t largest_block = 0;
    int16_t open_count = 0;
    int32_t viewports_memory = 0;
    bool operator==(const ViewportMemoryFigures&) const = default;
};

// State of the viewport manager.
struct VportsState {
    bool vports_ready = false;                 // init_VPorts has run and close_VPorts has not
    int16_t graph_driver = 0, graph_mode = 0;  // as the graphics library started
    int16_t max_x = 0, max_y = 0;              // the screen's last pixel
    std::unique_ptr<ViewportRecord> current_viewport = nullptr;  // the open viewport
    ViewportColours viewport_colours;
    ViewportMemoryFigures figures;      // filled by the allocation failure hook
    int32_t request_size = 0;           // the allocation in progress, for the hook
    bool fail_next_allocation = false;  // a test's hook: the next allocation fails
    bool operator==(const VportsState&) const = default;
};
extern VportsState vports_state;

void init_VPorts(int16_t driver, int16_t mode, const std::string& driver_dir);
void open_screen_viewport(ViewportRecord*& vp);
void close_VPorts();
void activate_viewport();
void get_viewport_colours(ViewportColours& c);
void set_viewport_colours(const ViewportColours& c);
// Nothing when ok; else reports the code (a negative one is the graphics
// library's result) on the standard output and ends the program.
void vports_message(bool ok, int16_t code);
enum VportsMessage : int16_t {
    vports_not_initialized = 0,
    vports_started_twice = 6,
    vports_memory_exceeded = 7,
    vports_out_of_memory = 9,
};
int16_t viewport_count();
int32_t viewport_memory();
// Module start-up (not ready, standard colours).
void init_vports_module();

// The emulated PC: one plain struct with the state that the real hardware
// held (screen memory, video BIOS data, graphics adapter, keyboard buffer,
// printer port, clock), so that tests can inspect and reset all of it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

struct PrinterTarget;  // platform/printer.h

enum class Adapter { vga, ega, herc, cga, none };

struct ViewportRect {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool clip = true;
};

// A text written on the graphics screen: the absolute top-left corner of its
// box, its characters (code page 437), the colour value drawn and the size.
struct GraphicsText {
    int x = 0, y = 0;
    std::string text;
    uint8_t colour = 0;
    uint8_t size = 1;
    bool vertical = false;
};

// Memory that comes zeroed from the system (calloc), and whose elements a
// container creates without writing them: a new screen of zeros costs no
// pass over the pages that are never drawn on.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // default initialisation: calloc's zeros stay
    }
    template <typename U, typename... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};
using ScreenMemory = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// Graphics adapter and the drawing state of the graphics library.
struct GraphicsState {
    bool active = false;       // initgraph succeeded and closegraph has not run: the graphics screen is shown
    int driver = 0, mode = 0;  // driver code and mode in use
    int width = 0, height = 0;  // screen size in pixels
    int colours = 16;           // number of colours of the mode (2 or 16)
    ScreenMemory fb;            // width*height palette indices, row by row
    int result = 0;             // graphresult
    std::string driver_dir;     // directory the driver was loaded from

    int16_t cp_x = 0, cp_y = 0;  // current point, relative to the viewport
    uint16_t colour = 15, bkcolour = 0;
    uint16_t line_style = 0, line_pattern = 0xFFFF, thickness = 1;
    uint16_t fill_pattern = 1, fill_colour = 15;
    uint16_t font = 0, direction = 0, char_size = 1, hjust = 0, vjust = 2;
    ViewportRect vp;
    // The texts written since the screen (or the viewport they lie in) was
    // last cleared, oldest first, so that a host without pictures can show
    // them as text.  Later drawing may have covered some of them: a host
    // checks them against fb.
    std::vector<GraphicsText> texts;
};

struct Machine {
    // Video: BIOS mode byte (segment 40, offset 49), screen memory, cursor.
    Adapter adapter = Adapter::vga;
    uint8_t video_mode = 3;                    // 3 colour text, 7 monochrome text
    std::array<uint8_t, 4000> text{};          // 80x25 cells: character byte, attribute byte
    uint8_t cursor_col = 0, cursor_row = 0;    // absolute, 0-based (BIOS)
    uint8_t cursor_start = 6, cursor_end = 7;  // scan lines; start 0x20 hides it

    // Console (CRT) state over the text screen.
    uint8_t text_attr = 0x07;                                  // current attribute
    uint8_t startup_attr = 0x07;                               // attribute found at start (normvideo)
    uint8_t startup_mode = 3;                                  // text mode found at start (lastmode)
    uint8_t win_x1 = 0, win_y1 = 0, win_x2 = 79, win_y2 = 24;  // window, 0-based inclusive
    bool check_break = false;                                  // Ctrl-Break check of the console
    bool break_pending = false;                                // Ctrl-Break typed and not yet acted on

    GraphicsState g;

    // Keyboard: BIOS type-ahead buffer of (character, scan code) pairs and
    // the pending second byte of an extended key for readkey.
    std::deque<std::pair<uint8_t, uint8_t>> keys;
    int pending_scan = -1;

    // Loudspeaker and clock (milliseconds; virtual on the headless host).
    int tone_hz = 0;
    uint64_t clock_ms = 0;

    // Printer port (first parallel port).
    std::shared_ptr<PrinterTarget> printer;

    // What the machine kept for the user outside the screen (the files of
    // the virtual printer's last printout), for a host to tell where the user
    // looks, in its own words; the serial counts the notices.
    std::vector<std::string> notice_files;
    uint32_t notice_serial = 0;

    // Everything the program wrote to its standard output.
    std::string stdout_copy;
    bool echo_stdout = true;  // copy standard output to the process's stdout
};

Machine& machine();
// Put the machine back into its power-on state with the given adapter and text
// mode, and every module state (platform/module_state.h) back to its start value.
void reset_machine(Adapter adapter = Adapter::vga, uint8_t video_mode = 3);

// Standard PC colours (the EGA/VGA default palette) as 0xRRGGBB.
extern const std::array<uint32_t, 16> pc_colours;

// Maximum keys held in the BIOS type-ahead buffer.
inline constexpr std::size_t type_ahead_capacity = 32;

// Puts a key into m's type-ahead buffer (the hosts); false when it is full.
inline bool push_key(Machine& m, uint8_t ch, uint8_t scan = 0) {
    if (m.keys.size() >= type_ahead_capacity) return false;
    m.keys.emplace_back(ch, scan);
    return true;
}

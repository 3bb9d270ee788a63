// What the terminal is and what it can show: its name and colours from the
// environment, and the replies to the start-up queries (kitty graphics, the
// cell size, the largest sixel picture, the device attributes).
#pragma once

#include <string>

#include "hosts/terminal/cells.h"

// Why the terminal named by TERM cannot be driven with escape sequences
// (unset, "dumb", an emacs or printing terminal), or "" when it can.
std::string terminal_refusal(const char* term);

// The colour depth from TERM, COLORTERM and terminfo's number of colours
// (0: not told, -1: none).
ColourDepth colour_depth(const char* term, const char* colorterm, int colours);
ColourDepth terminal_colour_depth();

// True inside tmux or screen (TMUX set, or TERM tmux* / screen*).
bool inside_multiplexer(const char* tmux, const char* term);

struct TermCapabilities {
    bool sixel = false, kitty = false;
    int cell_w = 0, cell_h = 0;            // 0: not told
    int sixel_max_w = 0, sixel_max_h = 0;  // the largest sixel picture; 0: not told
};

// The bytes that ask; the device attributes come last, so that their reply
// (which every terminal gives) ends the wait.  Inside a multiplexer nothing
// asks for kitty pictures.
std::string capability_queries(bool multiplexer);

// Picks the replies out of what came back into caps; what is not a reply
// (keys typed meanwhile) goes to typed.  True once the device attributes
// have been seen.
bool parse_replies(const std::string& got, TermCapabilities& caps, std::string& typed);

// Sends the queries and waits for the replies, at most timeout_ms.
TermCapabilities query_capabilities(int timeout_ms, std::string& typed);

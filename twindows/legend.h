// The key-legend line (row 25) and message boxes.
#pragma once

#include <cstdint>
#include <string>

extern uint16_t legend_highlight;
extern bool message_hid_cursor;

void show_key_legend(int16_t n);
void show_message(const std::string& text);
void hide_message();
void message_wait_esc(const std::string& text);
void message_wait_space(const std::string& text);
void f2_action();

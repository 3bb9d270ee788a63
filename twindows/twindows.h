// Text windows: start-up of the text screen, its reset and the cursor shape.
#pragma once

#include <cstdint>

extern uint16_t start_mode;
extern uint8_t normal_attribute;
extern uint8_t cursor_state;

void init_windows();
void close_all_windows();
void set_cursor_shape(uint8_t state);

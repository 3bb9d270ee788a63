// Console, keyboard, loudspeaker and video BIOS services of the emulated PC.
// Console coordinates are 1-based; gotoxy/wherex/wherey are relative to the
// window.  Everything works on machine() and reaches the host for input,
// output, time and sound.
#pragma once

#include <cstdint>
#include <string>

// Text modes (BIOS video mode numbers).
enum TextMode : int { BW40 = 0, CO40 = 1, BW80 = 2, CO80 = 3, MONO = 7 };

// Console
void textmode(int mode);  // sets the mode, resets the window to the full screen, clears it
int lastmode();           // the text mode found at start
void window(int x1, int y1, int x2, int y2);
void clrscr();
void clreol();
void gotoxy(int x, int y);
int wherex();
int wherey();
void textcolor(int colour);       // foreground 0-15 (plus blink 128)
void textbackground(int colour);  // background, low 3 bits
void normvideo();                 // the attribute found at start
uint8_t textattr();
void set_textattr(uint8_t attr);
uint16_t windmin();                       // (top << 8) | left, 0-based
uint16_t windmax();                       // (bottom << 8) | right, 0-based
void con_write(const std::string& text);  // through the console: window, wrap, scroll, control characters
void con_writeln(const std::string& text = "");
// The program's standard output: shown on the console and copied to the process's stdout.
void std_writeln(const std::string& text = "");
void set_checkbreak(bool on);
bool checkbreak();

// Keyboard
bool keypressed();
uint8_t readkey();        // waits; an extended key gives 0, then its scan code on the next call
void empty_type_ahead();  // BIOS buffer tail := head
// Put a key into the type-ahead buffer (hosts and tests); false when the buffer is full.
bool push_key(uint8_t ch, uint8_t scan = 0);

// Sound and time
void sound(int hz);
void nosound();
void delay(int ms);

// Video BIOS
void bios_set_cursor_shape(uint8_t start_line, uint8_t end_line);  // start 0x20 hides the cursor
uint8_t bios_video_mode();                                         // byte at 40:49
uint8_t* screen_memory();                                          // the 4000 bytes of the text screen

// The help viewer: one volume of the help file in a framed box, paged by
// PgDn and PgUp, closed by Esc; and the check of a file name before it is
// opened.
#pragma once

#include <cstdint>
#include <string>

// State of the help viewer.
struct HelpState {
    int8_t help_topic[23] = {};  // volume of each help topic 0..22; <= 0 means no help
    std::string help_file_path;  // full path of the help file, set by the main driver at start-up
    bool operator==(const HelpState&) const = default;
};
extern HelpState help_state;

// Shows the volume help_state.help_topic[topic] of the help file; returns when the
// user closes the box, or at once when the topic has no volume.
void show_help(uint8_t topic);

// 0: the name is empty, " " or "..", or the file can be neither opened nor
// created; 1: an existing file that is not a device; 2: a file that does not
// exist but can be created (it is created exclusively and erased again);
// 3: an existing device: a device name of the PC (CON, PRN, LPT1..3, COM1..2,
// NUL, AUX) or a device, FIFO or socket of the file system.
uint8_t classify_file(const std::string& name);

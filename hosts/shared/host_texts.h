// The texts the hosts show the user themselves (beside the program's own
// screens): in the program's language, all in this one place, so that a
// catalogue of another language can replace them together.
#pragma once

#include <string>
#include <vector>

namespace host_text {

// While the terminal is smaller than the screen: one line per element.
std::string terminal_too_small(int cols, int rows, int need_cols, int need_rows);

// The printout went to files (the virtual printer): the file names.
std::string printout_saved(const std::vector<std::string>& files);

// A screenshot of the window: saved under name, or not saved (why).
std::string screenshot_saved(const std::string& name);
std::string screenshot_not_saved(const std::string& why);

// The window's title, and the title with a passing message.
std::string window_title();
std::string title_with(const std::string& message);

// The one line on the terminal when the window has no sound device.
std::string sound_off(const std::string& why);

}  // namespace host_text

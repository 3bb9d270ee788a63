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

// Why a host cannot run here (the front end puts it into its message).
std::string not_a_terminal();
std::string term_not_set();
std::string term_cannot_show(const std::string& term);  // TERM=dumb and the like
std::string cannot_read_terminal(const std::string& why);
std::string cannot_take_terminal(const std::string& why);
std::string control_sequences_too_long();
std::string no_display();

// The snapshots of the headless host could not be written.
std::string cannot_create(const std::string& dir, const std::string& why);
std::string snapshot_failed(const std::string& why);

// A key script that cannot be read: what is wrong, and where.
std::string key_script_unterminated(const std::string& text);
std::string key_script_unknown_key(const std::string& key);
std::string key_script_unclosed(const std::string& opener);
std::string key_script_group_in_group();
std::string key_script_unexpected_close();

}  // namespace host_text

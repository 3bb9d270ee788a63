#include "hosts/shared/host_texts.h"

namespace host_text {

std::string terminal_too_small(int cols, int rows, int need_cols, int need_rows) {
    return "Okno terminala jest za male.\nPotrzeba co najmniej " + std::to_string(need_cols) + "x" +
           std::to_string(need_rows) + " znakow, jest " + std::to_string(cols) + "x" + std::to_string(rows) +
           ".\nProsze powiekszyc okno.\nEsc lub q - koniec programu.";
}

std::string printout_saved(const std::vector<std::string>& files) {
    std::string s = files.size() == 1 ? "Wydruk zapisany w pliku " : "Wydruk zapisany w plikach ";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) s += i + 1 == files.size() ? " i " : ", ";
        s += files[i];
    }
    return s;
}

std::string screenshot_saved(const std::string& name) {
    return "Ekran zapisany w pliku " + name;
}

std::string screenshot_not_saved(const std::string& why) {
    return "Ekranu nie zapisano: " + why;
}

std::string window_title() {
    return "OBRAVIK";
}

std::string title_with(const std::string& message) {
    return window_title() + " - " + message;
}

std::string sound_off(const std::string& why) {
    return "obravik: sound is off (" + why + ")";
}

}  // namespace host_text

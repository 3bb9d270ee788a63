#include "hosts/shared/host_texts.h"

#include "platform/messages.h"

namespace host_text {

std::string terminal_too_small(int cols, int rows, int need_cols, int need_rows) {
    return fill(tr("Okno terminala jest za male.\n"
                   "Potrzeba co najmniej {need_cols}x{need_rows} znakow, jest {cols}x{rows}.\n"
                   "Prosze powiekszyc okno.\n"
                   "Esc lub q - koniec programu."),
                {{"need_cols", std::to_string(need_cols)},
                 {"need_rows", std::to_string(need_rows)},
                 {"cols", std::to_string(cols)},
                 {"rows", std::to_string(rows)}});
}

std::string printout_saved(const std::vector<std::string>& files) {
    if (files.size() == 1) return fill(tr("Wydruk zapisany w pliku {file}"), {{"file", files[0]}});
    std::string list = files.empty() ? std::string() : files[0];
    for (std::size_t i = 1; i < files.size(); ++i)
        list = fill(tr(i + 1 == files.size() ? "{earlier} i {last}" : "{earlier}, {next}"),
                    {{"earlier", list}, {"last", files[i]}, {"next", files[i]}});
    return fill(tr("Wydruk zapisany w plikach {files}"), {{"files", list}});
}

std::string screenshot_saved(const std::string& name) {
    return fill(tr("Ekran zapisany w pliku {file}"), {{"file", name}});
}

std::string screenshot_not_saved(const std::string& why) {
    return fill(tr("Ekranu nie zapisano: {why}"), {{"why", why}});
}

std::string window_title() {
    return "OBRAVIK";  // the program's name, in every language
}

std::string title_with(const std::string& message) {
    return fill(tr("OBRAVIK - {message}"), {{"message", message}});
}

std::string sound_off(const std::string& why) {
    return fill(tr("obravik: dzwiek wylaczony ({why})"), {{"why", why}});
}

}  // namespace host_text

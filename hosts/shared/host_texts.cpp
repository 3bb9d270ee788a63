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

std::string not_a_terminal() {
    return tr("standardowe wejscie i wyjscie nie sa terminalem");
}

std::string term_not_set() {
    return tr("zmienna TERM nie jest ustawiona: rodzaj terminala jest nieznany");
}

std::string term_cannot_show(const std::string& term) {
    return fill(tr("terminal (TERM={term}) nie umie ustawic kursora ani pokazac kolorow"), {{"term", term}});
}

std::string cannot_read_terminal(const std::string& why) {
    return fill(tr("nie mozna odczytac ustawien terminala: {why}"), {{"why", why}});
}

std::string cannot_take_terminal(const std::string& why) {
    return fill(tr("nie mozna przelaczyc terminala w tryb surowy: {why}"), {{"why", why}});
}

std::string control_sequences_too_long() {
    return tr("za dlugie sekwencje sterujace terminala");
}

std::string no_display() {
    return tr("brak ekranu graficznego (DISPLAY, WAYLAND_DISPLAY i SDL_VIDEODRIVER nie sa ustawione)");
}

std::string cannot_create(const std::string& dir, const std::string& why) {
    return fill(tr("nie mozna utworzyc {dir}: {why}"), {{"dir", dir}, {"why", why}});
}

std::string snapshot_failed(const std::string& why) {
    return fill(tr("obravik: zapis ekranow (--snapshot): {why}"), {{"why", why}});
}

std::string key_script_unterminated(const std::string& text) {
    return fill(tr("niezamkniety tekst {text} w skrypcie klawiszy"), {{"text", text}});
}

std::string key_script_unknown_key(const std::string& key) {
    return fill(tr("nieznany klawisz \"{key}\" w skrypcie klawiszy"), {{"key", key}});
}

std::string key_script_unclosed(const std::string& opener) {
    return fill(tr("niezamkniete \"{opener}\" w skrypcie klawiszy"), {{"opener", opener}});
}

std::string key_script_group_in_group() {
    return tr("\"{\" wewnatrz grupy w skrypcie klawiszy");
}

std::string key_script_unexpected_close() {
    return tr("niespodziewane \"}\" w skrypcie klawiszy");
}

}  // namespace host_text

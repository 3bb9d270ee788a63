/*
 * Builds the hosts' messages, nearly all by handing a Polish text to tr together with the values
 * for its %s places. The values must stand in the order of those places, and numbers are turned
 * into strings first. The functions keep no state and only return the text; showing it is left to
 * the caller.
 */
#include "hosts/shared/host_texts.h"

#include "platform/messages.h"

namespace host_text {

// The parameters give the present size first, but the text names the needed one first, so the
// pairs change places: (70, 20, 80, 25) passes 80, 25, 70, 20.
std::string terminal_too_small(int cols, int rows, int need_cols, int need_rows) {
    return tr(
        "Okno terminala jest za male.\n"
        "Potrzeba co najmniej %sx%s znakow, jest %sx%s.\n"
        "Prosze powiekszyc okno.\n"
        "Esc lub q - koniec programu.",
        {std::to_string(need_cols), std::to_string(need_rows), std::to_string(cols), std::to_string(rows)});
}

// One file has its own singular sentence; an empty list falls through to the plural one with
// nothing in the place of the names.
std::string printout_saved(const std::vector<std::string>& files) {
    if (files.size() == 1) return tr("Wydruk zapisany w pliku %s", {files[0]});
    std::string list = files.empty() ? std::string() : files[0];
    // Joins from the left, with "i" before the last name only: A, B, C becomes "A, B" and then "A,
    // B i C".
    for (std::size_t i = 1; i < files.size(); ++i)
        list = i + 1 == files.size() ? tr("%s i %s", {list, files[i]}) : tr("%s, %s", {list, files[i]});
    return tr("Wydruk zapisany w plikach %s", {list});
}

std::string screenshot_saved(const std::string& name) {
    return tr("Ekran zapisany w pliku %s", {name});
}

std::string screenshot_not_saved(const std::string& why) {
    return tr("Ekranu nie zapisano: %s", {why});
}

std::string window_title() {
    return "OBRAVIK";  // the program's name, in every language
}

std::string title_with(const std::string& message) {
    return tr("OBRAVIK - %s", {message});
}

// Carries the "obravik:" prefix itself, as snapshot_failed does; the terminal and display reasons
// below have none, being parts of a larger message.
std::string sound_off(const std::string& why) {
    return tr("obravik: dzwiek wylaczony (%s)", {why});
}

std::string not_a_terminal() {
    return tr("standardowe wejscie i wyjscie nie sa terminalem");
}

std::string term_not_set() {
    return tr("zmienna TERM nie jest ustawiona: rodzaj terminala jest nieznany");
}

std::string term_cannot_show(const std::string& term) {
    return tr("terminal (TERM=%s) nie umie ustawic kursora ani pokazac kolorow", {term});
}

std::string cannot_read_terminal(const std::string& why) {
    return tr("nie mozna odczytac ustawien terminala: %s", {why});
}

std::string cannot_take_terminal(const std::string& why) {
    return tr("nie mozna przelaczyc terminala w tryb surowy: %s", {why});
}

std::string control_sequences_too_long() {
    return tr("za dlugie sekwencje sterujace terminala");
}

// Names the same three variables that display_present() checks, so the two must change together.
std::string no_display() {
    return tr("brak ekranu graficznego (DISPLAY, WAYLAND_DISPLAY i SDL_VIDEODRIVER nie sa ustawione)");
}

std::string cannot_create(const std::string& dir, const std::string& why) {
    return tr("nie mozna utworzyc %s: %s", {dir, why});
}

std::string snapshot_failed(const std::string& why) {
    return tr("obravik: zapis ekranow (--snapshot): %s", {why});
}

// Unlike the next two messages, this one puts no quotes around its value.
std::string key_script_unterminated(const std::string& text) {
    return tr("niezamkniety tekst %s w skrypcie klawiszy", {text});
}

std::string key_script_unknown_key(const std::string& key) {
    return tr("nieznany klawisz \"%s\" w skrypcie klawiszy", {key});
}

std::string key_script_unclosed(const std::string& opener) {
    return tr("niezamkniete \"%s\" w skrypcie klawiszy", {opener});
}

std::string key_script_group_in_group() {
    return tr("\"{\" wewnatrz grupy w skrypcie klawiszy");
}

std::string key_script_unexpected_close() {
    return tr("niespodziewane \"}\" w skrypcie klawiszy");
}

}  // namespace host_text

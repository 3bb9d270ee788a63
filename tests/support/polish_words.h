// The words of the program's Polish texts that its English texts never use:
// every word of the msgids of po/pl.po and of the Polish help file, less the
// words of po/en.po's translations and of the English help file in any case
// (key names, "Start", "PROGRAM", "P", the numbers' letters), so that a screen of the
// English program can be searched for a Polish word left on it.
#pragma once

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace polish_words_detail {

inline std::string unquote_po(const std::string& line) {
    const std::size_t a = line.find('"'), b = line.rfind('"');
    if (a == std::string::npos || b <= a) return {};
    std::string out;
    for (std::size_t i = a + 1; i < b; ++i) {
        if (line[i] == '\\' && i + 1 < b) {
            ++i;
            out += line[i] == 'n' ? '\n' : line[i];
        } else {
            out += line[i];
        }
    }
    return out;
}

// The msgids (which "msgid") or msgstrs (which "msgstr") of a catalogue, joined.
inline std::string po_texts(const std::string& path, const std::string& which) {
    std::ifstream in(path);
    std::string all, key;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("msgid ", 0) == 0)
            key = "msgid";
        else if (line.rfind("msgstr ", 0) == 0)
            key = "msgstr";
        else if (line.empty() || line[0] != '"')
            key = line.empty() || line[0] == '#' ? "" : key;
        if (key == which && line.find('"') != std::string::npos) all += unquote_po(line) + "\n";
    }
    return all;
}

inline std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::string all;
    for (std::string line; std::getline(in, line);) all += line + "\n";
    return all;
}

}  // namespace polish_words_detail

// The words of a text: the runs of letters.
inline std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            w += c;
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
        }
    }
    return words;
}

// po_dir holds pl.po and en.po, data_dir the help files.
inline std::set<std::string> polish_only_words(const std::string& po_dir, const std::string& data_dir) {
    using namespace polish_words_detail;
    const std::string polish = po_texts(po_dir + "/pl.po", "msgid") + file_text(data_dir + "/OBRAVIK.HLP");
    const std::string english =
        po_texts(po_dir + "/en.po", "msgstr") + file_text(data_dir + "/OBRAVIK-en.HLP");
    // A word the English texts have, in any case, is the same in both
    // languages ("PROGRAM", "Start").
    auto lower = [](std::string w) {
        for (char& c : w) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return w;
    };
    std::set<std::string> english_words;
    for (const std::string& w : words_of(english)) english_words.insert(lower(w));
    std::set<std::string> words;
    for (const std::string& w : words_of(polish))
        if (!english_words.count(lower(w))) words.insert(w);
    return words;
}

// The Polish words of polish_only_words on a screen, each once.
inline std::string polish_words_on(const std::string& screen, const std::set<std::string>& polish) {
    std::set<std::string> found;
    for (const std::string& w : words_of(screen))
        if (polish.count(w)) found.insert(w);
    std::string out;
    for (const std::string& w : found) out += (out.empty() ? "" : " ") + w;
    return out;
}

/*
 * Checks and formats the text that batch tasks read and print, and passes their output bytes on to
 * an OutputSet. Messages meet two filters: shown shortens and escapes one quoted value, and
 * printable_message goes over the finished line but keeps UTF-8, so what shown has already escaped
 * passes through unchanged. Output bytes gather in a stream until flush writes them, and a failed
 * open, write or finish leaves as an OutputFailure exception.
 */
#include "batch/batchio.h"

#include <iostream>

#include "platform/messages.h"

namespace {

constexpr char hex[] = "0123456789ABCDEF";

void escape(std::string& out, unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 0x0F];
}

// The length of the UTF-8 sequence of a printable character at s[i], or 0.
std::size_t utf8_printable(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    // The second byte settles the remaining cases: C2 9B is a control character, so it gives 0 and
    // the caller prints \xC2\x9B.
    const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
    if (n == 2 && c == 0xC2 && c1 < 0xA0) return 0;   // the C1 controls
    if (n == 3 && c == 0xE0 && c1 < 0xA0) return 0;   // overlong
    if (n == 3 && c == 0xED && c1 >= 0xA0) return 0;  // surrogates
    // Below F0 90 the form is overlong; from F4 90 on it lies above U+10FFFF.
    if (n == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))) return 0;
    return n;
}

}  // namespace

std::string trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return "";
    return std::string(s.substr(b, s.find_last_not_of(" \t\r") - b + 1));
}

bool whole_number(std::string_view text, long lo, long hi, long& value) {
    // Nine digits at most keep n within 999999999, so it cannot overflow even a 32-bit long.
    // Leading zeros count towards the nine, and value is written only on success.
    if (text.empty() || text.size() > 9) return false;
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < lo || n > hi) return false;
    value = n;
    return true;
}

std::string shown(std::string_view value) {
    constexpr std::size_t most = 60;
    std::string out;
    // The limit counts input bytes, not output, so 60 escaped bytes and the dots can make 4 * 60 +
    // 3 = 243 characters.
    for (std::size_t i = 0; i < value.size() && i < most; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 32 && c <= 126)
            out += static_cast<char>(c);
        else
            escape(out, c);
    }
    if (value.size() > most) out += "...";
    return out;
}

std::string printable_message(std::string_view message) {
    std::string out;
    for (std::size_t i = 0; i < message.size();) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if (c >= 32 && c <= 126) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? utf8_printable(message, i) : 0) {
            out.append(message.substr(i, n));
            i += n;
        } else {
            escape(out, c);
            ++i;
        }
    }
    return out;
}

int task_failure(const std::string& message, ExitStatus status) {
    std::cerr << "obravik: " << printable_message(message) << "\n";
    return exit_code(status);
}

namespace {

const char* run_error_msgid(int code) {
    switch (code) {
        case 200:
            return "dzielenie przez zero";
        case 201:
            return "przekroczenie zakresu";
        case 202:
            return "przepelnienie stosu";
        case 203:
            return "brak pamieci";
        case 205:
            return "nadmiar zmiennopozycyjny";
        case 207:
            return "niedozwolona operacja zmiennopozycyjna";
        case 215:
            return "nadmiar arytmetyczny";
        default:
            return "blad wykonania";
    }
}

}  // namespace

std::string run_error_text(int code) {
    return tr(run_error_msgid(code));
}

std::string run_error_message(int code, const std::string& p_text) {
    return tr("blad wykonania %s (%s) dla P = %s",
              {std::to_string(code), run_error_text(code), shown(p_text)});
}

void OutputStream::flush() {
    std::string error;
    // An empty buffer makes no write call. After a failed write the exception skips the clear, so
    // the bytes stay in the buffer.
    if (!buffer_.empty() && !set_.write(index_, buffer_, error)) throw OutputFailure{error};
    buffer_.clear();
}

void OutputStream::close() {
    // The destructor writes nothing, so the bytes still gathered reach the output only through
    // this flush, which must come before finish.
    flush();
    std::string error;
    if (!set_.finish(index_, error)) throw OutputFailure{error};
}

int open_output(OutputSet& set, const std::string& path) {
    std::string error;
    const int i = set.add(path, error);
    if (i < 0) throw OutputFailure{error};
    return i;
}

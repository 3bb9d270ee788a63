/*
 * Finds the step sizes h that are stable for given eigenvalues at each P and writes them as text
 * or JSON. run_steps_task gathers the eigenvalues from the command line, an eigenvalue file and a
 * matrix file into one list, refuses too large a task, and streams one block per P. For each block
 * steps_text or steps_json calls steps_lines, which computes the intervals of every eigenvalue,
 * possibly on several threads, and intersects them in order into the steps stable for all.
 */
#include "batch/steps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string_view>

#include "batch/batchio.h"
#include "batch/prange.h"
#include "batch/report.h"
#include "batch/task_run.h"
#include "core/matrix.h"
#include "platform/messages.h"

namespace {

// The texts of the intervals and of an eigenvalue, added to out.
void append_pair(std::string& out, const StepInterval& iv) {
    out += '[';
    append_shortest_real_text(out, iv.lo);
    out += ',';
    // JSON has no infinity, so an interval without an upper end is written with null, as in
    // [0,null].
    if (std::isinf(iv.hi))
        out += "null";
    else
        append_shortest_real_text(out, iv.hi);
    out += ']';
}

// An empty list gives [], which stands for no stable step at all.
void append_intervals_json(std::string& out, const std::vector<StepInterval>& v) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        append_pair(out, v[i]);
    }
    out += ']';
}

std::string intervals_json(const std::vector<StepInterval>& v) {
    std::string r;
    append_intervals_json(r, v);
    return r;
}

// The intervals 0 to 2 and 3 to 4.5 give "0 < h <= 2 and 3 <= h <= 4.5"; the lower end 0 is
// written as strict because a step of 0 is no step. An empty list adds nothing, so callers test
// for it and write their own sentence.
void append_intervals_text(std::string& out, const std::vector<StepInterval>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += " and ";
        const StepInterval& iv = v[i];
        if (std::isinf(iv.hi)) {
            out += "every h > 0";
        } else if (iv.lo == 0) {
            out += "0 < h <= ";
            append_shortest_real_text(out, iv.hi);
        } else {
            append_shortest_real_text(out, iv.lo);
            out += " <= h <= ";
            append_shortest_real_text(out, iv.hi);
        }
    }
}

std::string intervals_text(const std::vector<StepInterval>& v) {
    std::string r;
    append_intervals_text(r, v);
    return r;
}

// Writes the short form of a complex number: -2 for a real one, 4i or -4i when the real part is 0,
// otherwise both parts as in -1-3i. The sign of the imaginary part is written separately, which is
// why its digits are made from the absolute value.
void append_lambda_text(std::string& out, const Eigenvalue& e) {
    if (e.im == 0) {
        append_shortest_real_text(out, e.re);
        return;
    }
    std::string im;  // first, as its faults come first
    append_shortest_real_text(im, std::fabs(e.im));
    im += 'i';
    if (e.re == 0) {
        if (e.im < 0) out += '-';
        out += im;
        return;
    }
    append_shortest_real_text(out, e.re);
    out += e.im < 0 ? '-' : '+';
    out += im;
}

// The whole of a matrix file, a regular file of at most 16 MiB.
bool read_matrix_file(const std::string& path, std::string& out, std::string& error) {
    constexpr long long size_limit = 16 << 20;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = tr("nie mozna odczytac pliku macierzy %s: %s", {path, system_error_text(errno)});
        return false;
    }
    // Checked before the file is opened, since opening a named pipe for reading can block until
    // something writes to it.
    if (!S_ISREG(st.st_mode)) {
        error = tr("plik macierzy %s nie jest zwyklym plikiem", {path});
        return false;
    }
    if (st.st_size > size_limit) {
        error = tr("plik macierzy %s jest wiekszy niz 16 MiB", {path});
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (in) out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = tr("nie mozna odczytac pliku macierzy %s: %s", {path, system_error_text(errno)});
        return false;
    }
    return true;
}

}  // namespace

// Goes from text to matrix to eigenvalues and stops at the first step that fails. out is replaced
// only after all of them have succeeded, so a failure leaves it as it was.
bool read_matrix_eigenvalues(const std::string& path, std::vector<Eigenvalue>& out, std::string& error) {
    std::string text;
    if (!read_matrix_file(path, text, error)) return false;
    SquareMatrix m;
    std::vector<Complex80> values;
    if (!parse_matrix(text, path, m, error)) return false;
    if (!matrix_eigenvalues(m, values, error)) {
        // matrix_eigenvalues is not told the path, so the file is named here; parse_matrix gets it
        // as an argument.
        error = path + ": " + error;
        return false;
    }
    out.clear();
    for (const Complex80& v : values) out.push_back({v.real(), v.imag()});
    return true;
}

bool parse_eigenvalue(const std::string& text, Eigenvalue& e, std::string& error) {
    // The numbers of a matrix entry, as the entry field reads P ("3." is
    // no number, ".5" is).
    Complex80 v;
    if (!parse_matrix_entry(trim(text), v)) {
        // e is set to zero on a refusal too, so it never keeps an earlier value; only the return
        // value tells this from a real eigenvalue 0.
        e = Eigenvalue{};
        error = tr("zla wartosc wlasna \"%s\" (zapisuje sie ja jako -2, -1+3i, -1-3i lub 4i)", {shown(text)});
        return false;
    }
    e = Eigenvalue{v.real(), v.imag()};
    return true;
}

// Reads one eigenvalue per line, as a single complex number or as two real columns. The file is
// loaded whole and then cut into lines and words. out is cleared once the reading is done, and a
// bad line further on leaves the earlier ones in it, so it is of use only when the result is true.
bool read_eigenvalue_file(const std::string& path, std::vector<Eigenvalue>& out, std::string& error) {
    constexpr long long size_limit = 16 << 20;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = tr("nie mozna odczytac pliku wartosci wlasnych %s: %s", {path, system_error_text(errno)});
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = tr("plik wartosci wlasnych %s nie jest zwyklym plikiem", {path});
        return false;
    }
    if (st.st_size > size_limit) {
        error = tr("plik wartosci wlasnych %s jest wiekszy niz 16 MiB", {path});
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = tr("nie mozna odczytac pliku wartosci wlasnych %s: %s", {path, system_error_text(errno)});
        return false;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    // The last, short block makes read fail but still reports its bytes through gcount, so the
    // loop has to test both. A file of 150000 bytes comes as 65536, 65536 and 18928; the next read
    // gets 0 bytes and ends the loop.
    for (char block[1 << 16]; in.read(block, sizeof block) || in.gcount() > 0;)
        text.append(block, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = "cannot read the eigenvalue file " + path;
        return false;
    }
    int number = 0;
    out.clear();
    std::vector<std::string> cols;
    // Line by line as getline reads them (no line after a last newline),
    // the words split at the blanks of the C locale.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t end = newline == std::string::npos ? text.size() : newline;
        const std::string_view line(text.data() + at, end - at);
        at = newline == std::string::npos ? text.size() : newline + 1;
        // Counted before blank and comment lines are skipped, so the number in a message is the
        // line's place in the file.
        ++number;
        const std::size_t hash = line.find('#');
        // A # starts a comment anywhere in the line, so a value may have a remark after it.
        const std::string body = trim(hash == std::string::npos ? line : line.substr(0, hash));
        if (body.empty()) continue;
        cols.clear();
        constexpr std::string_view blanks = " \t\n\v\f\r";
        for (std::size_t i = body.find_first_not_of(blanks); i != std::string::npos;) {
            // For the last word find_first_of returns npos, which min turns into the end of the
            // text. With "-1 3" the words are taken at 0 to 2 and 3 to 4, and the next search
            // finds nothing and ends the loop.
            const std::size_t j = std::min(body.find_first_of(blanks, i), body.size());
            cols.emplace_back(body, i, j - i);
            i = body.find_first_not_of(blanks, j);
        }
        Eigenvalue e;
        std::string why;
        bool ok = false;
        if (cols.size() == 1) {
            ok = parse_eigenvalue(cols[0], e, why);
        } else if (cols.size() == 2) {
            Eigenvalue re, im;
            // Both columns must be plain real numbers: "-1 3" is -1+3i, but "-1 3i" is refused
            // because its second column has an imaginary part. Three or more columns match neither
            // branch and leave ok false.
            ok = parse_eigenvalue(cols[0], re, why) && re.im == 0 && parse_eigenvalue(cols[1], im, why) &&
                 im.im == 0;
            e = Eigenvalue{re.re, im.re};
        }
        if (!ok) {
            error = tr("%s:%s: zla wartosc wlasna \"%s\" (jedna w wierszu: -1+3i albo dwie kolumny re im)",
                       {path, std::to_string(number), shown(body)});
            return false;
        }
        out.push_back(e);
    }
    // A file with only blanks and comments is an error, so a true result means at least one
    // eigenvalue.
    if (out.empty()) {
        error = tr("plik wartosci wlasnych %s nie zawiera zadnej wartosci wlasnej", {path});
        return false;
    }
    return true;
}

namespace {

// The intervals of every eigenvalue, made on jobs threads, each handed to
// line (in the order of the eigenvalues) for its text; the intervals stable
// for all of them.
std::vector<StepInterval> steps_lines(
    Real80 p, const std::vector<Eigenvalue>& lambdas, int jobs,
    const std::function<std::string(std::size_t i, const std::vector<StepInterval>& steps)>& line,
    std::string& r) {
    // Starts as all steps from 0 up, which leaves the first intersection unchanged. Intervals 0 to
    // 2 and then 0 to 1.5 narrow it to 0 to 2 and then 0 to 1.5.
    std::vector<StepInterval> all{{0, std::numeric_limits<Real80>::infinity()}};
    std::vector<std::vector<StepInterval>> each(lambdas.size());
    for_each_value(
        lambdas.size(), jobs,
        [&](std::size_t i) {
            // each has its full size before the threads start and a call writes only element i, so
            // no two calls touch the same element and no lock is needed.
            each[i] = stable_steps(p, lambdas[i]);
            return line(i, each[i]);
        },
        [&](std::size_t i, std::string& text) {
            // The shared results r and all are changed only in this second function, not in the
            // one that computes the intervals.
            r += text;
            all = intersect_steps(all, each[i]);
            // The swap gives the memory back at once, where clear would keep the capacity; with
            // many eigenvalues the intervals would otherwise pile up until the end.
            std::vector<StepInterval>().swap(each[i]);
        });
    return all;
}

}  // namespace

// One line per eigenvalue, then the steps stable for all of them. The lines come from the function
// given to steps_lines, which reads the shared list but writes only its own string.
std::string steps_text(Real80 p, const std::vector<Eigenvalue>& lambdas, int jobs) {
    std::string r = "P = " + shortest_real_text(p) + "\n";
    r.reserve(lambdas.size() * 80);
    const std::vector<StepInterval> all = steps_lines(
        p, lambdas, jobs,
        [&](std::size_t i, const std::vector<StepInterval>& steps) {
            const Eigenvalue& e = lambdas[i];
            std::string t = "lambda = ";
            append_lambda_text(t, e);
            t += ": ";
            // Only a remark ahead of the result: the stable steps are still listed for an
            // eigenvalue with a positive real part.
            if (e.re > 0) t += "positive real part, the exact solution grows; ";
            if (steps.empty()) {
                t += "no step size h > 0 is stable\n";
            } else {
                t += "stable for ";
                append_intervals_text(t, steps);
                t += '\n';
            }
            return t;
        },
        r);
    r += "all eigenvalues: ";
    r += all.empty() ? "no step size h > 0 is stable for all of them\n"
                     : "stable for " + intervals_text(all) + "\n";
    const Real80 largest = largest_stable_step(all);
    // An infinite largest step gets no line of its own, because "every h > 0" has already said it.
    if (largest > 0 && !std::isinf(largest))
        r += "largest stable h from 0: " + shortest_real_text(largest) + "\n";
    else if (!all.empty() && all[0].lo > 0)
        r += "small steps are not stable: no interval of stable steps starts at 0\n";
    return r;
}

// The same results as steps_text in one object that ends in a single newline, which run_steps_task
// relies on when it joins several objects.
std::string steps_json(Real80 p, const std::vector<Eigenvalue>& lambdas, int jobs) {
    std::string r = "{\"p\":" + shortest_real_text(p) + ",\"eigenvalues\":[";
    r.reserve(lambdas.size() * 80);
    const std::vector<StepInterval> all = steps_lines(
        p, lambdas, jobs,
        [&](std::size_t i, const std::vector<StepInterval>& steps) {
            // The comma depends on the index and not on what r holds so far, since this text may
            // be made before those of earlier eigenvalues have been added.
            std::string t = i ? ",{\"re\":" : "{\"re\":";
            append_shortest_real_text(t, lambdas[i].re);
            t += ",\"im\":";
            append_shortest_real_text(t, lambdas[i].im);
            t += ",\"intervals\":";
            append_intervals_json(t, steps);
            t += '}';
            return t;
        },
        r);
    return r + "],\"all\":" + intervals_json(all) + "}\n";
}

// Checks only that some source of eigenvalues is named; their contents are read, and refused if
// bad, in run_steps_task.
bool check_steps_options(const CommandLine& cl, std::string& error) {
    if (cl.eigenvalues.empty() && cl.eigenvalue_file.empty() && cl.matrix_file.empty()) {
        error =
            tr("--steps wymaga wartosci wlasnych po P (np. -2 -1+3i), --eigenvalues PLIK lub --matrix PLIK");
        return false;
    }
    return true;
}

// The three sources add up: command line first, then the eigenvalue file, then the matrix, with
// repeated values kept. A fault in any of them ends the task with the usage status before any
// result is written.
int run_steps_task(TaskRun& run) {
    const CommandLine& cl = run.cl;
    std::string error;
    std::vector<Eigenvalue> lambdas;
    for (const std::string& t : cl.eigenvalues) {
        Eigenvalue e;
        if (!parse_eigenvalue(t, e, error)) return task_failure(error, ExitStatus::usage);
        lambdas.push_back(e);
    }
    if (!cl.eigenvalue_file.empty()) {
        std::vector<Eigenvalue> more;
        if (!read_eigenvalue_file(cl.eigenvalue_file, more, error))
            return task_failure(error, ExitStatus::usage);
        lambdas.insert(lambdas.end(), more.begin(), more.end());
    }
    if (!cl.matrix_file.empty()) {
        std::vector<Eigenvalue> more;
        if (!read_matrix_eigenvalues(cl.matrix_file, more, error))
            return task_failure(error, ExitStatus::usage);
        lambdas.insert(lambdas.end(), more.begin(), more.end());
    }
    // The work is the values of P times the eigenvalues; beyond the limit
    // the task is refused before it starts.
    const double work = static_cast<double>(run.ps.values.size()) * static_cast<double>(lambdas.size());
    if (work > max_steps_work)
        return task_failure(tr("--steps: %s wartosci P razy %s wartosci wlasnych to wiecej niz %s "
                               "wyszukiwan kroku, ktore wykonuje jedno zadanie",
                               {std::to_string(run.ps.values.size()), std::to_string(lambdas.size()),
                                std::to_string(max_steps_work)}),
                            ExitStatus::usage);
    const std::vector<Real80>& ps = run.ps.values;
    // Several P: the blocks one after another, or a JSON array of the objects.
    // The threads go to the values of P when there are enough of them, else
    // to the eigenvalues of each P.
    const int p_jobs = task_jobs(cl, ps.size());
    // Only one of the two levels gets threads; 8 for the values of P with 8 more inside each would
    // make 64.
    const int lambda_jobs = p_jobs > 1 ? 1 : task_jobs(cl, lambdas.size());
    if (cl.json && run.ps.single)
        return stream_text(
            run, "-", "", [&](std::size_t) { return steps_json(ps[0], lambdas, lambda_jobs); }, "", "");
    if (cl.json)
        return stream_text(
            run, "-", "[\n",
            [&](std::size_t k) {
                std::string one = steps_json(ps[k], lambdas, lambda_jobs);
                // Takes off the one newline that ends the object, so that the separator's comma
                // follows the brace directly.
                one.pop_back();
                return one;
            },
            ",\n", "\n]\n");
    return stream_text(
        run, "-", "", [&](std::size_t k) { return steps_text(ps[k], lambdas, lambda_jobs); }, "\n", "");
}

// The Python module obravik (its native part, obravik._obravik): the
// regions, boundaries, step sizes and figures of the core library, and the
// result screen of the program, with every real as numpy.longdouble (the
// 80-bit real of x86-64 Linux) so that no digit is lost on the way.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "batch/batchio.h"
#include "batch/options.h"
#include "batch/startup.h"
#include "batch/steps.h"
#include "batch/sweep.h"
#include "core/obravik_core.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "platform/runtime.h"
#include "program/driver/driver.h"
#include "services/pictures.h"
#include "services/png.h"

namespace py = pybind11;

namespace {

// ---------------------------------------------------------------- errors

// obravik.RunTimeError: where the program would show its run-time error box.
PyObject* run_time_error_type = nullptr;

// Needs the interpreter lock, since it builds Python objects, and needs run_time_error_type, which
// is set while the module initialises. The throw carries the Python exception out through the C++
// frames, and pybind11 hands it to the caller.
[[noreturn]] void raise_run_time_error(int code, const std::string& what) {
    const std::string name = run_error_text(code);
    py::object type = py::reinterpret_borrow<py::object>(run_time_error_type);
    // Calling the class runs the __init__ installed at module start, which takes the code first
    // and the message second. The instance therefore already carries e.code when it is raised.
    py::object e = type(code, tr("blad wykonania %s (%s) %s", {std::to_string(code), name, what}));
    PyErr_SetObject(run_time_error_type, e.ptr());
    throw py::error_already_set();
}

// Runs f, turning a run-time error of the core into obravik.RunTimeError.
template <typename F>
auto guarded(const std::string& what, F&& f) -> decltype(f()) {
    try {
        // Comes before f so that the arithmetic of this call does not start from the
        // floating-point state left by an earlier one.
        fp_clear();
        return f();
    } catch (const RunError& e) {
        // RunError is the one exception translated here. A Python exception raised inside f passes
        // through unchanged, and raising the new one needs the interpreter lock, so guarded cannot
        // be used in threads that run without it.
        raise_run_time_error(e.code, what);
    }
}

// ---------------------------------------------------------------- reals

// Kept for the life of the process: a static object's destructor would run
// after the interpreter is gone.
py::module_& numpy() {
    // Imported on the first call and reused afterwards, so the isinstance tests made for each
    // number do not repeat the import.
    static py::module_* np = new py::module_(py::module_::import("numpy"));
    return *np;
}

// A numpy.longdouble scalar holding v exactly.
py::object longdouble(Real80 v) {
    // An empty shape makes a zero-dimensional array, which still has one element to write.
    py::array_t<long double> a(std::vector<py::ssize_t>{});
    *a.mutable_data() = v;
    // Indexing with the empty tuple takes that element out as a NumPy scalar. Returning a itself
    // would give callers an array, and passing v through a Python float would cut it to 53 bits.
    return a[py::tuple()];
}

// The copy runs over v without looking at shape, so the product of shape has to equal v.size(): a
// smaller one would be overrun and a larger one would leave elements unset.
py::array_t<long double> longdouble_array(const std::vector<Real80>& v, std::vector<py::ssize_t> shape) {
    py::array_t<long double> a(shape);
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

// The real a Python float stands for: the decimal of its repr (the shortest
// that reads back), read as the 80-bit real, so that 0.1 is the program's
// 0.1 and not the double nearest to it.
Real80 real_of_double(double d) {
    // Infinities and NaN have no decimal to reread, so they are widened directly and left for the
    // callers to refuse.
    if (!std::isfinite(d)) return static_cast<Real80>(d);
    char buf[40];
    // to_chars writes no terminator, so one byte is held back for the zero that strtold needs. The
    // shortest form of a double takes at most 24 characters, well within the buffer. For 0.1 it
    // writes "0.1", while a plain cast would keep the double's 0.10000000000000000555.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, d);
    *r.ptr = 0;
    return std::strtold(buf, nullptr);
}

// NaN and the infinities are named here, so shortest_real_text receives finite values alone.
std::string text_of(Real80 v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return shortest_real_text(v);
}

// Whether the program's field takes the value v: its rules are checked on
// v's text (range, NaN) where v is not plainly inside them.
bool field_takes(Real80 v, std::string& error) {
    // The quick way out for ordinary values: 0.25 is accepted without being turned into text,
    // which counts when make_regions asks about a long array. 99999999 itself and anything beyond
    // it go to the parser. This function also runs in threads without the interpreter lock, so it
    // must not touch Python.
    if (std::isfinite(v) && std::fabs(v) < 99999999) return true;
    long double p = 0;
    return parse_p_value(text_of(v), p, error);
}

// P from a Python value: a str read by the program's own rules, a
// numpy.longdouble as it is, a float by its repr, an int exactly.  A value the
// program's field would refuse is a ValueError with the program's message.
Real80 p_of(const py::handle& obj) {
    std::string error;
    long double p = 0;
    if (py::isinstance<py::str>(obj)) {
        // A text gets the whole check from the parser, so it returns at once and skips the
        // field_takes test that the numeric kinds share at the end.
        if (!parse_p_value(obj.cast<std::string>(), p, error)) throw py::value_error(error);
        return p;
    }
    // Python's bool is a subclass of int, so without this test True would reach the int branch, be
    // printed as "True" and be read by strtold as 0.
    if (py::isinstance<py::bool_>(obj)) throw py::type_error(tr("P to liczba, nie bool"));
    Real80 v = 0;
    // Has to come before the general numpy.floating test, which longdouble also satisfies: that
    // branch goes through a double and would lose the low bits.
    if (py::isinstance(obj, numpy().attr("longdouble"))) {
        v = py::array_t<long double, py::array::forcecast>::ensure(obj).data()[0];
    } else if (py::isinstance<py::int_>(obj)) {
        // The decimal text avoids a detour through double. An int too large for the 80-bit real
        // becomes infinity here and is then judged by field_takes.
        v = std::strtold(py::str(obj).cast<std::string>().c_str(), nullptr);
    } else if (PyFloat_Check(obj.ptr()) || py::isinstance(obj, numpy().attr("floating")) ||
               py::isinstance(obj, numpy().attr("integer"))) {
        // A float32 is widened to double before its decimal is taken, so numpy.float32(0.1) is
        // read as 0.10000000149011612, while the Python float 0.1 is read as 0.1.
        v = real_of_double(PyFloat_AsDouble(obj.ptr()));
    } else {
        throw py::type_error(tr("P to liczba lub str, nie %s",
                                {py::str(py::type::handle_of(obj).attr("__name__")).cast<std::string>()}));
    }
    // The one place where the numeric kinds meet the field's rules; error holds the parser's
    // message when the value is refused.
    if (!field_takes(v, error)) throw py::value_error(error);
    return v;
}

// A complex number from a Python value: str as --steps reads it, numbers as p_of
// reads their parts.
Eigenvalue eigenvalue_of(const py::handle& obj) {
    if (py::isinstance<py::str>(obj)) {
        Eigenvalue e;
        std::string error;
        if (!parse_eigenvalue(obj.cast<std::string>(), e, error)) throw py::value_error(error);
        return e;
    }
    // The extended types are tested first because the general conversion below yields
    // complex<double>, which would round both parts to 53 bits.
    if (py::isinstance(obj, numpy().attr("clongdouble"))) {
        const auto a = py::array_t<std::complex<long double>, py::array::forcecast>::ensure(obj);
        return {a.data()[0].real(), a.data()[0].imag()};
    }
    if (py::isinstance(obj, numpy().attr("longdouble"))) {
        return {py::array_t<long double, py::array::forcecast>::ensure(obj).data()[0], 0};
    }
    // An int is read from its digits: 9007199254740993 (2^53 + 1) keeps its last digit in the
    // 64-bit mantissa of the 80-bit real, while a double would turn it into 9007199254740992.
    if (py::isinstance<py::int_>(obj))
        return {std::strtold(py::str(obj).cast<std::string>().c_str(), nullptr), 0};
    // Takes what is left, such as float, complex and the smaller NumPy numbers. Each part then
    // goes through its decimal, so -0.1+0.3j becomes exactly the pair that the text "-0.1" and
    // "0.3" would give.
    const std::complex<double> c = obj.cast<std::complex<double>>();
    const Eigenvalue e{real_of_double(c.real()), real_of_double(c.imag())};
    // real_of_double lets infinities and NaN through unchanged, so they are stopped here, after
    // the conversion.
    if (!std::isfinite(e.re) || !std::isfinite(e.im))
        throw py::value_error(tr("wartosc wlasna nie jest skonczona"));
    return e;
}

// Accepts one value or many. The order of the values is kept, and make_steps relies on that both
// for pairing results with eigenvalues and for the rows of a matrix.
std::vector<Eigenvalue> eigenvalues_of(const py::handle& obj) {
    std::vector<Eigenvalue> out;
    // A str has __iter__ too, so it is singled out first; otherwise "-1+3i" would be taken apart
    // character by character.
    if (py::isinstance<py::str>(obj) || !py::hasattr(obj, "__iter__")) {
        out.push_back(eigenvalue_of(obj));
        return out;
    }
    if (py::isinstance<py::array>(obj)) {
        py::array a = py::reinterpret_borrow<py::array>(obj);
        // kind 'c' covers complex types of several widths, and the item size picks out the
        // extended one. Its elements can be read straight from memory, with no Python object for
        // each.
        if (a.dtype().kind() == 'c' && a.itemsize() == sizeof(std::complex<long double>)) {
            // c_style asks for contiguous row-major memory and copies where the array is strided
            // or transposed. Without it data()[i] would not follow the logical order of the
            // elements.
            const auto c = py::array_t<std::complex<long double>, py::array::c_style>::ensure(a);
            for (py::ssize_t i = 0; i < c.size(); ++i)
                out.push_back({c.data()[i].real(), c.data()[i].imag()});
            return out;
        }
        if (a.dtype().kind() == 'f' && a.itemsize() == sizeof(long double)) {
            const auto r = py::array_t<long double, py::array::c_style>::ensure(a);
            for (py::ssize_t i = 0; i < r.size(); ++i) out.push_back({r.data()[i], 0});
            return out;
        }
        // Flattened first because iterating a two-dimensional array yields rows, which
        // eigenvalue_of cannot read. The elements arrive as NumPy scalars, so a float64 is again
        // read by its decimal.
        for (py::handle item : a.attr("ravel")()) out.push_back(eigenvalue_of(item));
        return out;
    }
    for (py::handle item : obj) out.push_back(eigenvalue_of(item));
    return out;
}

// ---------------------------------------------------------------- regions

const char* shape_of(const RegionState& r) {
    // wide_region matters in case a alone, and every case other than a and c is named two_parts.
    // make_regions copies these names into slots of nine bytes: "connected" and "two_parts" fill
    // one exactly, so a longer name needs wider slots there.
    switch (r.region_case) {
        case RegionCase::a:
            return r.wide_region ? "bulging" : "connected";
        case RegionCase::c:
            return "circle";
        default:
            return "two_parts";
    }
}

// One arc of the boundary as NumPy arrays.
struct Arc {
    std::string kind;
    int part = 1;
    // t and z have the same length, and t[k] is the parameter at which z[k] was computed. Both are
    // Python objects, so an Arc may be made, copied or destroyed only while the interpreter lock
    // is held.
    py::array_t<long double> t;
    py::array_t<std::complex<long double>> z;
};

// Keeps P beside its classification because text_of and region_im_extent need the value itself.
// The state is worked out once in make_region and later read by the properties, while boundary
// samples afresh on each call.
struct Region {
    Real80 p = 0;
    RegionState state;

    // n counts points and steps counts the gaps between them, so n = 5 gives 4 steps and n = 2
    // gives just the two ends of each arc.
    std::vector<Arc> boundary(py::object n) const {
        int steps = arc_trace_steps;
        if (!n.is_none()) {
            // Read as long and range-checked before the narrowing to int. The lower limit also
            // keeps steps at 1 or more, and steps is a divisor below.
            const long count = n.cast<long>();
            if (count < 2 || count > 10000000)
                throw py::value_error(tr("n to liczba punktow na luk: od 2 do 10000000"));
            steps = static_cast<int>(count - 1);
        }
        return guarded(tr("w brzegu dla P = %s", {text_of(p)}), [&] {
            std::vector<Arc> arcs;
            for (const BoundaryArc& a : boundary_arcs(state)) {
                Arc out;
                out.kind = arc_kind_name(a.kind);
                out.part = a.part;
                // One element more than steps, because the loop includes both k = 0 and k = steps.
                out.t = py::array_t<long double>(steps + 1);
                out.z = py::array_t<std::complex<long double>>(steps + 1);
                long double* t = out.t.mutable_data();
                std::complex<long double>* z = out.z.mutable_data();
                // As the curve tracer samples: t = k h + t_start.
                const Real80 h = (a.t_end - a.t_start) / steps;
                for (int k = 0; k <= steps; ++k) {
                    // Each parameter is computed from k, not by adding h repeatedly, so rounding
                    // does not build up along the arc. For an arc from 0 to 2 with 4 steps, h is
                    // 0.5 and k = 3 gives 1.5.
                    const Real80 tk = static_cast<Real80>(k) * h + a.t_start;
                    Real80 x = 0, y = 0;
                    // The last argument marks the two end samples. It is derived from k, because
                    // tk at k = steps is a computed value and may differ from t_end in the last
                    // bit.
                    boundary_point(state, a.selectors, tk, x, y, k == 0 || k == steps);
                    t[k] = tk;
                    z[k] = {x, y};
                }
                // Placed after the arc's samples and still inside guarded, so a RunError from the
                // check reaches Python as obravik.RunTimeError and the arc is not added to the
                // list.
                fp_check("boundary samples");
                arcs.push_back(std::move(out));
            }
            return arcs;
        });
    }
};

Region make_region(const py::handle& p_obj) {
    const Real80 p = p_of(p_obj);
    // p_of has already run outside guarded: a value that cannot be used is a ValueError or
    // TypeError, and what guarded translates comes from the classification.
    return guarded(tr("dla P = %s", {text_of(p)}), [&] { return Region{p, classify_region(p)}; });
}

py::array_t<long double> intervals_array(const RegionState& r) {
    std::vector<Real80> v;
    for (const RealInterval& iv : r.stable_intervals()) v.insert(v.end(), {iv.re_min, iv.re_max});
    // The pairs lie flat in v, so four reals make shape (2, 2). With no stable interval the result
    // is an empty array of shape (0, 2), which callers can still index by column.
    return longdouble_array(v, {static_cast<py::ssize_t>(v.size() / 2), 2});
}

// ---------------------------------------------------------------- steps

py::array_t<long double> steps_array(const std::vector<StepInterval>& steps) {
    std::vector<Real80> v;
    for (const StepInterval& s : steps) v.insert(v.end(), {s.lo, s.hi});
    return longdouble_array(v, {static_cast<py::ssize_t>(steps.size()), 2});
}

// make_steps fills lambdas completely before it computes steps, so the results always belong to
// the list stored beside them. Changing lambdas afterwards would break that pairing.
struct Steps {
    Real80 p = 0;
    std::vector<Eigenvalue> lambdas;
    StepsOfAll steps;
};

// The given eigenvalues go in first and those of the matrix are appended after them; both may be
// passed together. Input errors are raised as ValueError before the step computation begins.
Steps make_steps(const py::handle& p_obj, const py::object& eigenvalues, const py::object& matrix) {
    Steps s;
    s.p = p_of(p_obj);
    if (!eigenvalues.is_none()) s.lambdas = eigenvalues_of(eigenvalues);
    if (!matrix.is_none()) {
        SquareMatrix m;
        std::string error;
        if (py::isinstance<py::str>(matrix)) {
            if (!parse_matrix(matrix.cast<std::string>(), "matrix", m, error)) throw py::value_error(error);
        } else {
            py::array a = numpy().attr("asarray")(matrix);
            // The number of dimensions is tested first, so shape(0) and shape(1) are asked for
            // only when both exist. A 0 by 0 matrix is refused as well.
            if (a.ndim() != 2 || a.shape(0) != a.shape(1) || a.shape(0) == 0)
                throw py::value_error(tr("macierz nie jest kwadratowa: jej ksztalt to %s",
                                         {py::str(a.attr("shape")).cast<std::string>()}));
            // Checked before the entries are read and before the size is narrowed to int, so an
            // oversized matrix costs no conversion.
            if (a.shape(0) > matrix_size_limit)
                throw py::value_error(
                    tr("macierz ma wiecej niz %s wierszy", {std::to_string(matrix_size_limit)}));
            m.n = static_cast<int>(a.shape(0));
            // Reuses the eigenvalue reader for the entries because it accepts the same kinds of
            // number. It delivers them row by row: [[1, 2], [3, 4]] is stored as 1, 2, 3, 4 with n
            // = 2.
            for (const Eigenvalue& e : eigenvalues_of(a)) m.entries.push_back({e.re, e.im});
        }
        std::vector<Complex80> values;
        if (!matrix_eigenvalues(m, values, error)) throw py::value_error(error);
        for (const Complex80& v : values) s.lambdas.push_back({v.real(), v.imag()});
    }
    // Asks whether the arguments were given, not whether they hold anything: an empty list of
    // eigenvalues passes this test and goes on to the computation with no values.
    if (eigenvalues.is_none() && matrix.is_none())
        throw py::value_error(tr("steps wymaga wartosci wlasnych (np. [-2, -1+3j]) lub matrix="));
    s.steps = guarded(tr("dla P = %s", {text_of(s.p)}), [&] { return stable_steps_of_all(s.p, s.lambdas); });
    return s;
}

// ---------------------------------------------------------------- figures

FigureFormat format_of(const std::string& f) {
    // The match is exact, so "SVG" or ".svg" is refused.
    if (f == "svg") return FigureFormat::svg;
    if (f == "pdf") return FigureFormat::pdf;
    if (f == "png") return FigureFormat::png;
    throw py::value_error(tr("format to \"svg\", \"pdf\" lub \"png\", nie \"%s\"", {f}));
}

// Takes one P or many, as eigenvalues_of does for complex numbers, but sends every value through
// p_of so that the field's rules hold for each of them.
std::vector<Real80> ps_of(const py::handle& ps) {
    std::vector<Real80> out;
    if (py::isinstance<py::str>(ps) || !py::hasattr(ps, "__iter__")) {
        out.push_back(p_of(ps));
    } else if (py::isinstance<py::array>(ps) && py::reinterpret_borrow<py::array>(ps).dtype().kind() == 'f' &&
               py::reinterpret_borrow<py::array>(ps).itemsize() == sizeof(long double)) {
        const auto a = py::array_t<long double, py::array::c_style>::ensure(ps);
        // Each element is wrapped again as a numpy.longdouble so that p_of takes its extended
        // branch and keeps all the bits. Reading by flat index also handles arrays of zero or
        // several dimensions, which a plain Python loop would not.
        for (py::ssize_t i = 0; i < a.size(); ++i) out.push_back(p_of(longdouble(a.data()[i])));
    } else {
        for (py::handle item : ps) out.push_back(p_of(item));
    }
    return out;
}

// The result tells whether a window was given. For None, lo and hi are left as they were and the
// caller's flag stays false; for (-3, 1) they become -3 and 1 and the result is true.
bool limits_of(const py::object& lim, double& lo, double& hi, const char* name) {
    if (lim.is_none()) return false;
    const auto pair = lim.cast<std::vector<double>>();
    // The size is tested before the elements are read. Equal limits are refused along with
    // reversed ones, so a window always has a width above zero.
    if (pair.size() != 2 || !std::isfinite(pair[0]) || !std::isfinite(pair[1]) || !(pair[0] < pair[1]))
        throw py::value_error(tr("zla wartosc %s: para (OD, DO), gdzie OD < DO, np. (-3, 1)", {name}));
    lo = pair[0], hi = pair[1];
    return true;
}

// Every argument is checked before the scene is built, so a wrong one costs no drawing. The scene
// is then computed with the interpreter lock held and rendered without it.
py::bytes make_figure(const py::handle& ps_obj, const std::string& format, int dpi, const py::object& marks,
                      const py::handle& h_obj, const py::object& xlim, const py::object& ylim,
                      const py::object& reference) {
    const std::vector<Real80> ps = ps_of(ps_obj);
    if (ps.empty() || ps.size() > 64) throw py::value_error(tr("rysunek przyjmuje od 1 do 64 wartosci P"));
    if (dpi < 10 || dpi > 1200) throw py::value_error(tr("dpi to liczba calkowita od 10 do 1200"));
    const FigureFormat f = format_of(format);
    FigureOptions o;
    if (!marks.is_none()) o.marks = eigenvalues_of(marks);
    // h is read by the eigenvalue reader and so may be a number of any kind or a text. That reader
    // returns a complex value, hence the separate test of the imaginary part below.
    o.h = eigenvalue_of(h_obj).re;
    // Written as !(h > 0) so that NaN is refused too, since every comparison with NaN is false.
    if (!(o.h > 0) || !std::isfinite(o.h) || eigenvalue_of(h_obj).im != 0)
        throw py::value_error(tr("h to krok, liczba h > 0"));
    o.x_window = limits_of(xlim, o.x_min, o.x_max, "xlim");
    o.y_window = limits_of(ylim, o.y_min, o.y_max, "ylim");
    std::vector<std::string> refs;
    if (py::isinstance<py::str>(reference)) {
        std::string all = reference.cast<std::string>();
        // Splits at commas: in "euler,second-order" the first comma is at 5, which gives "euler"
        // and a new start at 6, and the rest is then taken whole. A trailing comma leaves an empty
        // last name, which the loop below refuses.
        for (std::size_t start = 0; !all.empty();) {
            const std::size_t comma = all.find(',', start);
            refs.push_back(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (!reference.is_none()) {
        refs = reference.cast<std::vector<std::string>>();
    }
    // Names given in a list and names split from a text are checked alike. Order does not matter,
    // and a repeated name just sets its flag again.
    for (const std::string& r : refs) {
        if (r == "euler")
            o.euler = true;
        else if (r == "second-order")
            o.second_order = true;
        else
            throw py::value_error(tr("zla wartosc reference \"%s\": krzywe to euler i second-order", {r}));
    }
    const FigureScene scene = guarded(tr("w rysunku"), [&] { return figure_scene(ps, o); });
    std::string bytes, error;
    bool ok = false;
    {
        // Lets other Python threads run during the rendering, so nothing in this block may touch a
        // Python object. The block ends before the error is raised and the bytes object is made,
        // because both need the lock again.
        py::gil_scoped_release unlocked;
        ok = obravik_render_figure(scene, f, dpi, bytes, error);
    }
    if (!ok) throw std::runtime_error(error);
    return py::bytes(bytes);
}

// ---------------------------------------------------------------- screen

py::bytes make_screen(const py::handle& p_obj, bool mono) {
    // Read before the host is replaced, so a refused P raises without any of the screen being
    // started.
    const Real80 p = p_of(p_obj);
    CommandLine cl;
    cl.mono = mono;
    VirtualClockHost host(1000);
    std::vector<uint8_t> png;
    // Declared after host and therefore destroyed before it: the installed host stays alive for as
    // long as it is in use, also when an exception leaves this function.
    ScopedHost scoped(host);
    try {
        // Modules first, then colours, then the picture. The interpreter lock is kept throughout,
        // unlike in make_figure, so calls from several Python threads do not overlap; keep it so
        // unless the program's modules are known to bear parallel use.
        start_modules(cl, 3);
        set_result_colours();
        const IndexedImage img =
            guarded(tr("dla P = %s", {text_of(p)}), [&] { return result_screen_picture(p); });
        // An empty picture is how a failed start of the graphics shows up here, so it is turned
        // into an error before anything is encoded.
        if (img.pixels.empty())
            throw std::runtime_error(tr("nie mozna uruchomic ekranu graficznego: brak obrazu"));
        png = encode_png(img);
    } catch (const ProgramExit& e) {
        // Where the program would end, the Python process must go on, so the exit becomes a
        // RuntimeError that carries the code. An obravik.RunTimeError raised by guarded matches
        // neither handler and passes through.
        throw std::runtime_error(tr("program zakonczyl sie z kodem %s", {std::to_string(e.code)}));
    } catch (const ScriptExhausted&) {
        // There is nobody to press a key during the call, so a wait for one is reported as an
        // error.
        throw std::runtime_error(tr("ekran wynikow czekal na klawisz"));
    }
    return py::bytes(reinterpret_cast<const char*>(png.data()), png.size());
}

// ---------------------------------------------------------------- regions()

py::dict make_regions(const py::handle& ps_obj) {
    // Every P first (their reading may raise), then the loop over them
    // without Python.
    py::array in = numpy().attr("asarray")(ps_obj);
    // Holds every P in flat order, whatever the shape of the input, and the index i below counts
    // in this order.
    std::vector<Real80> ps;
    ps.reserve(static_cast<std::size_t>(in.size()));
    py::array_t<double, py::array::c_style | py::array::forcecast> doubles;
    bool from_doubles = false;
    if (in.dtype().kind() == 'f' && in.itemsize() == sizeof(long double)) {
        const auto a = py::array_t<long double, py::array::c_style>::ensure(in);
        // Copied without a check, since the threads apply field_takes to every element. That way a
        // refused value is reported with its index.
        for (py::ssize_t i = 0; i < a.size(); ++i) ps.push_back(a.data()[i]);
    } else if (in.dtype().kind() == 'f' || in.dtype().kind() == 'i' || in.dtype().kind() == 'u') {
        // Read as their decimals by the threads below.
        doubles = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(in);
        // ps is only sized here; each thread fills its own part from doubles before it uses it.
        from_doubles = true;
        ps.resize(static_cast<std::size_t>(doubles.size()));
    } else {
        // Other kinds, such as texts and Python objects, need the interpreter for reading, so they
        // are converted here, one by one, before the lock is released.
        for (py::handle item : in.attr("ravel")()) ps.push_back(p_of(item));
    }
    std::vector<py::ssize_t> shape(in.shape(), in.shape() + in.ndim());
    const std::size_t n = ps.size();
    const Real80 nan = std::numeric_limits<Real80>::quiet_NaN();
    // Puts the extra dimensions after those of the input: for an input of shape (3, 5), with({2,
    // 2}) gives (3, 5, 2, 2). A scalar input has an empty shape, so its intervals have shape (2,
    // 2).
    auto with = [&](std::vector<py::ssize_t> more) {
        std::vector<py::ssize_t> s = shape;
        s.insert(s.end(), more.begin(), more.end());
        return s;
    };
    // The arrays are made first and written in place by the threads.
    py::array_t<long double> intervals_a(with({2, 2})), extent_a(with({2})), im_max_a(shape),
        im_extent_a(shape), imag_a(shape), window_a(with({4}));
    py::array_t<int8_t> parts_a(shape), count_a(shape);
    py::array_t<bool> wide_a(shape);
    py::array letters_a(py::dtype("S1"), shape), shapes_a(py::dtype("S9"), shape);  // fixed-width names
    // The pointers are taken while the interpreter lock is held, and the threads then write
    // through them without touching the array objects. The new arrays hold no defined values, so
    // work has to set each slot itself.
    Real80* intervals = intervals_a.mutable_data();
    Real80* extent = extent_a.mutable_data();
    Real80* im_max = im_max_a.mutable_data();
    Real80* im_extent = im_extent_a.mutable_data();
    Real80* imag = imag_a.mutable_data();
    Real80* window = window_a.mutable_data();
    int8_t* parts = parts_a.mutable_data();
    int8_t* count = count_a.mutable_data();
    bool* wide = wide_a.mutable_data();
    char* letters = static_cast<char*>(letters_a.mutable_data());
    char* shapes = static_cast<char*>(shapes_a.mutable_data());
    // Each thread takes a slice; the first fault by index is reported.
    struct Fault {
        // The largest size_t stands for no fault, as no element can have that index. A code of 0
        // means that the value was refused and error has the message; another code is that of a
        // RunError.
        std::size_t at = std::numeric_limits<std::size_t>::max();
        std::string error;
        int code = 0;
    };
    // Null means that ps was filled above and work must not convert again.
    const double* decimals = from_doubles ? doubles.data() : nullptr;
    // Handles the elements from `from` up to but not including `to`. Slices do not overlap, so no
    // locking is needed. It runs without the interpreter lock and must call nothing of Python,
    // guarded included; a C++ exception that left a pool thread would end the process, so RunError
    // is stored in fault.
    auto work = [&](std::size_t from, std::size_t to, Fault& fault) {
        for (std::size_t i = from; i < to; ++i) {
            if (decimals) ps[i] = real_of_double(decimals[i]);
            // The slice stops at its first fault, which leaves later slots unset. That does no
            // harm because the call then raises and the arrays are never returned.
            if (!field_takes(ps[i], fault.error)) {
                fault.at = i;
                return;
            }
            // Preset to NaN because an element may have fewer than two intervals, and extent is
            // filled for wide regions alone. Element 3 owns the reals 12 to 15 of intervals and 6
            // and 7 of extent.
            std::fill(intervals + i * 4, intervals + i * 4 + 4, nan);
            extent[i * 2] = extent[i * 2 + 1] = nan;
            std::fill(shapes + i * 9, shapes + i * 9 + 9, 0);
            try {
                // Floating-point status belongs to each thread, so it has to be cleared in the
                // thread that computes, and again for each element.
                fp_clear();
                const RegionState r = classify_region(ps[i]);
                int k = 0;
                for (const RealInterval& iv : r.stable_intervals()) {
                    // Interval k starts at i * 4 + k * 2: for element 3 the second interval goes
                    // to 14 and 15. There is room for two intervals, and a third would overwrite
                    // the next element.
                    intervals[i * 4 + static_cast<std::size_t>(k) * 2] = iv.re_min;
                    intervals[i * 4 + static_cast<std::size_t>(k) * 2 + 1] = iv.re_max;
                    ++k;
                }
                count[i] = static_cast<int8_t>(k);
                if (r.wide_region) extent[i * 2] = r.re_min(2), extent[i * 2 + 1] = r.re_max(2);
                im_max[i] = r.im_max;
                im_extent[i] = region_im_extent(ps[i]);
                imag[i] = r.imaginary_interval();
                const RegionWindow& w = r.plot_window;
                window[i * 4] = w.x_min, window[i * 4 + 1] = w.x_max, window[i * 4 + 2] = w.y_min,
                           window[i * 4 + 3] = w.y_max;
                parts[i] = static_cast<int8_t>(r.part_count);
                wide[i] = r.wide_region;
                letters[i] = case_letter(r.region_case);
                const char* name = shape_of(r);
                // Copied without a terminator, as NumPy's fixed-width bytes need none. "circle"
                // fills six of the nine bytes and the zeros written above pad the rest.
                std::copy(name, name + std::strlen(name), shapes + i * 9);
            } catch (const RunError& e) {
                fault.at = i, fault.code = e.code;
                return;
            }
        }
    };
    // One thread for each full 20000 elements, within the number of cores: 50000 elements give 2
    // and 19999 give 1. hardware_concurrency may return 0, and the inner max then keeps the upper
    // limit of clamp from falling below the lower one.
    const std::size_t threads =
        std::clamp<std::size_t>(n / 20000, 1, std::max(1u, std::thread::hardware_concurrency()));
    // Sized before any thread starts and never resized, so the references handed to the threads
    // stay valid.
    std::vector<Fault> faults(threads);
    {
        py::gil_scoped_release unlocked;
        std::vector<std::thread> pool;
        // Each slice ends where the next begins, with the remainder spread by the division: 70000
        // elements in 3 threads give 0 to 23333, 23333 to 46666 and 46666 to 70000. The calling
        // thread takes the first slice itself.
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back(work, n * t / threads, n * (t + 1) / threads, std::ref(faults[t]));
        work(0, n / threads, faults[0]);
        // All threads are joined inside the block, so none is still writing when the lock is taken
        // back and the arrays are used.
        for (std::thread& th : pool) th.join();
    }
    // Slices are in ascending order and each stops at its first fault, so the first entry with a
    // fault has the lowest index of all, however the threads were timed.
    for (const Fault& f : faults) {
        if (f.at == std::numeric_limits<std::size_t>::max()) continue;
        // The index is the flat one: for an input of shape (2, 3), element [1][0] is reported as
        // 3.
        const std::string where = tr("pod indeksem %s (P = %s)", {std::to_string(f.at), text_of(ps[f.at])});
        if (f.code) raise_run_time_error(f.code, where);
        throw py::value_error(f.error + " " + where);
    }
    py::dict d;
    d["p"] = longdouble_array(ps, shape);
    // The names were written as bytes because threads can do that without Python; the conversion
    // gives callers ordinary text to compare with.
    d["case"] = letters_a.attr("astype")("U1");
    d["shape"] = shapes_a.attr("astype")("U9");
    d["parts"] = parts_a;
    d["wide"] = wide_a;
    d["interval_count"] = count_a;
    d["intervals"] = intervals_a;
    d["extent"] = extent_a;
    d["im_max"] = im_max_a;
    d["im_extent"] = im_extent_a;
    d["imaginary_interval"] = imag_a;
    d["window"] = window_a;
    return d;
}

// The language of the module's messages at import: OBRAVIK_LANG when it
// names a language there is, else the locale as the program reads it, except
// that only a locale that asks for Polish gives Polish.  A library's messages
// are read in tracebacks beside Python's own English ones, and notebooks run
// under servers and containers whose locale is C or POSIX because nobody set
// one: there the program's own rule (C gives Polish) would surprise.
std::string library_language() {
    auto env = [](const char* name) { return std::getenv(name); };
    // A name that is not a known language is ignored without an error, so a wrong setting does not
    // stop the import.
    const char* own = env("OBRAVIK_LANG");
    if (own && language_known(own)) return own;
    const std::string chosen = choose_language("", env);
    // Any answer but Polish is accepted as it is. Polish may also be the result for a locale that
    // never asked for it, so the variables are looked at again below.
    if (chosen != "pl") return chosen;
    std::string asked;
    // The first variable that is set and not empty decides; an empty one counts as unset, so an
    // empty LC_ALL lets LANG speak.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = env(name); v && *v) {
            asked = v;
            break;
        }
    // LANGUAGE takes the place of the locale except where that is C or POSIX. With LANG=C.UTF-8
    // and LANGUAGE=pl the answer stays English; with LANG=en_US.UTF-8 and LANGUAGE=pl it is
    // Polish.
    if (const char* list = env("LANGUAGE");
        list && *list && asked.substr(0, 1) != "C" && asked.substr(0, 5) != "POSIX")
        asked = list;
    // Comparing the start accepts "pl_PL.UTF-8" and a list such as "pl:en". With nothing set at
    // all, asked is empty and the answer is English.
    return asked.starts_with("pl") ? "pl" : "en";
}

}  // namespace

PYBIND11_MODULE(_obravik, m) {
    // Done first, so that messages made through tr have their language from the first call on.
    set_language(library_language());
    m.def(
        "set_language",
        [](const std::string& language) {
            // The list of names is built just for the message, after the language has been
            // refused.
            if (set_language(language)) return;
            std::string names;
            for (const std::string& n : language_names()) names += (names.empty() ? "" : ", ") + n;
            throw py::value_error(tr("nie ma jezyka \"%s\"; sa: %s", {language, names}));
        },
        py::arg("language"),
        "The language of the module's messages from now on: \"en\" or \"pl\" (the\n"
        "program's own).  At import it is OBRAVIK_LANG, else the locale's language\n"
        "(LANGUAGE, LC_ALL, LC_MESSAGES, LANG) when it has a catalogue; the C and\n"
        "POSIX locales, and languages without one, give English.");
    m.def(
        "language", [] { return current_language(); },
        "The language of the module's messages: \"en\" or \"pl\".");
    m.def(
        "languages", [] { return language_names(); }, "The languages there are, sorted: [\"en\", \"pl\"].");
    m.doc() = "The native part of obravik (see help(obravik)).";
    // The graphics driver files lie beside the module: the package names its
    // directory as the program's (the result screen looks there).
    m.def("_set_program_path", [](const std::string& path) { set_program_path(path); });

    // With ArithmeticError as the base, callers can catch these errors together with Python's own
    // ZeroDivisionError and OverflowError.
    py::object base = py::reinterpret_borrow<py::object>(PyExc_ArithmeticError);
    // The reference made here is kept in the global for the life of the process, because
    // raise_run_time_error uses the type at any later time. The object below borrows it and holds
    // a count of its own.
    run_time_error_type = PyErr_NewExceptionWithDoc(
        "obravik.RunTimeError",
        "A run-time error of the program's arithmetic (where the program shows its\n"
        "run-time error box): e.code is its number, 200 division by zero,\n"
        "201 range check, 205 floating-point overflow, 207 invalid operation.",
        base.ptr(), nullptr);
    py::object run_time_error = py::reinterpret_borrow<py::object>(run_time_error_type);
    // Replaces the inherited __init__ so that the class takes a code and a message, the argument
    // order raise_run_time_error uses. is_method makes Python pass the instance as self.
    run_time_error.attr("__init__") = py::cpp_function(
        [](py::object self, int code, const std::string& message) {
            // The base gets the message alone, so str(e) is the plain sentence and not a tuple
            // with the code in it.
            py::reinterpret_borrow<py::object>(PyExc_ArithmeticError).attr("__init__")(self, message);
            self.attr("code") = code;
        },
        py::is_method(run_time_error));
    m.attr("RunTimeError") = run_time_error;

    py::class_<Arc>(m, "Arc", "One arc of a region's boundary as the result screen traces it.")
        .def_readonly("kind", &Arc::kind,
                      "\"band\" (the stable real interval on the axis), \"upper\", \"lower\" (the arcs\n"
                      "over it) or \"bulge\" (one of the four bulges of a bulging region).")
        .def_readonly("part", &Arc::part, "The part of the region: 1, or 2 for the far part of two_parts.")
        .def_readonly("t", &Arc::t, "The curve parameter of each point (numpy.longdouble).")
        .def_readonly("z", &Arc::z, "The points z = x + iy (numpy.clongdouble).")
        .def("__repr__", [](const Arc& a) {
            return "<Arc " + a.kind + " of part " + std::to_string(a.part) + ", " +
                   std::to_string(a.z.size()) + " points>";
        });

    // No constructor is bound, so Python obtains a Region from region() alone and its state always
    // comes from classify_region.
    py::class_<Region>(m, "Region",
                       "The region |1 + z + P z^2| <= 1 of one P: made by obravik.region(p).\n\n"
                       "Every real is a numpy.longdouble (the program's 80-bit real); float() gives\n"
                       "the nearest double.")
        .def_property_readonly(
            "p", [](const Region& r) { return longdouble(r.p); }, "P, as a numpy.longdouble.")
        .def_property_readonly(
            "shape", [](const Region& r) { return shape_of(r.state); },
            "\"connected\" (1/8 < P <= 1/2), \"bulging\" (P > 1/2: it reaches beyond\n"
            "x = 0 and x = -1/P), \"two_parts\" (P < 0 or 0 < P <= 1/8) or \"circle\" (P = 0).")
        .def_property_readonly(
            "case", [](const Region& r) { return std::string(1, case_letter(r.state.region_case)); },
            "The case letter of --ranges --json: A (P > 1/8), B (0 < P <= 1/8), C (P = 0),\n"
            "D (P < 0).")
        .def_property_readonly(
            "parts", [](const Region& r) { return r.state.part_count; },
            "The parts of the region the result screen draws: 1 or 2.")
        .def_property_readonly(
            "wide", [](const Region& r) { return r.state.wide_region; },
            "Whether the region reaches beyond x = 0 and x = -1/P (P > 1/2).")
        .def_property_readonly(
            "title", [](const Region& r) { return case_headline(r.state.case_title); },
            "The result screen's headline of the case, in Polish.")
        .def_property_readonly(
            "intervals", [](const Region& r) { return intervals_array(r.state); },
            "The stable real intervals as an (n, 2) array of [re_min, re_max].")
        .def_property_readonly(
            "extent",
            [](const Region& r) -> py::object {
                // The same condition decides in make_regions whether extent is filled; there its
                // absence is NaN, as an array cannot hold None.
                if (!r.state.wide_region) return py::none();
                return longdouble_array({r.state.re_min(2), r.state.re_max(2)}, {2});
            },
            "The horizontal extent [x_min, x_max] of a bulging region (else None).")
        .def_property_readonly(
            "im_max", [](const Region& r) { return longdouble(r.state.im_max); },
            "The largest ordinate as the ranges panel shows it.")
        .def_property_readonly(
            "im_extent",
            [](const Region& r) { return longdouble(guarded("", [&] { return region_im_extent(r.p); })); },
            "The largest |Im z| of the whole region.")
        .def_property_readonly(
            "imaginary_interval", [](const Region& r) { return longdouble(r.state.imaginary_interval()); },
            "Half the length of the stable segment of the imaginary axis: the region\n"
            "holds iy for |y| <= this (0 unless P > 1/2).")
        .def_property_readonly(
            "window",
            [](const Region& r) {
                // The order x_min, x_max, y_min, y_max matches the window array of make_regions,
                // so change both together.
                const RegionWindow& w = r.state.plot_window;
                return longdouble_array({w.x_min, w.x_max, w.y_min, w.y_max}, {4});
            },
            "The result screen's plot window [x_min, x_max, y_min, y_max].")
        .def_property_readonly(
            "panel", [](const Region& r) { return result_panel(r.state).text(); },
            "The headlines and the ranges panel as the result screen writes them\n"
            "(the text of obravik --ranges P).")
        .def("boundary", &Region::boundary, py::arg("n") = py::none(),
             "The exact boundary, arc by arc, as a list of Arc (kind, part, t, z).\n\n"
             "Without n each arc has the 101 points the result screen traces (the\n"
             "points of obravik --boundary P); with n, n points per arc, evenly in the\n"
             "curve parameter.")
        .def("__repr__",
             [](const Region& r) { return "<Region P = " + text_of(r.p) + ": " + shape_of(r.state) + ">"; });

    py::class_<Steps>(m, "Steps", "The stable step sizes of a set of eigenvalues: made by obravik.steps.")
        .def_property_readonly(
            "p", [](const Steps& s) { return longdouble(s.p); }, "P.")
        .def_property_readonly(
            "eigenvalues",
            [](const Steps& s) {
                // Built anew on each access, so writing to the returned array does not alter the
                // Steps object.
                py::array_t<std::complex<long double>> a(static_cast<py::ssize_t>(s.lambdas.size()));
                for (std::size_t i = 0; i < s.lambdas.size(); ++i)
                    a.mutable_data()[i] = {s.lambdas[i].re, s.lambdas[i].im};
                return a;
            },
            "The eigenvalues (numpy.clongdouble), those of the matrix after the given ones.")
        .def_property_readonly(
            "intervals",
            [](const Steps& s) {
                // A list and not one array, because the number of intervals may differ between
                // eigenvalues. Entry i belongs to eigenvalue i.
                py::list l;
                for (const auto& e : s.steps.each) l.append(steps_array(e));
                return l;
            },
            "For each eigenvalue the stable h as an (n, 2) array of [lo, hi]; lo = 0\n"
            "stands for 0 < h <= hi, hi = inf for every larger h (lambda = 0).")
        .def_property_readonly(
            "all", [](const Steps& s) { return steps_array(s.steps.all); },
            "The h stable for every eigenvalue, as an (n, 2) array.")
        .def_property_readonly(
            "largest_h", [](const Steps& s) { return longdouble(largest_stable_step(s.steps.all)); },
            "The largest h such that every step 0 < h' <= h is stable: 0 when small\n"
            "steps are not, inf when every h is.")
        .def("__repr__", [](const Steps& s) {
            return "<Steps P = " + text_of(s.p) + ", " + std::to_string(s.lambdas.size()) +
                   " eigenvalues, largest h = " + text_of(largest_stable_step(s.steps.all)) + ">";
        });

    m.def("region", &make_region, py::arg("p"),
          "The region of P, a Region.\n\n"
          "P is a str read as the program reads its field (\"0.1\", \"1e-3\"), a\n"
          "numpy.longdouble taken as it is, a float taken as its decimal (0.1 is the\n"
          "program's 0.1, not the double next to it) or an int.  A P the program\n"
          "refuses is a ValueError with its message; a run-time error of the\n"
          "arithmetic is obravik.RunTimeError.");
    m.def("regions", &make_regions, py::arg("ps"),
          "The figures of many P in one call, as a dict of NumPy arrays of the\n"
          "shape of ps: p, case, shape, parts, wide, interval_count, intervals\n"
          "(shape + (2, 2), NaN where there is no second interval), extent (shape +\n"
          "(2,), NaN unless bulging), im_max, im_extent, imaginary_interval and\n"
          "window (shape + (4,)).  A float64 array's values are read as their\n"
          "decimals, as region(p) reads a float; a longdouble array as it is.");
    // kw_only makes matrix a named argument, so a matrix passed by position is read as
    // eigenvalues, entry by entry.
    m.def("steps", &make_steps, py::arg("p"), py::arg("eigenvalues") = py::none(), py::kw_only(),
          py::arg("matrix") = py::none(),
          "The stable step sizes h of y' = Ay for P: a Steps.\n\n"
          "eigenvalues: complex numbers (an array, a list of numbers or of texts\n"
          "such as \"-1+3i\"); matrix: a square matrix (an array, or text with one\n"
          "row a line) whose eigenvalues are used too.  The intervals are those of\n"
          "obravik --steps P LAMBDA... --json, to the last digit.");
    // The default h = 1 reaches make_figure as a Python int and takes the int branch of
    // eigenvalue_of, so marks are placed at lambda itself.
    m.def("figure", &make_figure, py::arg("ps"), py::arg("format") = "svg", py::arg("dpi") = 96,
          py::arg("marks") = py::none(), py::arg("h") = 1, py::arg("xlim") = py::none(),
          py::arg("ylim") = py::none(), py::arg("reference") = py::none(),
          "The picture of obravik --figure as bytes: the regions of one P or a list\n"
          "of P filled and outlined from the exact curve, with legend, intervals\n"
          "and ticks.\n\n"
          "format: \"svg\", \"pdf\" or \"png\" (at dpi dots per inch); marks: eigenvalues\n"
          "lambda drawn as z = h lambda, green inside the first P's region, red\n"
          "outside; xlim, ylim: (FROM, TO) of the window; reference: \"euler\",\n"
          "\"second-order\" or both (a list or \"euler,second-order\").");
    m.def("screen", &make_screen, py::arg("p"), py::arg("mono") = false,
          "The program's result screen of P as PNG bytes (640x350, 16 colours), the\n"
          "picture of obravik --plot P --png FILE [--mono].");
    m.def(
        "outlines",
        [](const py::handle& p_obj, int n) {
            const Real80 p = p_of(p_obj);
            // Checked before any curve is computed, so the number of points asked of
            // region_outlines stays within these limits.
            if (n < 8 || n > 1000000)
                throw py::value_error(tr("n to liczba punktow na obieg: od 8 do 1000000"));
            const auto curves =
                guarded(tr("dla P = %s", {text_of(p)}), [&] { return region_outlines(p, n); });
            py::list out;
            for (const auto& c : curves) {
                py::array_t<std::complex<double>> a(static_cast<py::ssize_t>(c.size()));
                // Plain doubles are used here, unlike in Region.boundary, so these points are for
                // drawing and not for the last digit.
                for (std::size_t i = 0; i < c.size(); ++i) a.mutable_data()[i] = {c[i].x, c[i].y};
                out.append(a);
            }
            return out;
        },
        py::arg("p"), py::arg("n") = 2048,
        "The closed curves |R(z)| = 1 of P as complex128 arrays (one when the\n"
        "region is connected, two when it has two parts), n points per turn: the\n"
        "curves --figure fills.  The region is their inside (even-odd).");
}

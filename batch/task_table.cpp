// The batch tasks.  A new task is a file of its own (its run function and
// the checks of its options) and one row here.
#include "batch/task_table.h"

#include "batch/command_line.h"
#include "batch/figure.h"
#include "batch/prange.h"
#include "batch/steps.h"
#include "batch/sweep.h"

// Holds the batch tasks as data, so the option, its companions, its checks, its run function and
// its help text stay together in one row. The first call builds the table in a function-local
// static, and later calls return the same vector, so references and pointers into it last until
// the program ends. find_batch_task scans it and hands out such a pointer. Row values are
// positional and must follow the field order of BatchTask: the two nullptrs of --boundary mean no
// module and no checks of its own. The lambdas capture nothing, because they must convert to plain
// function pointers.
const std::vector<BatchTask>& batch_tasks() {
    // clang-format off
    static const std::vector<BatchTask> rows = {
        {"--ranges", {"--json", "--csv", "--digits", "--jobs"}, false, nullptr, check_ranges_options, run_ranges_task,
         "  --ranges P [--json | --csv] [--digits N]\n"
         "                     naglowki i panel zakresow dla P, liczby jako JSON\n"
         "                     (tablica dla kilku P) lub tabela CSV; --digits N\n"
         "                     wypisuje N cyfr znaczacych zamiast wszystkich cyfr\n"
         "                       obravik --ranges 0.05:0.6:56 --csv\n"
         "      [--jobs N]     (--ranges, --boundary, --steps, --plot) wartosci liczone\n"
         "                     w N watkach (domyslnie: na kazdym procesorze dla 256\n"
         "                     wartosci lub 8 obrazow i wiecej); wynik jest ten sam\n"},
        {"--boundary", {"--digits", "--jobs"}, false, nullptr, nullptr, run_boundary_task,
         "  --boundary P       kazdy wykreslony punkt brzegu jako CSV (arc,kind,t,x,y)\n"
         "                       obravik --boundary 0.1 > boundary.csv\n"},
        {"--plot", {"--png", "--print-to", "--gif", "--delay", "--mono", "--scale", "--jobs"},
         false, [](const CommandLine& cl) { return cl.has("--gif"); }, check_plot_options, run_plot_task,
         "  --plot P --png PLIK [--mono] [--print-to PLIK] [--scale 4:3[xN]]\n"
         "                     ekran wynikow jako PNG (PLIK-001.png ... dla kilku P)\n"
         "                     i strumien bajtow, ktory wydrukowaloby \"D\"; --scale 4:3\n"
         "                     tak, jak pokazuje go monitor 4:3 (640x480, 4:3x2 1280x960)\n"
         "                       obravik --plot 0.3 --png wynik.png\n"
         "  --plot ZAKRES --gif PLIK [--delay MS] [--mono] [--scale 4:3[xN]]\n"
         "                     ekrany wynikow jako animowany GIF (200 ms na klatke;\n"
         "                     0 albo 20 ms i wiecej)\n"
         "                       obravik --plot 0.05:0.6:56 --gif przebieg.gif --delay 150\n"},
        {"--figure", {"--svg", "--pdf", "--png", "--dpi", "--mark", "--h", "--xlim", "--ylim", "--reference"},
         false, [](const CommandLine&) { return true; }, check_figure_options, run_figure_task,
         "  --figure P[,P...] [--svg PLIK] [--pdf PLIK] [--png PLIK [--dpi N]]\n"
         "                     obszary wykreslone z dokladnej krzywej, na slajdy i do prac\n"
         "                       obravik --figure 0.125,0.25,0.5,1 --svg obszary.svg\n"
         "      [--mark LAMBDA... --h H]  znaczniki z = h lambda: zielone wewnatrz\n"
         "                     pierwszego obszaru, czerwone na zewnatrz (dokladny test)\n"
         "      [--xlim A:B] [--ylim C:D]  okno (domyslnie: cale obszary)\n"
         "      [--reference euler,second-order]  krzywe metody Eulera (P = 0)\n"
         "                     i metod drugiego rzedu (P = 1/2), przerywane\n"
         "                       obravik --figure 0.5 --mark -1 -10 -3+4i --h 0.2 --png m.png\n"},
        {"--steps", {"--json", "--eigenvalues", "--matrix", "--digits", "--jobs"}, true, nullptr, check_steps_options,
         run_steps_task,
         "  --steps P LAMBDA... [--eigenvalues PLIK] [--matrix PLIK] [--json] [--digits N]\n"
         "                     stabilne kroki h dla wartosci wlasnych zapisanych jako -2,\n"
         "                     -1+3i, 4i (PLIK: jedna w wierszu lub dwie kolumny re im;\n"
         "                     komentarze #) albo dla wartosci wlasnych macierzy\n"
         "                     kwadratowej (jeden wiersz w linii, elementy rzeczywiste\n"
         "                     lub zespolone oddzielone odstepami)\n"
         "                       obravik --steps 0.5 -1+3i -1-3i -100\n"},
    };
    // clang-format on
    return rows;
}

// Compares the whole option, dashes included and case-sensitive, so "--ranges" finds the first row
// while "ranges" or "--range" finds none. The result points into the static table: the caller must
// not delete it, and it stays valid after the call.
const BatchTask* find_batch_task(std::string_view option) {
    // The loop variable has to be a reference: the address of a per-iteration copy would dangle
    // once the function returns. Rows are tried in table order, so if two had the same option the
    // earlier one would win.
    for (const BatchTask& t : batch_tasks())
        if (t.option == option) return &t;
    // An empty option ends here too, since no row has an empty name. Callers must test for nullptr
    // before using the row.
    return nullptr;
}

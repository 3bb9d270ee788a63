/*
 * Turns a module name into an open handle, and a handle into the address of an entry point,
 * through a loader that is registered from outside. Registration has to come first: without a
 * loader both steps fail with a message. The first successful open of a name is kept for the life
 * of the process, while a failure is not, so a later call searches the directories again.
 */
#include "services/modules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/dos.h"
#include "platform/messages.h"

// The installed module directories, separated by ':' (the install prefix's
// and the Debian package's, when they differ), and the package that carries
// the modules.
#ifndef OBRAVIK_MODULE_DIRS
#define OBRAVIK_MODULE_DIRS ""
#endif
#ifndef OBRAVIK_PACKAGE
#define OBRAVIK_PACKAGE "obravik"
#endif

namespace {

// Borrowed, not copied: the loader must outlive every later call.
const ModuleLoader* module_loader = nullptr;

std::vector<std::filesystem::path> installed_module_dirs() {
    std::vector<std::filesystem::path> dirs;
    std::string list = OBRAVIK_MODULE_DIRS;
    std::size_t start = 0;
    // The bound includes size(), where find and substr are still valid: "/a:" gives "/a", then an
    // empty piece at 3 that is dropped.
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        std::string d = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!d.empty()) dirs.emplace_back(d);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return dirs;
}

// dlopen's reason names a library that is not installed.
bool names_a_missing_library(const std::string& why) {
    // Matches the loader's wording; any other text leads to the advice to reinstall.
    return why.find("cannot open shared object file") != std::string::npos;
}

}  // namespace

void set_module_loader(const ModuleLoader* loader) {
    module_loader = loader;
}

void* open_module(const std::string& name, const std::string& package, std::string& error) {
    static std::map<std::string, void*> opened;
    if (auto it = opened.find(name); it != opened.end()) return it->second;
    const std::string file = "obravik-" + name + ".so";
    if (!module_loader) {
        error = tr("modulu %s nie moze wczytac ten program (%s jest skonsolidowany bez modulow wczytywanych)",
                   {file, program_path()});
        return nullptr;
    }
    std::vector<std::filesystem::path> dirs;
    std::string self = program_path();
    if (!self.empty()) dirs.push_back(std::filesystem::path(self).parent_path());
    // Paths are compared as written, so "/a" and "/a/" both stay.
    for (auto& d : installed_module_dirs())
        if (std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(d);
    for (const auto& dir : dirs) {
        const std::filesystem::path p = dir / file;
        std::error_code ec;
        // With ec a directory that cannot be examined is passed over instead of throwing.
        if (!std::filesystem::is_regular_file(p, ec)) continue;
        std::string why;
        if (void* h = module_loader->open(p.c_str(), why)) {
            opened[name] = h;
            return h;
        }
        if (why.empty()) why = tr("nie daje sie wczytac");
        if (names_a_missing_library(why))
            error = tr(
                "modul %s wymaga biblioteki, ktora nie jest zainstalowana (%s); zainstaluj pakiet Debiana %s",
                {p.string(), why, package});
        else
            error = tr("modulu %s nie mozna wczytac (%s); zainstaluj ponownie pakiet Debiana %s",
                       {p.string(), why, OBRAVIK_PACKAGE});
        // The first file found decides: if it does not load, later directories are not tried.
        return nullptr;
    }
    std::string looked;
    // Three directories read "A, B i C", two "A i B".
    for (std::size_t i = 0; i < dirs.size(); ++i)
        looked = i == 0                 ? dirs[i].string()
                 : i + 1 == dirs.size() ? tr("%s i %s", {looked, dirs[i].string()})
                                        : tr("%s, %s", {looked, dirs[i].string()});
    error =
        tr("modul %s nie jest zainstalowany (szukano w: %s); zainstaluj pakiet Debiana %s, ktory go zawiera",
           {file, looked.empty() ? tr("zaden katalog") : looked, OBRAVIK_PACKAGE});
    return nullptr;
}

void* module_symbol(void* module, const char* symbol, std::string& error) {
    // A null module gives the same message as an absent symbol and replaces open_module's error,
    // so test the handle first.
    void* f = module && module_loader ? module_loader->symbol(module, symbol) : nullptr;
    if (!f)
        error =
            tr("modulowi brakuje punktu wejscia %s (pochodzi z innej wersji programu); zainstaluj ponownie "
               "pakiet Debiana %s",
               {symbol, OBRAVIK_PACKAGE});
    return f;
}

/*
 * Finds a shared library of the program by its short name, loads it and looks up symbols in it.
 * The handle from open_module is what module_symbol takes; both give null on failure and write the
 * reason to error, which they leave alone on success.
 */
#include "platform/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/dos.h"

#ifndef OBRAVIK_MODULE_DIR
#define OBRAVIK_MODULE_DIR ""
#endif

void* open_module(const std::string& name, const std::string& package, std::string& error) {
    // Only successful loads are kept, so a module that failed is searched for again at the next
    // call.
    static std::map<std::string, void*> opened;
    if (auto it = opened.find(name); it != opened.end()) return it->second;
    const std::string file = "obravik-" + name + ".so";
    std::vector<std::filesystem::path> places;
    std::string self = program_path();
    if (!self.empty()) places.push_back(std::filesystem::path(self).parent_path() / file);
    if (*OBRAVIK_MODULE_DIR) places.push_back(std::filesystem::path(OBRAVIK_MODULE_DIR) / file);
    std::string failure;
    for (const auto& p : places) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p, ec)) continue;
        if (void* h = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            opened[name] = h;
            return h;
        }
        const char* why = dlerror();
        failure = why ? why : "cannot load";
        // A file that exists but does not load ends the search, so the message gives the loader's
        // reason and not "not installed".
        break;
    }
    if (failure.empty())
        error = "the module " + file + " is not installed (looked beside the program" +
                std::string(*OBRAVIK_MODULE_DIR ? " and in " OBRAVIK_MODULE_DIR : "") + ")";
    else
        error = "the module " + file + " cannot load (" + failure + "); install the Debian package " + package;
    return nullptr;
}

void* module_symbol(void* module, const char* symbol, std::string& error) {
    dlerror();
    // A null module takes the same error path as a missing symbol.
    void* f = module ? dlsym(module, symbol) : nullptr;
    if (!f) error = std::string("a module lacks its entry point ") + symbol;
    return f;
}

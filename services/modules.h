// Loadable modules: the parts with heavy libraries (the window, terminal
// pictures, figures, animations) are opened only when they are needed, so
// that the batch tasks start as fast as a plain program.
#pragma once

#include <string>

// How modules are opened: the executable that can load them (it exports the
// platform they link against) registers the system's loader at start-up.
// Without one, every module is reported as not available in this executable.
struct ModuleLoader {
    // The module at path, or nullptr with the system's reason in why.
    void* (*open)(const char* path, std::string& why);
    // The address of symbol in an open module, or nullptr.
    void* (*symbol)(void* module, const char* symbol);
};
void set_module_loader(const ModuleLoader* loader);

// Opens the module NAME (the file obravik-NAME.so) from the directory of
// the running program, then from the installed module directories.  nullptr
// with a one-line message in error when it is missing (the message names the
// Debian package that carries the modules) or cannot load (a library it needs
// is not installed: the message names the Debian package given as package).
// A module stays open until the process ends.
void* open_module(const std::string& name, const std::string& package, std::string& error);

// The address of symbol in an open module; nullptr with a message in error.
void* module_symbol(void* module, const char* symbol, std::string& error);

// Typed form: F is the pointer type of the module's entry point.
template <typename F>
F module_function(void* module, const char* symbol, std::string& error) {
    return reinterpret_cast<F>(module_symbol(module, symbol, error));
}

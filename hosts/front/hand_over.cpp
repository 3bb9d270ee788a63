// The batch front end: this executable is linked statically and holds the
// batch tasks and the headless host; a run that needs the window, the
// terminal or a loadable module goes to the full executable beside it.
#include <unistd.h>

#include <cerrno>

#include "hosts/front/open_hosts.h"
#include "platform/dos.h"
#include "platform/messages.h"

#ifndef OBRAVIK_FULL_PROGRAM
#define OBRAVIK_FULL_PROGRAM "obravik-full"
#endif

bool hands_over(const CommandLine& cl, char** argv, std::string& error) {
    // A host named on the command line is judged by the full executable,
    // which has the table of hosts.
    const bool named_host = !cl.host.empty() && cl.host != "headless";
    const bool here = !named_host && (cl.batch() ? !task_uses_module(cl) : runs_headless(cl));
    if (here) return false;
    std::string dir, name, ext;
    fsplit(program_path(), dir, name, ext);
    const std::string full = join_path(dir, OBRAVIK_FULL_PROGRAM);
    ::execv(full.c_str(), argv);
    const int err = errno;
    error =
        tr("okno, terminal, --gif i --figure obsluguje %s, ktorego nie mozna uruchomic (%s); zbuduj go "
           "lub zainstaluj obok %s",
           {full, system_error_text(err), program_path()});
    return true;
}

// The headless host is this executable's; every other name was handed over.
bool known_host(const std::string& host_name, std::string& error) {
    if (host_name == "headless") return true;
    error = tr("hosty ocenia %s", {OBRAVIK_FULL_PROGRAM});
    return false;
}

std::unique_ptr<Host> open_real_host(const std::string&, uint8_t&, std::string& error) {
    error =
        tr("hosty rzeczywiste sa w %s", {OBRAVIK_FULL_PROGRAM});  // never reached: such runs are handed over
    return nullptr;
}

// Stand-ins for the system calls the browser has not: no programs to start
// (a printer command cannot start there) and the page's memory as the free
// memory, which the page's heap may grow to.
#ifdef __EMSCRIPTEN__

#include <errno.h>
#include <spawn.h>
#include <sys/sysinfo.h>

#include <cstring>

extern "C" {

int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                 char* const[], char* const[]) {
    return ENOSYS;
}

int sysinfo(struct sysinfo* info) {
    std::memset(info, 0, sizeof *info);
    info->totalram = 1024ul << 20;
    info->freeram = 512ul << 20;
    info->mem_unit = 1;
    return 0;
}

}  // extern "C"

#endif

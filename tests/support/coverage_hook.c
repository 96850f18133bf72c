/* Linked into every executable of the coverage build only (cmake/V7Coverage.cmake): the
 * profile runtime writes a process's counters at exit(), and this writes them too where a
 * program of the suite ends without it, at _exit() (which the build's link sends here through
 * --wrap=_exit) and on SIGTERM, with which the tests, their guards and the programs' own
 * stoppers end a process. A process still ends as it would have: with the status it gave, or
 * killed by SIGTERM; a SIGTERM that it inherited as ignored stays ignored. */
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

int __llvm_profile_write_file(void);
int __llvm_profile_register_write_file_atexit(void);
void __real__exit(int status) __attribute__((noreturn));
void __wrap__exit(int status) __attribute__((noreturn));

/* Set once the process writes its counters on its way out. A SIGTERM then leaves the writing
 * to it: a second writer would wait for ever for the lock on the file the first one holds. */
static volatile sig_atomic_t g_ending;

void __wrap__exit(int status) {
    g_ending = 1;
    __llvm_profile_write_file();
    __real__exit(status);
}

static void WriteAndEnd(int signal) {
    if (g_ending) return;
    g_ending = 1;
    __llvm_profile_write_file();
    struct sigaction byDefault = {0};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, NULL);
    /* Blocked while the handler runs: delivered, by default, as the handler returns. */
    raise(signal);
}

static void Ending(void) { g_ending = 1; }

__attribute__((constructor)) static void InstallHooks(void) {
    /* The runtime's own writer at exit is registered first (it registers once), so that
     * Ending, registered after it, runs before it. */
    __llvm_profile_register_write_file_atexit();
    atexit(Ending);
    struct sigaction now;
    if (sigaction(SIGTERM, NULL, &now) != 0 || now.sa_handler != SIG_DFL) return;
    struct sigaction hook = {0};
    hook.sa_handler = WriteAndEnd;
    sigemptyset(&hook.sa_mask);
    hook.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &hook, NULL);
}

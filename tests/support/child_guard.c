/* child_guard PARENT_PID PROGRAM [ARGUMENT...]
 *
 * Becomes PROGRAM (a full path) after asking the kernel for SIGTERM when its parent ends, so
 * that a process a test starts never outlives the test program, however that ends. The
 * parent's pid is checked after the request: a parent that ended in between is not noticed by
 * the kernel, and the child then ends at once. tests/support/child_launcher starts every child
 * through it. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: child_guard PARENT_PID PROGRAM [ARGUMENT...]\n");
        return 127;
    }
    const pid_t parent = (pid_t)strtol(argv[1], NULL, 10);
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        perror("child_guard: prctl");
        return 127;
    }
    if (getppid() != parent) {
        /* Said, so that the owner's error can tell this end from the program's own. */
        fprintf(stderr, "child_guard: the parent %ld ended before %s started\n", (long)parent,
                argv[2]);
        return 127;
    }
    execv(argv[2], argv + 2);
    fprintf(stderr, "child_guard: cannot start %s\n", argv[2]);
    perror("child_guard");
    return 127;
}

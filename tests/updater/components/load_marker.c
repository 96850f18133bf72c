/* A library that says it was loaded: its constructor, which runs as the
   loader maps it, before any export is looked up, writes "loaded" into the
   file that V7_TEST_LOAD_MARKER names. It registers like a component. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void MarkLoaded(void) {
    const char* path = getenv("V7_TEST_LOAD_MARKER");
    if (path == NULL) return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const ssize_t written = write(fd, "loaded\n", 7);
    (void)written;
    close(fd);
}

int DllRegisterServer(void) { return 0; }

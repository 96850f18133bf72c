// One cut by the MP4 editor as a program of its own, so that the benchmark times it
// from its start to its exit as it times ffmpeg: the source's index and parameters
// read (as the trimming dialog reads them), the editor's job over pictures FIRST to
// LAST (counted from 1) and its finished status.
//
// Usage: mp4_editor_cut SOURCE TARGET FIRST LAST   (exit 0 when the job finished)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor_support.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mp4_editor_cut SOURCE TARGET FIRST LAST\n");
        return 2;
    }
    const long first = std::strtol(argv[3], nullptr, 10);
    const long last = std::strtol(argv[4], nullptr, 10);
    if (first < 1 || last < first) {
        std::fprintf(stderr, "mp4_editor_cut: FIRST and LAST are pictures from 1, FIRST <= LAST\n");
        return 2;
    }
    v7test::StatusLog log;
    const int status =
        v7test::EditToEnd(argv[1], argv[2], {{uint32_t(first), uint32_t(last)}}, log);
    if (status != kEditorFinished) {
        std::fprintf(stderr, "mp4_editor_cut: the job ended with %d %s\n", status,
                     log.failureReason.c_str());
        return 1;
    }
    return 0;
}

// The editor in a process of its own, for the tests that fill its file system or kill it:
// editor_child SOURCE TARGET REPEATS runs one job of REPEATS copies of the whole source
// (the first starting one picture after a sync sample), printing "started", its
// progress, "status N" with the final status, and for a failure "failure KIND REASON".
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor_support.h"
#include "recorder/vel_mp4_editor.h"

namespace {

class PrintingLog : public v7test::StatusLog {
public:
    void OnStatus(const VelMP4EditorStatus& status) override {
        v7test::StatusLog::OnStatus(status);
        if (status.nKind == kEditorProgress && status.nSize == sizeof(VelMP4EditorProgress))
            std::printf("progress %.3f\n",
                        double(static_cast<const VelMP4EditorProgress*>(status.pData)->fDone));
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: editor_child SOURCE TARGET REPEATS\n");
        return 2;
    }
    MP4EditorParams params;
    if (!v7test::ParamsFromSource(argv[1], argv[2], true, true, &params)) return 2;
    v7::media::Mp4FileReader reader;
    if (!reader.Open(argv[1])) return 2;
    uint32_t pictures = 0;
    for (int t = 0; t < reader.TrackCount(); ++t)
        if (reader.Track(t)->kind == v7::media::Mp4TrackKind::kVideo)
            pictures = reader.Track(t)->nSampleCount;
    reader.Close();
    const int repeats = std::max(1, std::atoi(argv[3]));
    std::vector<VelMP4EditorDataParam> segments(static_cast<size_t>(repeats));
    std::vector<VelMP4EditorDataParam*> pointers;
    for (auto& segment : segments) {
        segment.nFirst = &segment == &segments[0] ? 2 : 1;
        segment.nLast = pictures;
        pointers.push_back(&segment);
    }
    PrintingLog log;
    CVelMP4EditorImpl editor;
    editor.SetStatusEvent(&log);
    if (!editor.SetParams(&params) || !editor.Start(pointers)) {
        std::printf("not started\nend\n");
        return 1;
    }
    std::printf("started\n");
    std::fflush(stdout);
    const int status = log.WaitEnd(600000);
    std::printf("status %d\n", status);
    if (status == kEditorFailed)
        std::printf("failure %d %s\n", log.failure, log.failureReason.c_str());
    std::printf("end\n");
    std::fflush(stdout);
    return status == kEditorFinished ? 0 : 1;
}

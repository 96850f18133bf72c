// The poll file: any bytes read or are refused; a poll read, written and read
// again is the same poll.

#include <wx/log.h>

#include "fuzz_support.h"
#include "poll_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxLogNull quiet;  // the XML library's reports of broken input
    PollQuestions poll;
    if (!ParsePollFile(v7fuzz::Text(data, size), poll)) return 0;
    const std::string written = FormatPollFile(poll);
    PollQuestions again;
    V7_FUZZ_CHECK(ParsePollFile(written, again));
    V7_FUZZ_CHECK(again == poll);
    V7_FUZZ_CHECK(FormatPollFile(again) == written);
    return 0;
}

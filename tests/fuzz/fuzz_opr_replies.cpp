// The stream-server replies: any bytes read by the three reply parsers and the
// check_gateway reader without a crash, with values the callers can trust (a
// stream list without duplicates and within its cap, states 1 or 2).

#include <wx/init.h>

#include <cstdlib>
#include <string>

#include "fuzz_wx_support.h"
#include "opr/opr_result_parser.h"
#include "popups/log_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parsers log the main stream they read: into a folder of the run's own.
    static const bool prepared = [] {
        wxSetAssertHandler(&v7fuzz::AbortOnAssertion);
        ::setenv("HOME", v7fuzz::TempFolder().c_str(), 1);
        if (!wxInitialize()) v7fuzz::Fail("the toolkit's base does not start");
        return true;
    }();
    (void)prepared;
    const std::string bytes(v7fuzz::Text(data, size));
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());

    meetingdesk::opr_conf_resultBuffer conf;
    meetingdesk::COPRConfResultPaser confParser;
    confParser.Parse(text, &conf);
    V7_FUZZ_CHECK(confParser.GetState() == 1 || confParser.GetState() == 2);
    V7_FUZZ_CHECK(conf.GetASs().size() <= meetingdesk::kMaxStreamRecords);
    for (size_t i = 0; i < conf.GetASs().size(); ++i) {
        for (size_t j = i + 1; j < conf.GetASs().size(); ++j)
            V7_FUZZ_CHECK(!(conf.GetASs()[i] == conf.GetASs()[j]));
    }

    meetingdesk::choose_main_as_resultBuffer choose;
    meetingdesk::CChooseMainASResultPaser chooseParser;
    chooseParser.Parse(text, &choose);
    V7_FUZZ_CHECK(chooseParser.GetState() == 1 || chooseParser.GetState() == 2);

    meetingdesk::opr_conf_image_resultBuffer image;
    meetingdesk::COPRConfImageResultPaser imageParser;
    imageParser.Parse(text, &image);
    V7_FUZZ_CHECK(imageParser.GetState() == 1 || imageParser.GetState() == 2);
    // A buffer of another class is refused whatever the reply.
    meetingdesk::COPRConfImageResultPaser wrongParser;
    wrongParser.Parse(text, &conf);
    V7_FUZZ_CHECK(wrongParser.GetState() == 2 &&
                  wrongParser.GetErrorText() == "XML doc parse error");

    meetingdesk::CCheckGatewayResult check;
    if (!check.ParseText(bytes)) V7_FUZZ_CHECK(check.GetRetCode() == 0 && check.GetStatus() == 0);
    HxLogFlush();
    return 0;
}

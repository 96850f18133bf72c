// The attendance report and the invitation mail's reply: any bytes read
// without a crash; report rows unique by name, within their cap, with no
// negative time; a report that is no XML leaves the rows as they were; the
// rows' texts and a workbook stream can be made from whatever was read.

#include <wx/init.h>

#include <cstdlib>
#include <set>
#include <string>

#include "frame/dialogs/mail_view.h"
#include "frame/dialogs/sign_in_table.h"
#include "frame/dialogs/xls_writer.h"
#include "fuzz_wx_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = [] {
        wxSetAssertHandler(&v7fuzz::AbortOnAssertion);
        ::setenv("HOME", v7fuzz::TempFolder().c_str(), 1);
        if (!wxInitialize()) v7fuzz::Fail("the toolkit's base does not start");
        return true;
    }();
    (void)prepared;
    const std::string bytes(v7fuzz::Text(data, size));

    SignInRows rows;
    std::string error;
    (void)rows.Parse("<r><detail><i name=\"seed\" num=\"1\"/></detail></r>", error);
    const bool read = rows.Parse(bytes, error);
    if (!read) V7_FUZZ_CHECK(rows.Rows().size() == 1);
    V7_FUZZ_CHECK(rows.Rows().size() <= SignInRows::kMaxRows);
    std::set<wxString> names;
    for (const auto& row : rows.Rows()) {
        V7_FUZZ_CHECK(names.insert(row->Name).second);
        V7_FUZZ_CHECK(row->TimeInMeeting >= 0);
        V7_FUZZ_CHECK(row->Count >= 0);
        V7_FUZZ_CHECK(SignInRows::Format(*row).size() == 4);
    }
    rows.ClickColumn(static_cast<int>(size % 5));
    XlsWorkbook workbook(3);
    for (const auto& row : rows.Rows())
        (void)workbook.SetText(0, row->Index, 0, XlsText(std::string(row->Name.utf8_str())));
    V7_FUZZ_CHECK(workbook.BuildStream().size() >= 4);

    long code = 0;
    (void)ParseMailReply(bytes, &code);
    return 0;
}

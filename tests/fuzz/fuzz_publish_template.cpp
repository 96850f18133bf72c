// The publish template's readers of outside files: any bytes decode to UTF-8
// as a fragment source, update as a description or are left alone, and give a
// background image's header or none. An updated description updates again to
// the same document; only the whitespace beside text inside mixed content may
// differ, as the toolkit indents after such text.

#include <wx/log.h>

#include "banner_image.h"
#include "fuzz_support.h"
#include "platform/core/text_encoding.h"
#include "publish_template.h"

namespace {

std::string WithoutWhitespace(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') result += c;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxLogNull quiet;  // the XML library's reports of broken input
    const std::string_view bytes = v7fuzz::Text(data, size);

    const std::string text = DecodeFragmentText(bytes);
    V7_FUZZ_CHECK(v7::platform::IsValidUtf8(text));
    if (v7::platform::IsValidUtf8(bytes) && bytes.substr(0, 3) != "\xEF\xBB\xBF" &&
        bytes.substr(0, 2) != "\xFF\xFE" && bytes.substr(0, 2) != "\xFE\xFF") {
        V7_FUZZ_CHECK(text == bytes);
    }

    if (const std::optional<std::string> updated = UpdatePublishDescription(bytes, "toptemp.jpg")) {
        const std::optional<std::string> again = UpdatePublishDescription(*updated, "toptemp.jpg");
        V7_FUZZ_CHECK(again.has_value());
        V7_FUZZ_CHECK(WithoutWhitespace(*again) == WithoutWhitespace(*updated));
    }

    if (const std::optional<BannerHeader> header = ReadBannerHeader(bytes)) {
        V7_FUZZ_CHECK(header->nWidth > 0 && header->nHeight > 0);
        if (IsBannerDecodable(bytes)) {
            V7_FUZZ_CHECK(header->nWidth <= kMaxBannerSide && header->nHeight <= kMaxBannerSide);
        }
    } else {
        V7_FUZZ_CHECK(!IsBannerDecodable(bytes));
    }
    return 0;
}

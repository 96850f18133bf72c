// The autostart entry's reading: any text gives an answer, and an entry that
// says Hidden=true in its own group is always read as switched off.

#include "fuzz_support.h"
#include "platform/desktop/autostart_registration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(v7fuzz::Text(data, size));
    (void)v7::platform::DesktopEntryIsHidden(text);
    V7_FUZZ_CHECK(v7::platform::DesktopEntryIsHidden("[Desktop Entry]\nHidden=true\n" + text));
    return 0;
}

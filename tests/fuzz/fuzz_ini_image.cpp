// The ini image: any bytes load without a toolkit assertion or a crash, and an
// image saved and loaded again saves to the same bytes.

#include <wx/debug.h>
#include <wx/string.h>

#include "config/ini_image.h"
#include "fuzz_wx_support.h"

// Loads the input, reads from it, changes two values, then saves, reloads and saves again. The two
// saves are compared with each other, so the input itself need not be in the form a save writes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the handler is set once, before the first image is parsed.
    static const bool installed = (wxSetAssertHandler(&v7fuzz::AbortOnAssertion), true);
    (void)installed;
    auto image = CIniImage::FromBytes(v7fuzz::Text(data, size));
    if (!image) return 0;
    for (const char* group : {"/Proxy", "/Servers", "/Server1", "/"}) {
        (void)image->ReadValue(group, "ProxyServer");
        (void)image->ReadNumber(group, "Count");
        (void)image->HasGroup(group);
    }
    (void)image->GroupNames();
    (void)image->WriteText("/Proxy", "ProxyServer", "fuzz");
    (void)image->WriteInt("/Servers", "Count", 1);
    const std::string saved = image->ToBytes();
    auto reloaded = CIniImage::FromBytes(saved);
    V7_FUZZ_CHECK(reloaded != nullptr);
    const std::string again = reloaded->ToBytes();
    if (again != saved) {
        size_t at = 0;
        while (at < saved.size() && at < again.size() && saved[at] == again[at]) ++at;
        std::fprintf(stderr, "saved %zu bytes, saved again %zu; they part at %zu:\n", saved.size(),
                     again.size(), at);
        for (const std::string* text : {&saved, &again}) {
            // Starts 40 bytes before the difference, or at 0 when it lies nearer the start, as the
            // unsigned subtraction would wrap there: a difference at 100 prints bytes 60 to 139,
            // one at 10 prints 0 to 49.
            for (size_t i = at > 40 ? at - 40 : 0; i < text->size() && i < at + 40; ++i) {
                std::fprintf(stderr, "%02x ", static_cast<unsigned char>((*text)[i]));
            }
            std::fprintf(stderr, "\n");
        }
    }
    V7_FUZZ_CHECK(again == saved);
    V7_FUZZ_CHECK(reloaded->ReadValue("/Proxy", "ProxyServer") ==
                  std::optional<std::string>("fuzz"));
    return 0;
}

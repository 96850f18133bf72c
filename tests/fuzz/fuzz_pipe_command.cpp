// The command socket's messages as the frame reads them: any text gives a
// trimmed text, its fields and a command number that is 0 or the leading
// decimal integer of the first field, never a value the text does not hold.

#include <wx/string.h>
#include <wx/wxcrt.h>

#include <cctype>
#include <string>

#include "fuzz_support.h"
#include "frame/pipe_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The server thread hands on the bytes up to the first NUL.
    const std::string bytes = v7fuzz::SplitAtNul(v7fuzz::Text(data, size)).first;
    const wxString message = wxString::FromUTF8(bytes.data(), bytes.size());
    const PipeCommand command = ParsePipeCommand(message);
    if (!command.text.empty()) {
        V7_FUZZ_CHECK(!wxIsspace(command.text[0]) && !wxIsspace(command.text.Last()));
    }
    V7_FUZZ_CHECK(command.fields.size() <= command.text.length() + 1);
    if (command.number != 0) {
        const wxString head = command.fields.empty() ? command.text : command.fields[0];
        const std::string digits = head.utf8_string();
        size_t at = 0;
        while (at < digits.size() && std::isspace(static_cast<unsigned char>(digits[at]))) ++at;
        if (at < digits.size() && (digits[at] == '-' || digits[at] == '+')) ++at;
        V7_FUZZ_CHECK(at < digits.size() && std::isdigit(static_cast<unsigned char>(digits[at])));
    }
    return 0;
}

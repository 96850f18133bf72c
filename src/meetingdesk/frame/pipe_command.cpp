#include "pipe_command.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

PipeCommand ParsePipeCommand(const wxString& message) {
    PipeCommand command;
    command.text = message;
    command.text.Trim(true).Trim(false);
    command.fields = wxSplit(command.text, ',', '\\');
    const wxString head = command.fields.empty() ? command.text : command.fields[0];
    const wxScopedCharBuffer digits = head.utf8_str();
    errno = 0;
    const long value = std::strtol(digits.data(), nullptr, 10);
    if (errno == 0 && value >= INT_MIN && value <= INT_MAX)
        command.number = static_cast<int>(value);
    return command;
}

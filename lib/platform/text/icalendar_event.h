#pragma once
// One event as an iCalendar file (RFC 5545) that a calendar client opens for
// the user to edit and send: a VCALENDAR with a single VEVENT.
//
// Texts are escaped as the standard says (backslash, semicolon, comma, line
// breaks), so that no value can end the event or add a property; control
// characters other than tab are dropped and invalid UTF-8 becomes U+FFFD.
// Lines end in CR LF and are folded after 75 bytes without cutting a character.

#include <ctime>
#include <string>
#include <string_view>

namespace v7::platform {

struct CalendarEvent {
    std::string strUid;  // unique, e.g. random hex + "@" + host
    std::string strSummary;
    std::string strLocation;
    std::string strDescription;  // CR LF, CR or LF each give one line break
    std::time_t tStamp = 0;      // when the file was made
    std::time_t tStart = 0;
    std::time_t tEnd = 0;
};

// The TEXT value escaping of RFC 5545, 3.3.11.
std::string EscapeCalendarText(std::string_view text);
// One content line, folded and ended with CR LF.
std::string FoldCalendarLine(std::string_view line);
// The whole file.
std::string FormatCalendarEvent(const CalendarEvent& event);

// The next full or half hour of local time strictly after `now`.
std::time_t NextHalfHour(std::time_t now);

}  // namespace v7::platform

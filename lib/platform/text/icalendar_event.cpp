#include "platform/text/icalendar_event.h"

#include <cstdio>

#include "platform/core/text_encoding.h"

namespace v7::platform {

namespace {

// Valid UTF-8 whatever came in: a round trip through UTF-16 turns every broken
// sequence into U+FFFD.
std::string ValidUtf8(std::string_view text) {
    std::u16string wide = Utf8ToUtf16(text);
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            ++i;  // a whole pair
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            wide[i] = u'\uFFFD';
        }
    }
    return Utf16ToUtf8(wide).value_or(std::string());
}

std::string UtcDateTime(std::time_t when) {
    std::tm parts{};
    ::gmtime_r(&when, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

}  // namespace

std::string EscapeCalendarText(std::string_view text) {
    const std::string valid = ValidUtf8(text);
    std::string out;
    out.reserve(valid.size() + 16);
    for (size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ';':
                out += "\\;";
                break;
            case ',':
                out += "\\,";
                break;
            case '\r':
                if (i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += c;
                break;
            default:
                // Other control characters may not appear in a TEXT value.
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
                break;
        }
    }
    return out;
}

std::string FoldCalendarLine(std::string_view line) {
    std::string out;
    size_t lineBytes = 0;
    size_t i = 0;
    while (i < line.size()) {
        // The whole UTF-8 character: a lead byte and its continuation bytes.
        size_t length = 1;
        while (i + length < line.size() &&
               (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        if (lineBytes + length > 75) {
            out += "\r\n ";
            lineBytes = 1;  // the leading blank counts
        }
        out.append(line.substr(i, length));
        lineBytes += length;
        i += length;
    }
    out += "\r\n";
    return out;
}

std::string FormatCalendarEvent(const CalendarEvent& event) {
    std::string out;
    out += FoldCalendarLine("BEGIN:VCALENDAR");
    out += FoldCalendarLine("VERSION:2.0");
    out += FoldCalendarLine("PRODID:-//Pellinord//Wennicaster 7.0//EN");
    out += FoldCalendarLine("CALSCALE:GREGORIAN");
    out += FoldCalendarLine("BEGIN:VEVENT");
    out += FoldCalendarLine("UID:" + EscapeCalendarText(event.strUid));
    out += FoldCalendarLine("DTSTAMP:" + UtcDateTime(event.tStamp));
    out += FoldCalendarLine("DTSTART:" + UtcDateTime(event.tStart));
    out += FoldCalendarLine("DTEND:" + UtcDateTime(event.tEnd));
    out += FoldCalendarLine("SUMMARY:" + EscapeCalendarText(event.strSummary));
    out += FoldCalendarLine("LOCATION:" + EscapeCalendarText(event.strLocation));
    out += FoldCalendarLine("DESCRIPTION:" + EscapeCalendarText(event.strDescription));
    out += FoldCalendarLine("END:VEVENT");
    out += FoldCalendarLine("END:VCALENDAR");
    return out;
}

std::time_t NextHalfHour(std::time_t now) {
    std::tm parts{};
    ::localtime_r(&now, &parts);
    parts.tm_sec = 0;
    parts.tm_min = parts.tm_min < 30 ? 30 : 60;  // mktime carries 60 into the next hour
    parts.tm_isdst = -1;
    std::time_t next = std::mktime(&parts);
    if (next <= now) next = now + 30 * 60;  // a clock change in between: half an hour on
    return next;
}

}  // namespace v7::platform

// The iCalendar file of a shown invitation: escaping, folding, the start time.
#include "platform/text/icalendar_event.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

namespace {

using v7::platform::EscapeCalendarText;
using v7::platform::FoldCalendarLine;

TEST(ICalendarEvent, TextValuesAreEscapedSoNothingCanEndTheEvent) {
    // CR LF, a lone LF and a lone CR each become one backslash and "n", so text cannot start a
    // line of its own. Tabs stay, other control characters are dropped, and an invalid byte
    // becomes the replacement character. The length of 10 is given for the "bell" case because its
    // text holds a zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a,b;c\\d", "a\\,b\\;c\\\\d"},
        {"one\r\ntwo\nthree\rfour", "one\\ntwo\\nthree\\nfour"},
        {"x\r\nEND:VEVENT\r\nBEGIN:VEVENT", "x\\nEND:VEVENT\\nBEGIN:VEVENT"},
        {"tab\there", "tab\there"},
        {std::string("bell\x07"
                     "nu\0l\x7f",
                     10),
         "bellnul"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE4\xBC\x9A",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE4\xBC\x9A"},
        {"bad\xFF", "bad\xEF\xBF\xBD"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(EscapeCalendarText(text), escaped) << text;
    }
}

TEST(ICalendarEvent, LongLinesAreFoldedAfter75BytesWithoutCuttingACharacter) {
    // The units are 1, 2, 3 and 4 bytes long. "DESCRIPTION:" takes 12 bytes and leaves 63 of the
    // 75: fifteen 4-byte characters bring the line to 72, and a sixteenth would make it 76, so the
    // fold has to come early.
    for (const std::string& unit : {std::string("a"), std::string("\xC3\xBC"),
                                    std::string("\xE4\xBC\x9A"), std::string("\xF0\x9F\x98\x80")}) {
        std::string line = "DESCRIPTION:";
        while (line.size() < 400) line += unit;
        const std::string folded = FoldCalendarLine(line);
        ASSERT_GE(folded.size(), 2u);
        EXPECT_EQ(folded.substr(folded.size() - 2), "\r\n");
        std::string unfolded;
        std::istringstream pieces(folded);
        std::string piece;
        bool first = true;
        // Splitting at LF leaves the CR at the end of each piece, where it must be and is then
        // taken off.
        while (std::getline(pieces, piece, '\n')) {
            ASSERT_FALSE(piece.empty());
            ASSERT_EQ(piece.back(), '\r');
            piece.pop_back();
            // The leading space of a continuation line counts towards the 75 bytes, so the length
            // is checked before the space is removed.
            EXPECT_LE(piece.size(), 75u);
            if (!first) {
                ASSERT_EQ(piece.front(), ' ');
                piece.erase(0, 1);
                // A piece never starts inside a character.
                EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80u);
            }
            first = false;
            unfolded += piece;
        }
        // Joining the pieces must give the input back: folding adds nothing but the line breaks
        // and the leading spaces.
        EXPECT_EQ(unfolded, line);
    }
    EXPECT_EQ(FoldCalendarLine("END:VEVENT"), "END:VEVENT\r\n");
}

TEST(ICalendarEvent, TheStartIsTheNextHalfHour) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    auto at = [](int hour, int minute, int second) {
        std::tm parts{};
        parts.tm_year = 2026 - 1900;
        // Months count from 0, so 11 is December.
        parts.tm_mon = 11;
        parts.tm_mday = 17;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        // timegm reads the parts as UTC, in line with the TZ set above.
        return ::timegm(&parts);
    };
    struct Case {
        int h, m, s;
        int nextH, nextM;
    };
    // A time exactly on the half hour moves on to the next one: 10:00:00 gives 10:30 and 10:30:00
    // gives 11:00. Hour 24 is carried over by timegm to 00:00 of the following day, which is where
    // 23:45 must lead.
    const Case cases[] = {{10, 7, 0, 10, 30}, {10, 0, 0, 10, 30},  {10, 29, 59, 10, 30},
                          {10, 30, 0, 11, 0}, {10, 59, 59, 11, 0}, {23, 45, 0, 24, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(v7::platform::NextHalfHour(at(c.h, c.m, c.s)), at(c.nextH, c.nextM, 0))
            << c.h << ":" << c.m << ":" << c.s;
    }
}

TEST(ICalendarEvent, TheFileHoldsOneEventWithCrLfLines) {
    v7::platform::CalendarEvent event;
    event.strUid = "0123@host";
    event.strSummary = "S";
    event.strLocation = "L";
    // The line break at the end is kept as an escaped "\n" in the DESCRIPTION line, not as a real
    // one.
    event.strDescription = "D\r\n";
    // Times are seconds since 1970 in UTC: 1800 is written as 003000Z and 3600 as 010000Z.
    event.tStamp = 0;
    event.tStart = 1800;
    event.tEnd = 3600;
    EXPECT_EQ(v7::platform::FormatCalendarEvent(event),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pellinord//Wennicaster 7.0//EN\r\n"
              "CALSCALE:GREGORIAN\r\nBEGIN:VEVENT\r\nUID:0123@host\r\nDTSTAMP:19700101T000000Z\r\n"
              "DTSTART:19700101T003000Z\r\nDTEND:19700101T010000Z\r\nSUMMARY:S\r\nLOCATION:L\r\n"
              "DESCRIPTION:D\\n\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

}  // namespace

/*
 * Reads the commands a page puts in its title. SplitPageTitle cuts the title at its bars and each
 * piece at its commas; a marker is turned back only after the cut at its own sign, so a restored
 * bar or comma splits nothing. PageTitleStays picks out the titles to leave in place.
 */
#include "pages/page_title.h"

namespace meetingdesk {

bool PageTitleStays(const wxString& title) {
    // The whole-title tests ignore case; the two Contains tests do not.
    return title.Contains("LoadLangMsg") || title.IsSameAs("StartPageLoaded", false) ||
           title.IsSameAs("FilePageLoaded", false) || title.IsSameAs("PollPageLoaded", false) ||
           title.Contains("GetPollListResponse,");
}

std::vector<PageCommand> SplitPageTitle(const wxString& title) {
    std::vector<PageCommand> commands;
    if (title.empty() || title.IsSameAs("@@@", false)) return commands;
    std::vector<wxString> pieces;
    wxString rest = title;
    for (;;) {
        const int bar = rest.Find('|');
        if (bar == wxNOT_FOUND) {
            // An empty rest after a final bar is dropped, while "A||B" still gives a middle
            // command with an empty name.
            if (!rest.empty()) pieces.push_back(rest);
            break;
        }
        pieces.push_back(rest.Left(bar));
        rest = rest.Mid(bar + 1);
    }
    for (wxString piece : pieces) {
        piece.Trim(true).Trim(false);
        piece.Replace("!@#1", "|");
        std::vector<wxString> fields;
        wxString remaining = piece;
        for (;;) {
            const int comma = remaining.Find(',');
            wxString field = comma == wxNOT_FOUND ? remaining : remaining.Left(comma);
            field.Replace("!@#2", ",");
            field.Trim(true).Trim(false);
            fields.push_back(field);
            if (comma == wxNOT_FOUND) break;
            remaining = remaining.Mid(comma + 1);
        }
        PageCommand command;
        // The loop pushes at least one field, even for an empty piece, so front() has something to
        // return.
        command.command = fields.front();
        fields.erase(fields.begin());
        command.fields = std::move(fields);
        commands.push_back(std::move(command));
    }
    return commands;
}

}  // namespace meetingdesk

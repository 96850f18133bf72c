// The commands a page hands the program through its title: pieces split at
// '|', each piece's fields at ','; "!@#1" stands for a '|' and "!@#2" for a
// ',' inside a field. "@@@" is the page's empty title.
#pragma once

#include <wx/string.h>

#include <vector>

namespace meetingdesk {

struct PageCommand {
    wxString command;
    std::vector<wxString> fields;
};

// Whether the page keeps its title after the commands ran (its own loading
// notices); other titles are reset to "@@@" so the next one is seen.
bool PageTitleStays(const wxString& title);

// The commands of one title, in order; none for an empty title or "@@@".
std::vector<PageCommand> SplitPageTitle(const wxString& title);

}  // namespace meetingdesk

#pragma once
// Which products' settings the program edits, read once from its command line.
// Other programs of the suite start settings with switches that are found
// anywhere inside the joined command line (" -c -pconference -vp" from the
// conference client, " -h" and " -hc" from the player), so the reading is a
// plain substring search, case-sensitive, with no values after switches.

#include <string>
#include <vector>

// The pages of the dialog in their fixed order; the number is also the page's
// image index. The General page (titled with the product name) is built fifth
// although its kind is 8.
enum PageKind : int {
    kPageServer = 0,
    kPagePassword = 1,
    kPageProxy = 2,
    kPageConference = 3,
    kPageOneTouch = 4,
    kPageSchedule = 5,
    kPageSlide = 6,
    kPagePublish = 7,
    kPageGeneral = 8,
    kPageUploader = 9,
};

// The kinds in the order the dialog builds them and the list book shows them.
const std::vector<PageKind>& PageOrder();

struct SettingsMode {
    bool bScheduler = false;       // S: scheduled recording
    bool bOneTouch = true;         // T: one-touch recording
    bool bConference = true;       // C: conference client
    bool bSlide = false;           // L: slide recording
    bool bConferenceOnly = false;  // X: only the conference client's settings
    bool bValidateAll = false;     // OK and Apply check every page
    int nStartPage = 0;            // list-book position selected at start
};

// The one record of the process, read by the dialog and every page.
SettingsMode& GetSettingsMode();

// What the command line says before anything is opened.
struct SettingsCommandLine {
    bool bHeadless = false;     // "-h": load and save once, show nothing
    bool bNoScheduler = false;  // "-hc": headless without the scheduler
    SettingsMode mode;
};

// Every argument after the program path, each followed by one blank.
std::string JoinArguments(const std::vector<std::string>& arguments);

// The whole reading of a joined command line: headless switches, mode, "-va"
// and the start page. A headless run looks at nothing else.
SettingsCommandLine ReadSettingsCommandLine(const std::string& joined);

// Whether the list book holds the page in this mode.
bool PageIsListed(PageKind kind, const SettingsMode& mode);

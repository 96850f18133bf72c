#pragma once
// The player's log: one file a day in the profile's Log folder ("player-YYYY-MM-DD.txt"),
// each line its local time and a text. It says what the player did (the recording it opened,
// the chapters it played, the end of the last one), so that a person or a script watching a
// session without its window can follow it. Safe to call from any thread; a log that cannot
// be written is skipped silently, never in the way of the player.

#include <wx/string.h>

#include <string>

namespace player {

// Appends one line to today's file, creating the folder (0700) and file (0600) when missing:
// a finished text with no module, through the one log call (platform/log.h) at the level Info.
void WriteLog(const wxString& text);

// Makes the player's log the process's log sink: from then on every line of the one log
// call lands in it, as "module: text" (a text without module alone). The first WriteLog
// does it as well.
void StartLog();

// The file today's lines go to.
[[nodiscard]] std::string LogFilePath();

}  // namespace player

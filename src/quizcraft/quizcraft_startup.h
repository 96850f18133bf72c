#pragma once
// Creating and showing the main window at start-up, with the poll file named
// on the command line. The application object calls it; tests call it too, to
// start the editor as a user would.

#include "quizcraft_prompts.h"

#include <wx/string.h>

#include <memory>
#include <vector>

class Quizcraft;

// `args` are the command-line arguments after the program name.
Quizcraft* StartQuizcraft(const std::vector<wxString>& args,
                          std::unique_ptr<QuizcraftPrompts> prompts);

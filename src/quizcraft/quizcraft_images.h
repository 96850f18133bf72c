#pragma once
// The poll editor's pictures, read from the program folder's skin/quizcraft
// folder. A missing or broken file gives an empty picture of the right size, so
// the editor still runs with a damaged installation.

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

#include <array>

struct QuizcraftImages {
    // Open, Save, New, Delete, Move Up, Move Down, then the same six greyed out.
    std::array<wxBitmap, 12> toolbar;
    // 0: complete, 1: incomplete, 2: not yet judged.
    std::array<wxBitmap, 3> states;
    wxBitmap remove;
    // A radio mark (single) or a check box (multiple) with the letters A to J.
    std::array<wxBitmap, 10> singleAnswer;
    std::array<wxBitmap, 10> multipleAnswers;
    wxIcon icon;
};

// The folder that holds the executable, with lang/ and skin/ beside it. Tests
// that run from elsewhere point it at the build's program folder.
wxString QuizcraftProgramFolder();
void SetQuizcraftProgramFolder(const wxString& folder);

QuizcraftImages LoadQuizcraftImages();

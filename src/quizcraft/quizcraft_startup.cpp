/*
 * Creates and shows the main window, then opens the file argument if it names an existing file.
 */
#include "quizcraft_startup.h"

#include "quizcraft_frame.h"
#include "startup_args.h"

#include <wx/filename.h>

Quizcraft* StartQuizcraft(const std::vector<wxString>& args,
                          std::unique_ptr<QuizcraftPrompts> prompts) {
    const wxString path = StartupFileArgument(args);
    auto* frame = new Quizcraft(nullptr, ID_QUIZCRAFT, _("Quizcraft"), wxDefaultPosition,
                                wxSize(800, 700), wxDEFAULT_FRAME_STYLE);
    // Prompts are installed before the file is opened, so questions raised while opening already
    // reach them.
    frame->SetPrompts(std::move(prompts));
    frame->Show(true);
    // A path that names no file is ignored without a message.
    if (!path.empty() && wxFileName::FileExists(path))
        frame->OpenStartupFile(wxFileName(path).GetAbsolutePath());
    return frame;
}

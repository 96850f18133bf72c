/*
 * Fills each picture array from one PNG strip, cut from left to right, with single pictures
 * treated as strips of one. LoadQuizcraftImages makes sure the PNG handler exists before the first
 * LoadStrip call, since loading depends on it.
 */
#include "quizcraft_images.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace {

// The function-local static is constructed on first use, so the folder can be set at any time. An
// empty value means no override.
wxString& ProgramFolderOverride() {
    static wxString folder;
    return folder;
}

wxImage Blank(int width, int height) {
    wxImage image(width, height);
    image.InitAlpha();
    // Alpha takes one byte per pixel, 32 x 15 = 480 for an answer mark, and zero is fully
    // transparent.
    memset(image.GetAlpha(), 0, static_cast<size_t>(width) * height);
    return image;
}

// Reads a strip of `count` pictures of width x height each.
template <size_t N>
void LoadStrip(const wxString& name, int width, int height, std::array<wxBitmap, N>& out) {
    const wxString path =
        wxFileName(QuizcraftProgramFolder() + "/skin/quizcraft", name).GetFullPath();
    wxImage strip;
    if (wxFileName::FileExists(path)) {
        wxLogNull quiet;  // a broken picture is replaced, not reported
        strip.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    // A strip that is too small is rejected whole: the toolbar needs 12 x 48 = 576 pixels across.
    // Extra width or height is ignored.
    const bool usable = strip.IsOk() && strip.GetWidth() >= width * static_cast<int>(N) &&
                        strip.GetHeight() >= height;
    for (size_t i = 0; i < N; ++i) {
        out[i] =
            usable
                ? wxBitmap(strip.GetSubImage(wxRect(width * static_cast<int>(i), 0, width, height)))
                : wxBitmap(Blank(width, height));
    }
}

}  // namespace

wxString QuizcraftProgramFolder() {
    if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

void SetQuizcraftProgramFolder(const wxString& folder) { ProgramFolderOverride() = folder; }

QuizcraftImages LoadQuizcraftImages() {
    // Checking first avoids registering a second handler when another window is created. wxImage
    // owns the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    QuizcraftImages images;
    LoadStrip("toolbar.png", 48, 48, images.toolbar);
    LoadStrip("states.png", 16, 16, images.states);
    std::array<wxBitmap, 1> one;
    LoadStrip("remove.png", 16, 16, one);
    images.remove = one[0];
    LoadStrip("answer-single.png", 32, 15, images.singleAnswer);
    LoadStrip("answer-multiple.png", 32, 15, images.multipleAnswers);
    std::array<wxBitmap, 1> icon;
    LoadStrip("quizcraft.png", 48, 48, icon);
    images.icon.CopyFromBitmap(icon[0]);
    return images;
}

/*
 * Shows the open recording's chapters in a list and lets the user reorder, delete or append them.
 * Moves change only the list until OK hands its order to the document, while a removal or a merge
 * goes to the document at once. Appending runs in stages: a file is chosen, its description is
 * unpacked as a test, a thread unpacks the rest and reports through command events, and the last
 * event starts the merge. Each change of the document ends in NotifyChapterChange, which reloads
 * the chapters and refills the list. The progress box, the thread and the merge folder outlive
 * single handlers, so each way out of an append has to clear them.
 */
#include "app/chapter_dialog.h"

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/clntdata.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>

#include <optional>

#include "app/chapter_merge_extract.h"
#include "app/lumora_player_frame.h"
#include "util/player_ids.h"
#include "app/player_prompts.h"
#include "document/chapter_edit.h"
#include "document/chapter_navigation.h"
#include "document/main_frame_helper.h"
#include "document/player_events.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"
#include "util/player_helpers.h"

namespace {

// The runner is a local static, so it exists from the first call on, even when SetRunner is called
// while other static objects are still being built.
ChapterDialog::Runner& DialogRunner() {
    static ChapterDialog::Runner runner;
    return runner;
}

const char kDescriptionName[] = "info.xml";

// The four tools' pictures side by side (Add, Remove, Move Up, Move Down), drawn here: a
// plus, a cross, an arrow up and an arrow down, in colour or in grey for disabled tools.
wxBitmap ToolStrip(bool disabled) {
    // The coordinates below are laid out for a picture 24 pixels wide (23 - i mirrors the cross),
    // so a different kToolPicture needs new ones.
    const int s = ChapterDialog::kToolPicture;
    wxImage strip(4 * s, s);
    // InitAlpha makes the image opaque; the loop then clears it, so that only painted pixels show.
    strip.InitAlpha();
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < 4 * s; ++x) strip.SetAlpha(x, y, 0);
    // Both corners are included: paint(10, 4, 13, 19) is 4 pixels wide and 16 high. Nothing is
    // clipped, so the rectangle must lie within the strip.
    const auto paint = [&](int x0, int y0, int x1, int y1, const wxColour& colour) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                strip.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
                strip.SetAlpha(x, y, 255);
            }
    };
    const wxColour green = disabled ? wxColour(160, 160, 160) : wxColour(30, 150, 40);
    const wxColour red = disabled ? wxColour(160, 160, 160) : wxColour(200, 40, 30);
    const wxColour blue = disabled ? wxColour(160, 160, 160) : wxColour(30, 80, 200);
    // Add: a plus.
    paint(10, 4, 13, 19, green);
    paint(4, 10, 19, 13, green);
    // Remove: a cross of two thick diagonals.
    for (int i = 4; i <= 19; ++i) {
        paint(s + i - 1, i - 1, s + i + 1, i + 1, red);
        paint(s + (23 - i) - 1, i - 1, s + (23 - i) + 1, i + 1, red);
    }
    // Move Up and Move Down: a triangle over (under) a shaft.
    for (int row = 0; row < 9; ++row) {
        paint(2 * s + 11 - row, 3 + row, 2 * s + 12 + row, 3 + row, blue);
        paint(3 * s + 11 - row, 20 - row, 3 * s + 12 + row, 20 - row, blue);
    }
    paint(2 * s + 9, 12, 2 * s + 14, 20, blue);
    paint(3 * s + 9, 3, 3 * s + 14, 11, blue);
    return wxBitmap(strip);
}

// `index` runs from 0 to 3 in the order in which ToolStrip paints.
wxBitmap StripPicture(const wxBitmap& strip, int index) {
    const int s = ChapterDialog::kToolPicture;
    return strip.GetSubBitmap(wxRect(index * s, 0, s, s));
}

// Positions count from 0 and labels from 1. The duration is cut to whole seconds: 61999 ms is
// shown as 61 s.
wxString ItemLabel(int position, std::uint32_t durationMs) {
    return wxString::Format(_("Chapter %d: Duration %s"), position + 1,
                            FormatPlayTime(static_cast<int>(durationMs / 1000)));
}

// An item without client data gives an empty id, since dynamic_cast of a null pointer is null.
wxString ItemId(wxListBox* list, unsigned int index) {
    auto* data = dynamic_cast<wxStringClientData*>(list->GetClientObject(index));
    return data ? data->GetData() : wxString();
}

}  // namespace

// The toolbar's clicks arrive as menu events. The range entry at the end catches many ids, and
// OnCommandRange drops all but the extraction's.
wxBEGIN_EVENT_TABLE(ChapterDialog, wxDialog)
    EVT_MENU(ChapterDialog::ID_TOOL_ADD, ChapterDialog::OnAdd)
    EVT_MENU(ChapterDialog::ID_TOOL_REMOVE, ChapterDialog::OnRemove)
    EVT_MENU(ChapterDialog::ID_TOOL_MOVE_UP, ChapterDialog::OnMoveUp)
    EVT_MENU(ChapterDialog::ID_TOOL_MOVE_DOWN, ChapterDialog::OnMoveDown)
    EVT_LISTBOX(ChapterDialog::ID_LIST, ChapterDialog::OnSelect)
    EVT_MENU_RANGE(11000, 12000, ChapterDialog::OnCommandRange)
wxEND_EVENT_TABLE()

wxIMPLEMENT_DYNAMIC_CLASS(ChapterDialog, wxDialog);

void ChapterDialog::SetRunner(Runner runner) { DialogRunner() = std::move(runner); }

// A runner that has been set replaces ShowModal altogether, and its answer becomes the dialog's
// result.
int ChapterDialog::Run(ChapterDialog& dialog) {
    if (DialogRunner()) return DialogRunner()(dialog);
    return dialog.ShowModal();
}

// The engine is kept as a plain pointer and only tested for null in this code: without one, the
// tool handlers change no chapter.
ChapterDialog::ChapterDialog(wxWindow* parent, IPlaybackEngine* engine, wxWindowID id,
                             const wxString& caption, const wxPoint& pos, const wxSize& size,
                             long style)
    : m_pEngine(engine) {
    if (!Create(parent, id, caption, pos, size, style))
        wxFAIL_MSG("Create(parent, id, caption, pos, size, style)");
}

ChapterDialog::~ChapterDialog() {
    // No event of the extraction may reach the dialog once it has gone, and a folder
    // unpacked for a merge that never happened is of no use to anyone.
    StopExtraction();
    // The thread has ended by now, so nothing is still being written into the folder that is
    // removed.
    DropMergeWorkDir();
    if (m_pProgress) {
        m_pProgress->Destroy();
        m_pProgress = nullptr;
    }
}

bool ChapterDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos, const wxSize& size, long style) {
    // Command events stop at this dialog. The tool handlers skip their events, which would
    // otherwise climb on to the parent window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog")) return false;
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void ChapterDialog::CreateControls() {
    const wxBitmap normal = ToolStrip(false);
    const wxBitmap disabled = ToolStrip(true);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    m_pToolBar = new wxAuiToolBar(this, ID_TOOLBAR, wxDefaultPosition, wxDefaultSize, 0);
    // The order must match the pictures in ToolStrip, because the loop uses the same index for
    // both.
    const struct {
        int nId;
        wxString strLabel;
        wxString strHelp;
    } tools[] = {{ID_TOOL_ADD, _("Add"), _("Append new chapter")},
                 {ID_TOOL_REMOVE, _("Remove"), _("Remove Selected Chapter")},
                 {ID_TOOL_MOVE_UP, _("Move Up"), _("Move Selected Chapter Up")},
                 {ID_TOOL_MOVE_DOWN, _("Move Down"), _("Move Selected Chapter Down")}};
    for (int i = 0; i < 4; ++i) {
        m_pToolBar->AddTool(tools[i].nId, tools[i].strLabel, StripPicture(normal, i),
                            StripPicture(disabled, i), wxITEM_NORMAL, tools[i].strHelp,
                            wxEmptyString, nullptr);
    }
    // Realize lays out the tools, so it has to follow the last AddTool.
    m_pToolBar->Realize();
    sizer->Add(m_pToolBar, 0, wxEXPAND | wxALL, 5);

    // Style 0 leaves the list with a single selection, which the GetSelection calls of the
    // handlers rely on.
    m_pChapterList = new wxListBox(this, ID_LIST, wxDefaultPosition, wxSize(100, 100), 0, nullptr,
                                   0, wxDefaultValidator, "listBox");
    sizer->Add(m_pChapterList, 1, wxEXPAND | wxALL, 5);

    sizer->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, ID_OK_BUTTON, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    buttons->AddButton(ok);
    auto* cancel = new wxButton(this, ID_CANCEL_BUTTON, _("&Cancel"), wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "button");
    buttons->AddButton(cancel);
    buttons->Realize();
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    ok->Bind(wxEVT_BUTTON, &ChapterDialog::OnOK, this);
    // Cancel (and Escape) end the dialog as dialogs do.
    SetEscapeId(ID_CANCEL_BUTTON);

    // The list and the toolbar must both exist by now, as filling uses both.
    FillChapterList();
}

// Clear also frees the old items' client objects, which belong to the list box. Each new item
// carries its chapter's id as a string, so the id stays known when the item moves away from its
// original position.
void ChapterDialog::FillChapterList() {
    m_pChapterList->Clear();
    const auto& chapters =
        player::ChapterNodeManager::GetInstance()->GetChapterList().GetChapters();
    for (size_t position = 0; position < chapters.size(); ++position) {
        const player::ChapterNode& chapter = chapters[position];
        // Append answers the new item's position, and fails only by assertion.
        (void)m_pChapterList->Append(
            ItemLabel(static_cast<int>(position), chapter.nDuration),
            new wxStringClientData(wxString::Format("%d", chapter.GetId())));
    }
    // The list shows the document's order again, so OK has nothing to save until the next move.
    m_bOrderChanged = false;
    // Refilling leaves nothing selected, and these three tools need a selection.
    EnableTool(ID_TOOL_REMOVE, false);
    EnableTool(ID_TOOL_MOVE_UP, false);
    EnableTool(ID_TOOL_MOVE_DOWN, false);
    m_pToolBar->Refresh();
}

// The ids run from top to bottom; this is the order OnOK hands to the document.
std::vector<wxString> ChapterDialog::ListedIds() const {
    std::vector<wxString> ids;
    for (unsigned int i = 0; i < m_pChapterList->GetCount(); ++i)
        ids.push_back(ItemId(m_pChapterList, i));
    return ids;
}

// The frame is looked up on each call. The answer is null when the main handler is no
// LumoraPlayerFrame, so callers must test it.
LumoraPlayerFrame* ChapterDialog::Frame() const {
    return dynamic_cast<LumoraPlayerFrame*>(player::GetMainFrameHandler());
}

// Without a frame the static prompts stand in, so there is a valid object to ask in either case.
PlayerPrompts& ChapterDialog::Prompts() const {
    static DialogPrompts toolkit;
    LumoraPlayerFrame* frame = Frame();
    return frame ? frame->GetPrompts() : toolkit;
}

void ChapterDialog::EnableTool(int id, bool enable) { m_pToolBar->EnableTool(id, enable); }

// Label and id move together, so a moved item keeps its old number: after "Chapter 2" moves up,
// the list begins with "Chapter 2" until it is refilled. SetClientObject frees the object it
// replaces, which is why the ids are copied into new objects instead of exchanging pointers.
void ChapterDialog::SwapItems(int first, int second) {
    const wxString firstLabel = m_pChapterList->GetString(static_cast<unsigned int>(first));
    const wxString firstId = ItemId(m_pChapterList, static_cast<unsigned int>(first));
    m_pChapterList->SetString(static_cast<unsigned int>(first),
                              m_pChapterList->GetString(static_cast<unsigned int>(second)));
    m_pChapterList->SetClientObject(
        static_cast<unsigned int>(first),
        new wxStringClientData(ItemId(m_pChapterList, static_cast<unsigned int>(second))));
    m_pChapterList->SetString(static_cast<unsigned int>(second), firstLabel);
    m_pChapterList->SetClientObject(static_cast<unsigned int>(second),
                                    new wxStringClientData(firstId));
}

void ChapterDialog::OnSelect(wxCommandEvent& event) {
    event.Skip();
    const int s = m_pChapterList->GetSelection();
    const int n = static_cast<int>(m_pChapterList->GetCount());
    if (s == wxNOT_FOUND) {
        EnableTool(ID_TOOL_REMOVE, false);
        EnableTool(ID_TOOL_MOVE_UP, false);
        EnableTool(ID_TOOL_MOVE_DOWN, false);
    } else {
        // The last remaining chapter cannot be removed. With n = 3 and s = 2, Remove and Move Up
        // are on, and Move Down is off because 3 equals 2 + 1.
        EnableTool(ID_TOOL_REMOVE, n > 1);
        EnableTool(ID_TOOL_MOVE_UP, s != 0);
        EnableTool(ID_TOOL_MOVE_DOWN, n != s + 1);
    }
    m_pToolBar->Refresh();
}

void ChapterDialog::OnMoveUp(wxCommandEvent& event) {
    event.Skip();
    const int s = m_pChapterList->GetSelection();
    // This handler also guards itself, so it does not depend on the tool being greyed out in time.
    if (!m_pEngine || s == wxNOT_FOUND) return;
    if (LumoraPlayerFrame* frame = Frame()) frame->StopPlayback();
    if (s <= 0) return;
    m_bOrderChanged = true;
    SwapItems(s, s - 1);
    // SetSelection sends no selection event, so OnSelect does not run and the two move tools are
    // set by hand. Remove keeps its state because the number of items is the same.
    m_pChapterList->SetSelection(s - 1);
    EnableTool(ID_TOOL_MOVE_UP, s - 1 != 0);
    EnableTool(ID_TOOL_MOVE_DOWN, true);
    m_pToolBar->Refresh();
}

void ChapterDialog::OnMoveDown(wxCommandEvent& event) {
    event.Skip();
    const int s = m_pChapterList->GetSelection();
    const int n = static_cast<int>(m_pChapterList->GetCount());
    if (!m_pEngine || s == wxNOT_FOUND) return;
    if (LumoraPlayerFrame* frame = Frame()) frame->StopPlayback();
    if (s >= n - 1) return;
    m_bOrderChanged = true;
    SwapItems(s, s + 1);
    m_pChapterList->SetSelection(s + 1);
    // With n = 3 and s = 1 the item is now at 2, the last place: 3 equals 1 + 2, so Move Down goes
    // off.
    EnableTool(ID_TOOL_MOVE_DOWN, n != s + 2);
    EnableTool(ID_TOOL_MOVE_UP, true);
    m_pToolBar->Refresh();
}

// Call this only after the document has changed. The order matters: the chapter manager reloads
// first because FillChapterList reads from it, and the frame's cursor is loaded afresh before its
// menu is rebuilt. Without a frame the dialog's own list is still refreshed.
void ChapterDialog::NotifyChapterChange() {
    LumoraPlayerFrame* frame = Frame();
    player::QueueCommandEvent(player::GetMainFrameHandler(), ID_CMD_CHAPTER_EDIT, 0);
    player::ChapterNodeManager::GetInstance()->ReloadAndNotify(-1);
    if (frame) {
        frame->GetChapterCursor().Clear();
        // A description that does not load again shows as no chapters, and the user sees that.
        (void)frame->GetChapterCursor().Load();
        frame->RebuildChapterMenu();
    }
    FillChapterList();
}

void ChapterDialog::OnOK(wxCommandEvent&) {
    // The flag only says that something was moved; a chapter moved up and down again sets it too.
    // `changed` decides whether the rest of the player is told.
    if (m_bOrderChanged) {
        // The document takes the order the list shows, in one save; a save that fails
        // leaves info.xml as it was and the dialog open with the list as it is.
        bool changed = false;
        player::ChapterEdit edit;
        if (!edit.ReorderChapters(player::PL7InfoProfile::GetInstance(), ListedIds(), &changed))
            return;
        if (changed) NotifyChapterChange();
    }
    Close(false);
}

void ChapterDialog::OnRemove(wxCommandEvent& event) {
    // The answer is compared with the id wxID_OK, not with the style flag wxOK, so every
    // PlayerPrompts must answer with ids.
    if (Prompts().MessageBox(this, _("Delete the selected chapter?"), _("Confirm"),
                             wxOK | wxCANCEL | wxICON_QUESTION) != wxID_OK)
        return;
    event.Skip();
    if (!m_pEngine) return;
    if (LumoraPlayerFrame* frame = Frame()) frame->StopPlayback();
    // The deletion does not wait for OK, and nothing in the Cancel path takes it back.
    if (!DeleteSelectedChapter()) return;
    NotifyChapterChange();
}

// False means that nothing was selected or that the document did not delete the chapter; the
// caller then leaves the list as it is.
bool ChapterDialog::DeleteSelectedChapter() {
    const int s = m_pChapterList->GetSelection();
    if (s == wxNOT_FOUND) return false;
    player::ChapterEdit edit;
    return edit.DeleteChapter(player::PL7InfoProfile::GetInstance(),
                              ItemId(m_pChapterList, static_cast<unsigned int>(s)));
}

void ChapterDialog::OnAdd(wxCommandEvent& event) {
    event.Skip();
    // Only one extraction runs at a time, since the source name, the work folder and the thread
    // are single members.
    if (!m_pEngine || IsExtracting()) return;
    if (!ChooseMergeFile()) return;
    if (LumoraPlayerFrame* frame = Frame()) frame->StopPlayback();
    // Unpacking info.xml alone is a quick test before the thread starts on the whole file.
    if (ExtractInfoXml()) {
        // An extraction that cannot start says so in its own error box.
        (void)StartExtraction();
    } else {
        // ChooseMergeFile left the progress box open, so this path has to close it.
        CloseProgress();
        DropMergeWorkDir();
    }
}

// True means that m_strMergeSource names an existing file and that the progress box is showing;
// the caller then has to see that it is closed. On false no box was opened here.
bool ChapterDialog::ChooseMergeFile() {
    const wxString path =
        Prompts().ChooseFile(this, _("Open"), "Fiddlenark files (*.zyph)|*.zyph", wxFD_OPEN);
    // An empty path means that the user cancelled, so no message follows.
    if (path.empty()) return false;
    m_strMergeSource = path;
    if (wxFileName::FileExists(path)) {
        if (path == player::PL7InfoProfile::GetInstance()->GetFilePath()) {
            // An OK box: the answer says nothing.
            (void)Prompts().MessageBox(nullptr, _("Cannot add the same file!"), "Message",
                                       wxOK | wxCENTRE);
            return false;
        }
        return ShowAnalysingProgress();
    }
    ShowMessage(kPlayerError, wxString::Format(_("The %s file is not existent"), path));
    return false;
}

bool ChapterDialog::ShowAnalysingProgress() {
    // A box that is still there may have hidden itself, since wxPD_AUTO_HIDE does that at the
    // maximum of 100; it is shown again instead of making a second one.
    if (m_pProgress) {
        m_pProgress->Show();
        return true;
    }
    m_pProgress = new wxProgressDialog(_("Open file"), _("Analysing media file..."), 100, this,
                                       wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    m_pProgress->SetSize(500, 180);
    m_pProgress->Centre(wxBOTH);
    return true;
}

void ChapterDialog::CloseProgress() {
    if (!m_pProgress) return;
    m_pProgress->Destroy();
    // The pointer is cleared at once, so calling this twice does no harm.
    m_pProgress = nullptr;
    Refresh(true);
    // Update paints immediately, because the caller may go on with long work before the event loop
    // gets to repaint the area the box covered.
    Update();
}

bool ChapterDialog::ExtractInfoXml() {
    UnzipArchive archive(this, m_strMergeSource);
    return archive.ExtractOne(kDescriptionName);
}

bool ChapterDialog::StartExtraction() {
    // A finished thread may still be held here: IsExtracting is false for it, so OnAdd lets a new
    // run begin. It has to be waited for and deleted first.
    StopExtraction();
    auto thread = std::make_unique<ExtractZyphFilesThread>(this, m_strMergeSource, kDescriptionName,
                                                           m_strMergeWorkDir);
    // Run is tried only after Create has worked. On failure the local pointer deletes the thread,
    // and m_pThread stays empty.
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        CloseProgress();
        DropMergeWorkDir();
        return false;
    }
    m_pThread = std::move(thread);
    return true;
}

// On return the thread has ended and its object is gone. This must not be called from the thread
// itself, which would then wait for its own end.
void ChapterDialog::StopExtraction() {
    if (!m_pThread) return;
    m_pThread->RequestStop();
    // Blocking: a wait that yields would run this dialog's events in the middle of a close.
    // The thread's exit code carries nothing.
    (void)m_pThread->Wait(wxTHREAD_WAIT_BLOCK);
    m_pThread.reset();
}

// A thread that has ended but has not been collected yet does not count as extracting.
bool ChapterDialog::IsExtracting() const { return m_pThread && m_pThread->IsAlive(); }

void ChapterDialog::DropMergeWorkDir() {
    if (m_strMergeWorkDir.empty()) return;
    // The thread must end before its folder is removed, or it could go on writing files there.
    StopExtraction();
    // WorkDirToRemove may answer with nothing; the folder then stays, but its name is forgotten
    // all the same.
    if (const std::optional<wxString> folder = player::WorkDirToRemove(m_strMergeWorkDir))
        player::RemoveFolderTree(*folder);
    m_strMergeWorkDir.clear();
}

// Call this only when the extraction is complete and has been stopped: it reads the folder the
// thread filled. False covers both a missing info.xml and one that does not load.
bool ChapterDialog::LoadMergedInfo() {
    const wxString path = m_strMergeWorkDir + wxFileName::GetPathSeparator() + kDescriptionName;
    if (!wxFileName::FileExists(path)) return false;
    m_mergedInfo.SetWorkDir(m_strMergeWorkDir);
    return m_mergedInfo.Load(path);
}

// The event's number is the state of the extraction: below 0 it failed and the string holds the
// message, 0 to 99 is progress, 100 or more means done. A 42 just moves the bar; a 100 goes on to
// the merge.
void ChapterDialog::OnCommandRange(wxCommandEvent& event) {
    if (event.GetId() != kExtractEventId) return;
    const int value = event.GetInt();
    if (value < 0) {
        // The box and the folder are cleared before the message, so the error is not shown behind
        // a modal progress box.
        CloseProgress();
        DropMergeWorkDir();
        ShowMessage(kPlayerError, event.GetString());
        return;
    }
    // Update answers false only when the user pressed Cancel, and this box has none.
    if (m_pProgress && m_pProgress->IsShown()) (void)m_pProgress->Update(value, wxEmptyString);
    if (value < 100) return;

    CloseProgress();
    // The thread posted its last event: it ends now.
    StopExtraction();
    if (!LoadMergedInfo()) {
        // m_strMergeWorkDir still names the folder here, so this way out removes it itself.
        DropMergeWorkDir();
        return;
    }
    player::ChapterEdit edit;
    // The document model removes the merged recording's folder whatever the result.
    const bool merged = edit.Merge(player::PL7InfoProfile::GetInstance(), &m_mergedInfo);
    // Only the name is forgotten, so that the destructor does not try to remove the folder a
    // second time.
    m_strMergeWorkDir.clear();
    // A merge that fails leaves the list as it is, including moves that have not been saved yet.
    if (merged) NotifyChapterChange();
}

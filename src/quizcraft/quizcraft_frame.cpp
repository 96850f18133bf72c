// Construction of the main window: menus, toolbar, splitter, question list,
// editing panel and status bar, the event table and the About box.
#include "quizcraft_frame.h"

#include "poll_file.h"
#include "quizcraft_images.h"
#include "v7_common/frame_menu_bar.h"
#include "v7_common/text_length_limit.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

// Routes commands and control events to their handlers and builds the window in two steps. Both
// constructors call Init to set the pointers and document state. The longer constructor then calls
// Create, which makes the native frame before the controls that need it as their parent.
// CreateControls loads the pictures once and passes them to the toolbar and the editing panel,
// which share a frame with the question list. Child windows belong to their parents, whereas the
// image lists and the prompts belong to this object. The toolkit polls the update entries
// repeatedly, so enabled states follow the document without being pushed.
wxBEGIN_EVENT_TABLE(Quizcraft, wxFrame)
    EVT_CLOSE(Quizcraft::OnCloseWindow)
    EVT_MENU(ID_OPEN, Quizcraft::OnOpenClick)
    EVT_MENU(ID_SAVE, Quizcraft::OnSaveClick)
    EVT_UPDATE_UI(ID_SAVE, Quizcraft::OnSaveUpdate)
    EVT_MENU(ID_EXIT, Quizcraft::OnExitClick)
    EVT_MENU(ID_NEW, Quizcraft::OnNewClick)
    EVT_MENU(ID_DELETE, Quizcraft::OnDeleteClick)
    EVT_UPDATE_UI(ID_DELETE, Quizcraft::OnDeleteUpdate)
    EVT_MENU(ID_MOVE_UP, Quizcraft::OnMoveUpClick)
    EVT_UPDATE_UI(ID_MOVE_UP, Quizcraft::OnMoveUpUpdate)
    EVT_MENU(ID_MOVE_DOWN, Quizcraft::OnMoveDownClick)
    EVT_UPDATE_UI(ID_MOVE_DOWN, Quizcraft::OnMoveDownUpdate)
    EVT_MENU(ID_ABOUT, Quizcraft::OnAboutClick)
    EVT_LIST_ITEM_SELECTED(ID_QUESTION_LIST, Quizcraft::OnListctrlSelected)
    EVT_LIST_ITEM_DESELECTED(ID_QUESTION_LIST, Quizcraft::OnListctrlDeselected)
    EVT_TEXT(ID_QUESTION_TEXT, Quizcraft::OnQuestionTextUpdated)
    EVT_RADIOBUTTON(ID_SINGLE_ANSWER, Quizcraft::OnSingleAnswerSelected)
    EVT_RADIOBUTTON(ID_MULTIPLE_ANSWERS, Quizcraft::OnMultipleAnswersSelected)
    EVT_CHECKBOX(ID_IDENTIFY_RESPONDENT, Quizcraft::OnIdentifyRespondentClick)
    EVT_UPDATE_UI(ID_QUESTION_TEXT, Quizcraft::OnEditorUpdate)
    EVT_UPDATE_UI(ID_SINGLE_ANSWER, Quizcraft::OnEditorUpdate)
    EVT_UPDATE_UI(ID_MULTIPLE_ANSWERS, Quizcraft::OnEditorUpdate)
    EVT_UPDATE_UI(ID_IDENTIFY_RESPONDENT, Quizcraft::OnEditorUpdate)
    // The answer rows follow the same rule, so no edit is typed into a question
    // that no longer has a row selected.
    EVT_UPDATE_UI_RANGE(ID_ANSWER_TEXT, ID_ANSWER_TEXT + AnswerRows::kRows - 1,
                        Quizcraft::OnEditorUpdate)
    EVT_UPDATE_UI_RANGE(ID_ANSWER_REMOVE, ID_ANSWER_REMOVE + AnswerRows::kRows - 1,
                        Quizcraft::OnEditorUpdate)
wxEND_EVENT_TABLE()

Quizcraft::Quizcraft() { Init(); }

Quizcraft::Quizcraft(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style) {
    // Init has to come first: it nulls the control pointers that Create fills, so running it
    // afterwards would lose them.
    Init();
    Create(parent, id, title, pos, size, style);
}

// Members are destroyed after this body but before the wxFrame base deletes the child windows, so
// the list control outlives the image lists. The null check covers a frame whose Create was not
// called or failed.
Quizcraft::~Quizcraft() {
    // The list must not keep a pointer into the image list that goes with us.
    if (m_pQuestionList) m_pQuestionList->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

// Gives the raw pointers and flags their first values, as they have no initialisers in the class.
// It deletes no windows, so it belongs before Create and is no way to reset a window already
// built.
void Quizcraft::Init() {
    m_pPrompts = std::make_unique<DialogPrompts>();
    m_pToolBar = nullptr;
    m_pSplitter = nullptr;
    m_pQuestionList = nullptr;
    m_pEditPanel = nullptr;
    m_pQuestionText = nullptr;
    m_pAnswerSizer = nullptr;
    m_answerRows = {};
    m_pSingleAnswer = nullptr;
    m_pMultipleAnswers = nullptr;
    m_pIdentifyRespondent = nullptr;
    m_pHint = nullptr;
    m_pStatusBar = nullptr;
    m_strFileName.clear();
    m_bModified = false;
    m_questions.clear();
    m_rows.Reset();
    // Row 0 is a real question, so -1 stands for none.
    m_nShown = -1;
    m_bSelecting = false;
}

// Second construction step, also for an object made with the default constructor. When the native
// frame can't be made it returns false before any control exists, and the control pointers stay
// null.
bool Quizcraft::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style) {
    if (!wxFrame::Create(parent, id, title, pos, size, style)) return false;
    CreateControls();
    // Centring decides where the window lands once the user restores it from the maximised state,
    // by default at 800 by 700.
    Centre(wxBOTH);
    Maximize(true);
    return true;
}

// Takes ownership of the replacement and destroys the previous prompts. A null argument leaves the
// current ones in place, so m_pPrompts stays usable without a check after Init.
void Quizcraft::SetPrompts(std::unique_ptr<QuizcraftPrompts> prompts) {
    if (prompts) m_pPrompts = std::move(prompts);
}

// Order matters here: the images are needed by the toolbar and the editing panel, and the splitter
// must exist before its two panes.
void Quizcraft::CreateControls() {
    const QuizcraftImages images = LoadQuizcraftImages();
    SetIcon(images.icon);

    // Pictures are added in array order, so an image index equals its position in the source
    // array: state 1, incomplete, is image 1.
    m_pStateImages = std::make_unique<wxImageList>(16, 16, true, 3);
    for (const wxBitmap& b : images.states) m_pStateImages->Add(b);
    m_pSingleImages = std::make_unique<wxImageList>(32, 15, true, AnswerRows::kRows);
    for (const wxBitmap& b : images.singleAnswer) m_pSingleImages->Add(b);
    m_pMultipleImages = std::make_unique<wxImageList>(32, 15, true, AnswerRows::kRows);
    for (const wxBitmap& b : images.multipleAnswers) m_pMultipleImages->Add(b);

    CreateMenus();
    CreateToolbar(images);
    m_pSplitter = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                       wxSP_3DSASH | wxSP_3DBORDER | wxNO_BORDER);
    // A minimum above zero also stops the user from dragging the sash to the edge and so removing
    // a pane.
    m_pSplitter->SetMinimumPaneSize(150);

    m_pQuestionList =
        new wxListCtrl(m_pSplitter, ID_QUESTION_LIST, wxDefaultPosition, wxSize(100, 100),
                       wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER);
    // SetImageList leaves ownership with the frame; AssignImageList would hand it to the control
    // and cause a double delete.
    m_pQuestionList->SetImageList(m_pStateImages.get(), wxIMAGE_LIST_SMALL);
    // The three column widths, 20 + 45 + 230 = 295, fit the 300 pixels that SplitVertically gives
    // the list.
    m_pQuestionList->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 20);
    m_pQuestionList->InsertColumn(1, _("ID"), wxLIST_FORMAT_LEFT, 45);
    m_pQuestionList->InsertColumn(2, _("Quesiton"), wxLIST_FORMAT_LEFT, 230);

    CreateEditPanel(images);
    // Both panes must already be children of the splitter, so this follows CreateEditPanel.
    m_pSplitter->SplitVertically(m_pQuestionList, m_pEditPanel, 300);

    m_pStatusBar = CreateStatusBar(1, wxSTB_SIZEGRIP | wxNO_BORDER, ID_STATUSBAR);
    m_pStatusBar->SetStatusText(wxString());

    // One identifier past the rows belongs to no control; the range is bound as a whole.
    Bind(wxEVT_TEXT, &Quizcraft::OnAnswerTextUpdated, this, ID_ANSWER_TEXT,
         ID_ANSWER_TEXT + AnswerRows::kRows);
    // Button clicks are command events and travel up from the panel to the frame, so one binding
    // serves the whole column. Row 3's button, for example, arrives as 10301 + 3 = 10304.
    Bind(wxEVT_BUTTON, &Quizcraft::OnRemoveAnswerClick, this, ID_ANSWER_REMOVE,
         ID_ANSWER_REMOVE + AnswerRows::kRows);
}

// Builds the toolbar from a table, where an entry without a label becomes a separator and its
// other fields go unread.
void Quizcraft::CreateToolbar(const QuizcraftImages& images) {
    m_pToolBar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT, ID_TOOLBAR);
    m_pToolBar->SetToolBitmapSize(wxSize(48, 48));
    struct Tool {
        int id;
        const char* label;
        const char* help;
        int picture;
    };
    // Labels are plain literals, looked up when the tool is added. Each also appears inside _() in
    // CreateMenus, so keep the two spellings equal or the lookup misses the translation.
    const Tool tools[] = {
        {ID_OPEN, "Open", "Open", 0},
        {ID_SAVE, "Save", "Save", 1},
        {0, nullptr, nullptr, -1},
        {ID_NEW, "New", "New question", 2},
        {ID_DELETE, "Delete", "Delete current question", 3},
        {0, nullptr, nullptr, -1},
        {ID_MOVE_UP, "Move Up", "Move selected question up", 4},
        {ID_MOVE_DOWN, "Move Down", "Move selected question down", 5},
    };
    for (const Tool& t : tools) {
        if (!t.label) {
            m_pToolBar->AddSeparator();
            continue;
        }
        // Tooltips stay in English; the label goes through the catalogue.
        m_pToolBar->AddTool(t.id, wxGetTranslation(t.label), images.toolbar[t.picture],
                            images.toolbar[t.picture + 6], wxITEM_NORMAL, t.help, t.help);
    }
    // Tools added before this call appear only once the toolbar is realised.
    m_pToolBar->Realize();
}

void Quizcraft::CreateMenus() {
    auto* file = new wxMenu;
    file->Append(ID_OPEN, _("Open"), _("Open"), wxITEM_NORMAL);
    file->Append(ID_SAVE, _("Save"), _("Save"), wxITEM_NORMAL);
    file->AppendSeparator();
    file->Append(ID_EXIT, _("Exit"), _("Exit"), wxITEM_NORMAL);
    auto* edit = new wxMenu;
    edit->Append(ID_NEW, _("New"), _("New question"), wxITEM_NORMAL);
    edit->Append(ID_DELETE, _("Delete"), _("Delete current question"), wxITEM_NORMAL);
    edit->AppendSeparator();
    edit->Append(ID_MOVE_UP, _("Move Up"), _("Move selected question up"), wxITEM_NORMAL);
    edit->Append(ID_MOVE_DOWN, _("Move Down"), _("Move selected question down"), wxITEM_NORMAL);
    auto* help = new wxMenu;
    help->Append(ID_ABOUT, _("About"), _("About"), wxITEM_NORMAL);
    // The bar takes ownership of each menu appended to it.
    auto* bar = new wxMenuBar;
    bar->Append(file, _("File"));
    bar->Append(edit, _("Edit"));
    bar->Append(help, _("Help"));
    v7::common::SetFrameMenuBar(*this, bar);
}

// Builds the panel from top to bottom: question text, answer rows, mode boxes, hint. Controls have
// the panel or a static box as parent, while the sizers only position them.
void Quizcraft::CreateEditPanel(const QuizcraftImages& images) {
    m_pEditPanel = new wxPanel(m_pSplitter, ID_EDIT_PANEL, wxDefaultPosition, wxDefaultSize,
                               wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    m_pEditPanel->SetSizer(panelSizer);

    panelSizer->Add(new wxStaticText(m_pEditPanel, wxID_STATIC, _("Question:")), 0,
                    wxEXPAND | wxALL, 5);
    m_pQuestionText = new wxTextCtrl(m_pEditPanel, ID_QUESTION_TEXT, wxString(), wxDefaultPosition,
                                     wxSize(-1, 60), wxTE_MULTILINE);
    // The fields hold no more than a poll file may, so what is saved opens again.
    v7::common::LimitTextLength(*m_pQuestionText, kMaxPollTextLength);
    panelSizer->Add(m_pQuestionText, 0, wxEXPAND | wxALL, 5);
    panelSizer->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // This sizer has proportion 1, the only one in the panel, so it takes the spare height when
    // the window grows.
    m_pAnswerSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(m_pAnswerSizer, 1, wxEXPAND | wxALL, 5);
    // All rows are created once and start hidden. Sizers skip hidden windows, so unused rows take
    // no space, and showing one needs a new layout but no new control.
    for (int n = 0; n < AnswerRows::kRows; ++n) {
        AnswerRow& row = m_answerRows[n];
        row.sizer = new wxBoxSizer(wxHORIZONTAL);
        m_pAnswerSizer->Add(row.sizer, 0, wxEXPAND | wxALL, 0);
        // The check box pictures match the Multiple Answers mode preselected below.
        row.picture =
            new wxStaticBitmap(m_pEditPanel, ID_ANSWER_PICTURE + n, images.multipleAnswers[n],
                               wxDefaultPosition, wxSize(32, 15), 0);
        row.sizer->Add(row.picture, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row.text = new wxTextCtrl(m_pEditPanel, ID_ANSWER_TEXT + n, wxString());
        v7::common::LimitTextLength(*row.text, kMaxPollTextLength);
        row.sizer->Add(row.text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row.remove = new wxBitmapButton(m_pEditPanel, ID_ANSWER_REMOVE + n, images.remove);
        row.sizer->Add(row.remove, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row.picture->Show(false);
        row.text->Show(false);
        row.remove->Show(false);
    }
    // This stretching spacer absorbs the height the visible rows leave over and keeps them at the
    // top.
    m_pAnswerSizer->Add(5, 5, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    panelSizer->Add(bottom, 0, wxEXPAND | wxALL, 5);
    auto* answerMode = new wxStaticBoxSizer(
        new wxStaticBox(m_pEditPanel, wxID_ANY, _("Answer Mode")), wxHORIZONTAL);
    bottom->Add(answerMode, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // wxRB_GROUP starts a new group and the next radio button joins it, so choosing one clears the
    // other.
    m_pSingleAnswer =
        new wxRadioButton(answerMode->GetStaticBox(), ID_SINGLE_ANSWER, _("Single Answer"),
                          wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    answerMode->Add(m_pSingleAnswer, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pMultipleAnswers =
        new wxRadioButton(answerMode->GetStaticBox(), ID_MULTIPLE_ANSWERS, _("Multiple Answers"));
    answerMode->Add(m_pMultipleAnswers, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // SetValue sends no event for a radio button or a check box, so these defaults don't run the
    // handlers that react to a user's click.
    m_pMultipleAnswers->SetValue(true);
    auto* pollMode =
        new wxStaticBoxSizer(new wxStaticBox(m_pEditPanel, wxID_ANY, _("Poll Mode")), wxHORIZONTAL);
    bottom->Add(pollMode, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pIdentifyRespondent =
        new wxCheckBox(pollMode->GetStaticBox(), ID_IDENTIFY_RESPONDENT, _("Identify Respondent"));
    m_pIdentifyRespondent->SetValue(true);
    pollMode->Add(m_pIdentifyRespondent, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    panelSizer->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_pHint = new wxStaticText(m_pEditPanel, ID_HINT, wxString());
    m_pHint->SetForegroundColour(wxColour(200, 0, 0));
    panelSizer->Add(m_pHint, 0, wxEXPAND | wxALL, 5);
}

// Without force, the close event can be vetoed, so Exit takes the same path through OnCloseWindow
// as the title bar's close button.
void Quizcraft::OnExitClick(wxCommandEvent&) { Close(false); }

void Quizcraft::OnAboutClick(wxCommandEvent&) {
    wxAboutDialogInfo info;
    info.SetName(_("Quizcraft"));
    info.SetVersion(_("7.0"));
    info.SetDescription(_("\nQuizcraft for Dravenholtium.\n"));
    info.SetCopyright(
        _("Copyright (C) the Pellinord7 developers. Free to use within the organisation."));
    // A reserved example domain: the project keeps no web site of its own.
    info.SetWebSite("https://quizcraft.example/", _("Quizcraft on the web"));
    // Without an icon of its own the toolkit shows its missing-image picture.
    const wxIconBundle& icons = GetIcons();
    // The bundle is tested for emptiness before index 0 is read.
    if (!icons.IsEmpty() && icons.GetIconByIndex(0).IsOk()) info.SetIcon(icons.GetIconByIndex(0));
    m_pPrompts->AboutBox(info, this);
}

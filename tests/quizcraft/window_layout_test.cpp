/*
 * Checks the window as it stands right after startup: menus, toolbar, splitter, list columns,
 * controls and their enabled states, then the data passed to the About box. The WindowLayout tests
 * share a fixture that opens an untranslated window with no arguments. The translation test opens
 * its own, because the catalogue has to be installed before the window is built.
 */
#include "window_test_support.h"

#include "quizcraft_startup.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include "test_paths.h"
#include "wx_test_app.h"

namespace {

using namespace quizcraft_test;

// TearDown destroys the frame unconditionally, so a test using this fixture must leave the window
// open.
class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        m_script = std::make_shared<PromptScript>();
        m_frame = StartQuizcraft({}, std::make_unique<ScriptedPrompts>(m_script));
        Settle();
    }
    void TearDown() override {
        m_frame->Destroy();
        Settle();
        EXPECT_TRUE(m_script->answers.empty());
    }
    std::shared_ptr<PromptScript> m_script;
    Quizcraft* m_frame = nullptr;
};

TEST_F(WindowLayout, OpensWithTitleMenusToolsAndControls) {
    EXPECT_EQ(m_frame->GetId(), ID_QUIZCRAFT);
    EXPECT_EQ(m_frame->GetTitle(), "Quizcraft");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(), "");
    EXPECT_EQ(m_frame->GetStatusBar()->GetId(), ID_STATUSBAR);

    wxMenuBar* bar = m_frame->GetMenuBar();
    // This is an ASSERT because the menus are fetched by index below.
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    EXPECT_EQ(bar->GetMenuLabelText(1), "Edit");
    EXPECT_EQ(bar->GetMenuLabelText(2), "Help");
    const struct {
        int menu;
        int id;
        const char* label;
        const char* help;
    } items[] = {
        {0, ID_OPEN, "Open", "Open"},
        {0, ID_SAVE, "Save", "Save"},
        {0, ID_EXIT, "Exit", "Exit"},
        {1, ID_NEW, "New", "New question"},
        {1, ID_DELETE, "Delete", "Delete current question"},
        {1, ID_MOVE_UP, "Move Up", "Move selected question up"},
        {1, ID_MOVE_DOWN, "Move Down", "Move selected question down"},
        {2, ID_ABOUT, "About", "About"},
    };
    // Each item is looked up in the menu it belongs to, so an item placed in another menu is
    // reported as missing, with its label in the trace.
    for (const auto& item : items) {
        SCOPED_TRACE(item.label);
        wxMenuItem* menuItem = bar->GetMenu(item.menu)->FindItem(item.id);
        ASSERT_NE(menuItem, nullptr);
        // GetItemLabel returns the raw label including mnemonic and accelerator, whereas
        // GetItemLabelText strips them, so equality with the plain text rules both out.
        EXPECT_EQ(menuItem->GetItemLabel(), item.label);  // no accelerator
        EXPECT_EQ(menuItem->GetHelp(), item.help);
    }
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 4u);  // with a separator
    // New, Delete, Move Up and Move Down make four, and a separator makes five.
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 5u);

    wxToolBar* tools = m_frame->GetToolBar();
    EXPECT_EQ(tools->GetId(), ID_TOOLBAR);
    // Separators count as positions: six tools and two separators give the eight checked next.
    const int order[] = {ID_OPEN,   ID_SAVE,        wxID_SEPARATOR, ID_NEW,
                         ID_DELETE, wxID_SEPARATOR, ID_MOVE_UP,     ID_MOVE_DOWN};
    ASSERT_EQ(tools->GetToolsCount(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
        if (order[i] == wxID_SEPARATOR) {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), order[i]);
        // Tool and menu item share their texts as long as no catalogue is loaded. With the German
        // one they differ, as the translation test shows.
        EXPECT_EQ(tool->GetShortHelp(), bar->FindItem(order[i])->GetHelp());
        EXPECT_EQ(tool->GetLabel(), bar->FindItem(order[i])->GetItemLabelText());
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(48, 48));
    }

    auto* splitter = dynamic_cast<wxSplitterWindow*>(m_frame->FindWindow(ID_SPLITTER));
    ASSERT_NE(splitter, nullptr);
    EXPECT_TRUE(splitter->IsSplit());
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetMinimumPaneSize(), 150);
    // In a vertical split the first window is the left pane and the second the right one, so the
    // list stands to the left of the editing panel.
    EXPECT_EQ(splitter->GetWindow1()->GetId(), ID_QUESTION_LIST);
    EXPECT_EQ(splitter->GetWindow2()->GetId(), ID_EDIT_PANEL);

    auto* list = dynamic_cast<wxListCtrl*>(m_frame->FindWindow(ID_QUESTION_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColumnCount(), 3);
    // Column 0 carries the state image, column 1 the question number and column 2 the question
    // text.
    EXPECT_EQ(list->GetColumnWidth(0), 20);
    EXPECT_EQ(list->GetColumnWidth(1), 45);
    EXPECT_EQ(list->GetColumnWidth(2), 230);
    // Single selection is what lets the row helpers look for just one selected row.
    EXPECT_TRUE(list->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_TRUE(list->HasFlag(wxLC_NO_HEADER));
    EXPECT_EQ(ListRows(m_frame), 0);

    for (int id :
         {ID_QUESTION_TEXT, ID_SINGLE_ANSWER, ID_MULTIPLE_ANSWERS, ID_IDENTIFY_RESPONDENT, ID_HINT})
        EXPECT_NE(m_frame->FindWindow(id), nullptr) << id;
    // The hint needs its own lookup because its identifier is not unique, so FindWindow could
    // return another label.
    wxStaticText* hint = HintLabel(m_frame);
    ASSERT_NE(hint, nullptr);
    // GetRGB leaves out the alpha value, so only the colour itself is compared.
    EXPECT_EQ(hint->GetForegroundColour().GetRGB(), wxColour(200, 0, 0).GetRGB());
    // The answer rows already exist at this point but are hidden until there is a question to
    // edit.
    EXPECT_EQ(RowsShown(m_frame), 0);
    EXPECT_EQ(ControlText(m_frame, ID_MULTIPLE_ANSWERS), "Multiple Answers");
    EXPECT_EQ(ControlText(m_frame, ID_SINGLE_ANSWER), "Single Answer");
    EXPECT_EQ(ControlText(m_frame, ID_IDENTIFY_RESPONDENT), "Identify Respondent");

    // Back from maximised, as the window manager (when there is one) answers.
    m_frame->Maximize(false);
    // A window manager may apply the new size later, so the test keeps processing events until it
    // arrives instead of reading it once. The size last seen is printed on failure.
    EXPECT_TRUE(v7test::RunUntil([&] { return m_frame->GetSize() == wxSize(800, 700); }))
        << m_frame->GetSize().x << " x " << m_frame->GetSize().y;
}

TEST_F(WindowLayout, StartsWithEverythingButOpenNewExitAndAboutDisabled) {
    // Enabled states are worked out by update events, which a new window may not have had yet.
    UpdateUi(m_frame);
    for (int id : {ID_SAVE, ID_DELETE, ID_MOVE_UP, ID_MOVE_DOWN}) {
        EXPECT_FALSE(MenuEnabled(m_frame, id)) << id;
        EXPECT_FALSE(ToolEnabled(m_frame, id)) << id;
    }
    for (int id : {ID_OPEN, ID_NEW}) {
        EXPECT_TRUE(MenuEnabled(m_frame, id)) << id;
        EXPECT_TRUE(ToolEnabled(m_frame, id)) << id;
    }
    // Exit and About have no tool, so only their menu items are checked.
    EXPECT_TRUE(MenuEnabled(m_frame, ID_EXIT));
    EXPECT_TRUE(MenuEnabled(m_frame, ID_ABOUT));
    for (int id : {ID_QUESTION_TEXT, ID_SINGLE_ANSWER, ID_MULTIPLE_ANSWERS, ID_IDENTIFY_RESPONDENT})
        EXPECT_FALSE(ControlEnabled(m_frame, id)) << id;
}

TEST_F(WindowLayout, AboutBoxNamesTheProgramAndNoRealMaker) {
    Command(m_frame, ID_ABOUT);
    // The scripted prompts keep the About data instead of showing a dialog. If none came, the
    // optional is empty and must not be dereferenced below.
    ASSERT_TRUE(m_script->about.has_value());
    EXPECT_EQ(m_script->about->GetName(), "Quizcraft");
    EXPECT_EQ(m_script->about->GetVersion(), "7.0");
    EXPECT_EQ(m_script->about->GetDescription(), "\nQuizcraft for Dravenholtium.\n");
    EXPECT_FALSE(m_script->about->GetCopyright().empty());
    EXPECT_TRUE(m_script->about->GetWebSiteURL().EndsWith(".example/"));
    // The program's own picture, not the toolkit's missing-image one.
    ASSERT_TRUE(m_script->about->HasIcon());
    EXPECT_TRUE(m_script->about->GetIcon().IsOk());
    EXPECT_EQ(m_script->about->GetIcon().GetWidth(), 48);
}

// This does not use the WindowLayout fixture, whose SetUp would build the window before the
// catalogue is loaded.
TEST(WindowTranslation, TheCatalogueTranslatesTheWindow) {
    // The build compiles the German catalogue into the program folder, where the
    // application's locale finds it.
    auto* translations = new wxTranslations;
    // Set takes ownership of the object, so it is not deleted here. The search path and the
    // language must both be set before AddCatalog looks for the file.
    wxTranslations::Set(translations);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString(v7test::ProgramDir()) + "/lang");
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("quizcraft"));

    auto script = std::make_shared<PromptScript>();
    Quizcraft* frame = StartQuizcraft({}, std::make_unique<ScriptedPrompts>(script));
    Settle();
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(0), "Datei");
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ID_NEW)->GetHelp(), "Neue Frage");
    // Tooltips stay in English.
    EXPECT_EQ(frame->GetToolBar()->FindById(ID_NEW)->GetShortHelp(), "New question");
    Command(frame, ID_NEW);
    Type(frame, ID_ANSWER_TEXT, "a");
    // The hint is produced while editing, so this covers texts set after the window was built as
    // well as the menu labels.
    EXPECT_EQ(ControlText(frame, ID_HINT), "Bitte eine Frage angeben.");
    frame->Destroy();
    Settle();
    // The translations are global to the process. Without this, windows opened by later tests
    // would be in German.
    wxTranslations::Set(nullptr);
}

}  // namespace

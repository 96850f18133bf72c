/*
 * Backs the menu tests with a real player frame whose engine, prompts and message boxes are
 * replaced by recording doubles. SetUp installs an engine factory, OpenRecording builds the frame
 * and waits for playback, and Send then drives it with menu events. What the frame did is read
 * back from the engine's notes, from the prompts and boxes, and from info.xml in the work folder.
 * The profile, the chapter manager and the frame's static hooks are shared by the whole process,
 * so SetUp and TearDown both reset state there. The free functions at the end read durations and
 * chapter values without needing the frame.
 */
#include "menu_road_support.h"

#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstdlib>
#include <sstream>

#include "util/player_ids.h"
#include "document/chapter_navigation.h"
#include "document/extract_files_thread.h"
#include "document/pl7_info_profile.h"
#include "player_test_support.h"
#include "wx_test_app.h"

namespace menu_road {

namespace fs = std::filesystem;

namespace {

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Looks at direct children only and returns the first match. A null parent gives null, so lookups
// can be chained without a check at each step.
wxXmlNode* ChildElement(wxXmlNode* parent, const wxString& name) {
    for (wxXmlNode* child = parent ? parent->GetChildren() : nullptr; child;
         child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
    return nullptr;
}

// The Chapter element of that ID in a parsed info.xml, or the Recording element for 0.
wxXmlNode* ChapterElement(wxXmlDocument& document, const std::string& infoXml, int chapterId) {
    wxMemoryInputStream stream(infoXml.data(), infoXml.size());
    if (!document.Load(stream)) return nullptr;
    wxXmlNode* recording = ChildElement(document.GetRoot(), "Recording");
    if (chapterId == 0) return recording;
    for (wxXmlNode* chapter = recording ? recording->GetChildren() : nullptr; chapter;
         chapter = chapter->GetNext()) {
        if (chapter->GetType() != wxXML_ELEMENT_NODE || chapter->GetName() != "Chapter") continue;
        wxXmlNode* id = ChildElement(chapter, "ID");
        // The ID is compared as text, so chapter 2 matches "2" but not "02".
        if (id && id->GetNodeContent() == wxString::Format("%d", chapterId)) return chapter;
    }
    return nullptr;
}

}  // namespace

bool MediaNotingEngine::OpenPrimary(const wxString& path) {
    {
        // The inner block releases the lock before the base class runs. The note is made first, so
        // an opening that fails is listed too.
        std::lock_guard<std::mutex> guard(m_lock);
        m_opened.push_back("primary " + Utf8(wxFileName(path).GetFullName()));
    }
    return FakePlaybackEngine::OpenPrimary(path);
}

bool MediaNotingEngine::OpenSecondary(const wxString& path) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_opened.push_back("secondary " + Utf8(wxFileName(path).GetFullName()));
    }
    return FakePlaybackEngine::OpenSecondary(path);
}

// Returns a copy taken under the lock, so the caller can go through it while the engine notes
// further media.
std::vector<std::string> MediaNotingEngine::Opened() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_opened;
}

void MediaNotingEngine::ClearOpened() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_opened.clear();
}

int ScriptedPrompts::MessageBox(wxWindow*, const wxString& text, const wxString& caption, long) {
    asked.push_back(Utf8(caption) + ": " + Utf8(text));
    if (answers.empty()) return wxID_CANCEL;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

wxString ScriptedPrompts::ChooseFile(wxWindow*, const wxString& message, const wxString&, long) {
    asked.push_back("file: " + Utf8(message));
    if (files.empty()) return wxString();
    const std::string path = files.front();
    files.pop_front();
    return wxString::FromUTF8(path);
}

NotedBoxes::NotedBoxes() { SetMessageBox(this); }
NotedBoxes::~NotedBoxes() { SetMessageBox(nullptr); }
void NotedBoxes::ShowMessage(const std::string& text, const std::string& caption) {
    shown.push_back(caption + ": " + text);
}

void FrameRoadTest::SetUp() {
    // Both singletons outlive a single test, so what an earlier one left in them is dropped before
    // a frame exists.
    player::PL7InfoProfile::GetInstance()->Close();
    player::ChapterNodeManager::GetInstance()->Clear();
    LumoraPlayerFrame::SetEngineFactory([this]() -> std::unique_ptr<IPlaybackEngine> {
        auto engine = std::make_unique<MediaNotingEngine>();
        // The caller of the factory owns the engine; m_engine only observes it and dangles once
        // that owner lets it go.
        m_engine = engine.get();
        return engine;
    });
}

void FrameRoadTest::TearDown() {
    if (m_frame) {
        m_frame->SetModified(false);
        m_frame->Destroy();
    }
    // Destroy may defer the deletion to the event loop, and the weak reference turns null when the
    // frame is really gone. The document is closed only after that wait.
    v7test::RunUntil([this] { return !m_frame; });
    player::StopAllExtractions();
    player::PL7InfoProfile::GetInstance()->Close();
    player::ChapterNodeManager::GetInstance()->Clear();
    LumoraPlayerFrame::SetEngineFactory(nullptr);
    LumoraPlayerFrame::SetCommandLine({});
}

void FrameRoadTest::OpenRecording(const std::string& zyph) {
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(fs::exists(zyph)) << zyph;
    LumoraPlayerFrame::SetCommandLine({wxString::FromUTF8(zyph)});
    m_frame =
        new LumoraPlayerFrame(nullptr, ID_LUMORAPLAYERFRAME, "Fiddlenark Player", wxDefaultPosition,
                              wxSize(1000, 760), LumoraPlayerFrame::kStyle);
    // The frame is given addresses of fixture members, so it must be gone before the fixture is.
    m_frame->SetPrompts(&m_prompts);
    m_frame->SetChapterSource(&m_source);
    m_frame->SetTrimming(&m_trimming);
    m_frame->Show();
    ASSERT_TRUE(v7test::RunUntil([this] {
        // The document check comes first, so m_engine is not touched while no document is open.
        return m_frame->IsDocumentOpened() && m_engine->IsPlaying() &&
               player::ChapterNodeManager::GetInstance()->GetCurrentChapterIndex() == 0;
    })) << "opened and playing the first chapter";
    v7test::RunEvents(100);
}

void FrameRoadTest::Send(int id, int value) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    event.SetInt(value);
    // ProcessEvent runs the handler before it returns, so a command that opens a modal dialog
    // comes back only after that dialog ends.
    m_frame->GetEventHandler()->ProcessEvent(event);
}

void FrameRoadTest::GoToChapter(int position) {
    // Forgets earlier media, so Opened() afterwards lists only what was opened since this jump.
    m_engine->ClearOpened();
    Send(ChapterItemId(position));
    ASSERT_TRUE(v7test::RunUntil([&] {
        return player::ChapterNodeManager::GetInstance()->GetCurrentChapterIndex() == position &&
               m_engine->IsOpened();
    })) << "chapter "
        << position + 1;
    v7test::RunEvents(100);
}

fs::path FrameRoadTest::WorkDir() const {
    return Utf8(player::PL7InfoProfile::GetInstance()->GetWorkDir());
}

std::string FrameRoadTest::DiskInfo() const {
    return player_test::ReadFile(WorkDir() / "info.xml");
}

double ProbedSeconds(const fs::path& file) {
    // The options reduce the output to a bare number, so "3.000000" is read as 3.0.
    const player_test::CommandResult probe = player_test::RunCommand(
        "ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 '" +
        file.string() + "'");
    if (probe.nStatus != 0) return -1.0;
    return std::strtod(probe.strOutput.c_str(), nullptr);
}

std::string ChapterValue(const std::string& infoXml, int chapterId, const std::string& path) {
    wxXmlDocument document;
    wxXmlNode* node = ChapterElement(document, infoXml, chapterId);
    std::stringstream steps(path);
    std::string step;
    // Each step goes one level down, and a missing element ends the walk with an empty result.
    // With chapterId 0, "TotalDuration" is looked up directly under Recording.
    while (node && std::getline(steps, step, '/'))
        node = ChildElement(node, wxString::FromUTF8(step));
    return node ? Utf8(node->GetNodeContent()) : std::string();
}

std::vector<std::string> ChapterScenes(const std::string& infoXml, int chapterId) {
    wxXmlDocument document;
    std::vector<std::string> scenes;
    wxXmlNode* list = ChildElement(ChapterElement(document, infoXml, chapterId), "Scenes");
    for (wxXmlNode* scene = list ? list->GetChildren() : nullptr; scene; scene = scene->GetNext()) {
        // Skips the text nodes between elements; an element of whatever name counts as a scene.
        if (scene->GetType() != wxXML_ELEMENT_NODE) continue;
        wxXmlNode* start = ChildElement(scene, "StartTime");
        wxXmlNode* end = ChildElement(scene, "EndTime");
        // A missing time leaves its side blank: 0 and 999 give "0-999", and 0 without an end gives
        // "0-".
        scenes.push_back(Utf8(start ? start->GetNodeContent() : wxString()) + "-" +
                         Utf8(end ? end->GetNodeContent() : wxString()));
    }
    return scenes;
}

}  // namespace menu_road

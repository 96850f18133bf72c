#pragma once
// A data panel for tests of the misc panel's model, presentation and
// visitors: each call is noted as text in call order.

#include <wx/string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logic/misc_view.h"

namespace misc_test {

inline std::string U8(const wxString& text) { return text.utf8_string(); }

class RecordingMiscView : public IMiscView {
public:
    std::vector<std::string> m_calls;
    int m_nShownPage = 0;
    wxWindow* m_pRender = nullptr;  // what every page gives as its render window

    void Note(const std::string& call) { m_calls.push_back(call); }
    bool Has(const std::string& call) const {
        return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end();
    }
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(m_calls.begin(), m_calls.end(), call));
    }
    size_t CountPrefix(const std::string& prefix) const {
        return static_cast<size_t>(
            std::count_if(m_calls.begin(), m_calls.end(),
                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    int GetShownPageKind() override { return m_nShownPage; }
    void* GetRenderParent(int kind) override {
        return kind >= 1 && kind <= 3 ? m_pRender : nullptr;
    }
    void LoadWebBrowserEvent(int v) override { Note("LoadWeb " + std::to_string(v)); }
    int ShowPage(int kind) override {
        m_nShownPage = kind;
        Note("Page " + std::to_string(kind));
        return 1;
    }
    int GetPanelHandleEvent(int kind) override { return kind * 100; }
    void OnGainPresenterEvent() override { Note("GainPresenter"); }
    void OnLosePresenterEvent() override { Note("LosePresenter"); }
    void OnPresenterTabItemChanged(int item) override { Note("Tab " + std::to_string(item)); }
    int ViewSlot9(int) override { return 0; }
    int ViewSlot10() override { return 0; }
    int ViewSlot11(int) override { return 0; }
    int ViewSlot12() override { return 0; }
    void DrawScreenShare(const void*, int length, int first, int second) override {
        Note("Draw " + std::to_string(length) + " " + std::to_string(first) + " " +
             std::to_string(second));
    }
    void OnScreenShareFlushed() override { Note("ShareFlushed"); }
    void OnScreenShareStarted() override { Note("ShareStarted"); }
    void OnParticipantsStateChanged() override { Note("UsersChanged"); }
    void OnScreenShareStopped() override { Note("ShareStopped"); }
    void OnScreenHolderChanged(bool f) override { Note(std::string("Holder ") + (f ? "1" : "0")); }
    int ViewSlot19(int) override { return 7; }
    int ViewSlot20() override { return 7; }
    bool RenderSecondVideo(const tagSecondEyeVideoData*) override {
        Note("RenderSecond");
        return true;
    }
    void ShowSecondVideo(int a, int b, int own) override {
        Note("ShowSecond " + std::to_string(a) + " " + std::to_string(b) + " " +
             std::to_string(own));
    }
    void OnSecondVideoStopped(int v) override { Note("SecondStopped " + std::to_string(v)); }
    void StopSecondVideoOnPanel() override { Note("StopSecondOnPanel"); }
    void SetSecondVideoDuration(int a, int s) override {
        Note("Duration " + std::to_string(a) + " " + std::to_string(s));
    }
    void SetSecondVideoDurationText(const wxString& t) override { Note("DurationText " + U8(t)); }
    void SetSecondVideoProgress(int s) override { Note("Progress " + std::to_string(s)); }
    void SetSecondVideoMeter(float level) override {
        Note("Meter " + std::to_string(static_cast<int>(level * 100)));
    }
    void SetSecondVideoSpeakerVolume(int v) override { Note("Volume " + std::to_string(v)); }
    void SetSecondVideoPlayerState(int s) override { Note("PlayerState " + std::to_string(s)); }
    void ReceiveFile(int userId, const wxString& sender, int fileId, int size, const wxString& name,
                     const wxString& url) override {
        Note("File " + std::to_string(userId) + " " + U8(sender) + " " + std::to_string(fileId) +
             " " + std::to_string(size) + " " + U8(name) + " " + U8(url));
    }
    void FileProgress(int userId, int a, int b) override {
        Note("FileProgress " + std::to_string(userId) + " " + std::to_string(a) + " " +
             std::to_string(b));
    }
    void FileCancelled(int userId, int fileId) override {
        Note("FileCancelled " + std::to_string(userId) + " " + std::to_string(fileId));
    }
    void AddFileTransferUser(int id, const wxString& n) override {
        Note("AddFileUser " + std::to_string(id) + " " + U8(n));
    }
    void RemoveFileTransferUser(int id, const wxString& n) override {
        Note("RemoveFileUser " + std::to_string(id) + " " + U8(n));
    }
    void PollVote(int voter, int poll) override {
        Note("Vote " + std::to_string(voter) + " " + std::to_string(poll));
    }
    void OnConfModeChanged(int mode) override { Note("Mode " + std::to_string(mode)); }
    void OnAppShareClosed(int userId) override { Note("AppShareClosed " + std::to_string(userId)); }
    void ShowRemoteShare() override { Note("RemoteShare"); }
    void OnShareFlushed() override { Note("Flushed"); }
    void SetFullAppShareView(bool f) override {
        Note(std::string("FullAppShare ") + (f ? "1" : "0"));
    }
    void OnHostChanged(int id, bool host) override {
        Note("Host " + std::to_string(id) + " " + (host ? "1" : "0"));
    }
    void OnMarkerEnded() override { Note("MarkerEnded"); }
    void SetFileTransferUsers(const std::vector<FileTransferUser>& users) override {
        Note("FileUsers " + std::to_string(users.size()));
    }
};

}  // namespace misc_test

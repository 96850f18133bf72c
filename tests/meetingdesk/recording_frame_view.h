#pragma once
// A frame view for tests of the frame model, its presentation and the
// visitors that drive them: it notes each call instead of showing anything.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "logic/core/message_args.h"
#include "logic/iframe_view.h"

namespace frame_test {

inline std::string Utf8(const wxString& text) { return text.utf8_string(); }

// Every call made on the frame, as text in call order; the local video line,
// which follows every button change, is kept apart.
class RecordingFrameView : public IFrameView {
public:
    std::vector<std::string> m_calls;
    std::string m_videoInfo;
    int m_videoInfoCount = 0;
    bool m_bViewFlag = false;
    std::vector<int> m_starts;  // the values of the connection starts
    void Note(const std::string& call) { m_calls.push_back(call); }
    // Only the button calls, in order.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> out;
        for (const auto& call : m_calls)
            if (call.rfind("Check ", 0) == 0 || call.rfind("Command ", 0) == 0 ||
                call.rfind("Tool ", 0) == 0)
                out.push_back(call);
        return out;
    }
    bool Has(const std::string& call) const {
        return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end();
    }
    size_t IndexOf(const std::string& call) const {
        return static_cast<size_t>(std::find(m_calls.begin(), m_calls.end(), call) -
                                   m_calls.begin());
    }

    using IFrameView::ShowConnectStatus;
    void ShowConnectStatus(const ChannelConnectionPara&) override { Note("ConnectPara"); }
    void ShowConnectStatus(const ConnectionParaAdvisor& channel) override {
        Note("Connect " + std::to_string(channel.GetResult()) + " " +
             std::to_string(channel.GetChannelType()) + " " + Utf8(channel.GetServerText()) + ":" +
             std::to_string(channel.GetPort()));
    }
    void UpdateToolState(int index, int flag) override {
        Note("Tool " + std::to_string(index) + " " + std::to_string(flag));
    }
    void UpdateButtonCheck(int index, int state) override {
        Note("Check " + std::to_string(index) + " " + std::to_string(state));
    }
    void SetCommandState(int index, int state) override {
        Note("Command " + std::to_string(index) + " " + std::to_string(state));
    }
    void* GetPreviewRenderHandle() override { return nullptr; }
    void ShowLocalWnds(bool show) override { Note(std::string("LocalWnds ") + (show ? "1" : "0")); }
    void UpdateHostControlMenu(int mode) override { Note("HostMenu " + std::to_string(mode)); }
    void UpdateAudioMeterEvent(int level) override { Note("Meter " + std::to_string(level)); }
    void ParticpantEnterEvent(int id, const wxString& t) override {
        Note("Enter " + std::to_string(id) + " " + Utf8(t));
    }
    void ParticpantLeaveEvent(int id, const wxString& t) override {
        Note("Leave " + std::to_string(id) + " " + Utf8(t));
    }
    void UpdateMicVolumeEvent(int v) override { Note("MicVolume " + std::to_string(v)); }
    void UpdateSpeakerVolumeEvent(int v) override { Note("SpeakerVolume " + std::to_string(v)); }
    void UpdateMicMuteEvent(bool) override {}
    void UpdateSpeakerMuteEvent(bool m) override {
        Note(std::string("SpeakerMute ") + (m ? "1" : "0"));
    }
    void UnusedOperation15(int) override {}
    void UnusedOperation16(int) override {}
    void UnusedOperation17(int) override {}
    void UnusedOperation18(int) override {}
    void BuildCaptureSizeMenu(int) override { Note("CaptureMenu"); }
    void OnEnterConferenceResult(bool ok, const wxString& t) override {
        Note(std::string("Entered ") + (ok ? "1" : "0") + " " + Utf8(t));
    }
    void EndWithMessage(const wxString& t) override { Note("Exit " + Utf8(t)); }
    void ExitQuietly() override { Note("ExitQuietly"); }
    void OnGainPresenter() override { Note("GainPresenter"); }
    void OnLosePresenter() override { Note("LosePresenter"); }
    void OnGainHost() override { Note("GainHost"); }
    void OnLoseHost() override { Note("LoseHost"); }
    void SetVideoInfo(const wxString& title, const wxString& detail) override {
        m_videoInfo = Utf8(title) + "|" + Utf8(detail);
        ++m_videoInfoCount;
    }
    void ShowNotice(const wxString& t) override { Note("Notice " + Utf8(t)); }
    // The invitations' texts and users, in order.
    std::vector<std::pair<std::string, int>> m_invitations;
    void ShowInviteRequest(int kind, const wxString& text, int userId) override {
        Note("Invitation " + std::to_string(kind));
        m_invitations.emplace_back(Utf8(text), userId);
    }
    void RefreshLayout() override { Note("RefreshLayout"); }
    void ExitBigConferenceView() override { Note("ExitBigView"); }
    void RefreshModeMenu() override { Note("ModeMenu"); }
    void ChangeLayout(int commandId) override { Note("ViewCommand " + std::to_string(commandId)); }
    void OpenShareView(const wxString& path) override { Note("OpenShareView " + Utf8(path)); }
    void ReturnToAppBar() override {}
    void CloseShareView(bool) override { Note("CloseShareView"); }
    // The share rectangles and the app-bar kind the frame reports.
    wxRect m_shareRect;
    wxRect m_shareWindowRect;
    bool m_bAppBarKind1 = false;
    wxRect GetShareRect(int) override { return m_shareRect; }
    void ShowConferenceQuality(const wxString&) override {}
    void UpdateRecordState(int, const wxString&, const wxString&) override {}
    void ShowRecordNotice(bool fileLink, bool folderLink) override {
        Note(std::string("RecordNotice ") + (fileLink ? "1" : "0") + " " +
             (folderLink ? "1" : "0"));
    }
    void SetMicWasOffForMedia(bool) override {}
    bool WasMicOffForMedia() override { return false; }
    void EnableMicrophone(bool) override {}
    void RebuildCaptureSizeMenu() override { Note("RebuildCaptureMenu"); }
    void ShowPresenterTip(int id, bool gained) override {
        Note("PresenterChanged " + std::to_string(id) + " " + (gained ? "1" : "0"));
    }
    wxRect GetShareWindowRect() override { return m_shareWindowRect; }
    bool IsHostSecondVideoOn() override { return m_bViewFlag; }
    bool IsAppBarKind1() override { return m_bAppBarKind1; }
    void NotifyPipe(int kind, int value, int flag) override {
        Note("Pipe " + std::to_string(kind) + " " + std::to_string(value) + " " +
             std::to_string(flag));
    }
    void RestartConference() override { Note("Restart"); }
    // The "Follow layout" item's check (unchecked unless a test says otherwise).
    bool m_bFollowLayout = false;
    bool IsFollowLayout() override { return m_bFollowLayout; }
    void SendParticipantSummary() override { Note("Summary"); }
    void StartConnection(int value) override { m_starts.push_back(value); }
};

}  // namespace frame_test

#pragma once
// The page event: what a page asked for, or what a transfer or poll thread
// of a page window has to say. Worker threads post copies of it (to the
// window itself or to its parent); the GUI thread handles them.

#include <wx/event.h>

#include <cstdint>
#include <vector>

class wxWebBrowserWinEvent;
wxDECLARE_EVENT(wxEVT_WEBBROWSERWIN, wxWebBrowserWinEvent);

// The kind is the integer; the command's first number is the argument. The
// other values by kind (numbers are 64-bit, sizes included):
//   10 offer an uploaded file   numbers {file id, total}, texts {name, token}, receivers
//   11 upload progress          numbers {file id, total, done}
//   12 upload cancelled         numbers {file id}
//   13 upload failed            numbers {file id, code}
//   14 upload to continue       numbers {file id}
//   15 download progress        to the window: numbers {key, total, done};
//                               to the parent: numbers {sender's file id, sender, done, total}
//   16 download cancelled       to the window: numbers {key}; to the parent: {sender's file id,
//   sender} 17 download failed          numbers {key, code} 18 download to queue again  numbers
//   {key} 23 poll reply               numbers {second argument}, texts = the request's poll ids 24
//   page message, 29 transfer failure: the string 26 replies waiting          texts = the request's
//   poll ids
class wxWebBrowserWinEvent : public wxNotifyEvent {
public:
    enum {
        kNone = 0,
        kShowStartPanel = 1,
        kShowSlidePanel = 2,
        kOpenSlide = 3,
        kShowScreenPanel = 4,
        kStartScreenShare = 5,
        kShowSecondaryVideoPanel = 6,
        kOpenSecondaryVideo = 7,
        kShowFilePanel = 8,
        kOpenSendfile = 9,
        kFileOfferAdded = 10,
        kUploadProgress = 11,
        kUploadCancelled = 12,
        kUploadFailed = 13,
        kUploadContinue = 14,
        kFileProgress = 15,
        kDownloadCancelled = 16,
        kDownloadFailed = 17,
        kDownloadRequeue = 18,
        kShowPollPanel = 20,
        kNewPoll = 21,
        kImportPoll = 22,
        kPollReply = 23,
        kMessageBox = 24,
        kRepliesWaiting = 26,
        kOpenSecondaryDevice = 27,
        kChangeConfMode = 28,
        kTransferError = 29
    };

    explicit wxWebBrowserWinEvent(wxEventType type = wxEVT_WEBBROWSERWIN, int id = 0)
        : wxNotifyEvent(type, id) {}
    wxEvent* Clone() const override { return new wxWebBrowserWinEvent(*this); }

    [[nodiscard]] int GetArgument() const { return m_nArgument; }
    void SetArgument(int value) { m_nArgument = value; }
    // The i-th number or text; 0 or empty past the end.
    [[nodiscard]] int64_t GetNumber(size_t i) const {
        return i < m_numbers.size() ? m_numbers[i] : 0;
    }
    [[nodiscard]] wxString GetText(size_t i) const {
        return i < m_texts.size() ? m_texts[i] : wxString();
    }
    [[nodiscard]] const std::vector<wxString>& GetTexts() const { return m_texts; }
    void SetNumbers(std::vector<int64_t> numbers) { m_numbers = std::move(numbers); }
    void SetTexts(std::vector<wxString> texts) { m_texts = std::move(texts); }
    [[nodiscard]] const std::vector<uint16_t>& GetReceivers() const { return m_receivers; }
    void SetReceivers(std::vector<uint16_t> receivers) { m_receivers = std::move(receivers); }

private:
    int m_nArgument = 0;
    std::vector<int64_t> m_numbers;
    std::vector<wxString> m_texts;
    std::vector<uint16_t> m_receivers;
};

// What the page window's parts need of the window: page calls and message
// boxes on the GUI thread, posts from any thread. Tests give the parts a
// recording host in its place.
class IPageHost {
public:
    virtual ~IPageHost() = default;
    virtual void RunScript(const wxString& script) = 0;
    // A copy of the event goes to the window (its GUI-thread handler) or to
    // its parent; callable from any thread.
    virtual void PostToSelf(const wxWebBrowserWinEvent& event) = 0;
    virtual void PostToParent(const wxWebBrowserWinEvent& event) = 0;
    // A modal message box (wxOK with an icon flag).
    virtual void ShowMessage(const wxString& text, const wxString& caption, long style) = 0;
};

// A page event of a kind with its numbers.
inline wxWebBrowserWinEvent MakePageEvent(int id, int kind, std::vector<int64_t> numbers = {}) {
    wxWebBrowserWinEvent event(wxEVT_WEBBROWSERWIN, id);
    event.SetInt(kind);
    event.SetNumbers(std::move(numbers));
    return event;
}

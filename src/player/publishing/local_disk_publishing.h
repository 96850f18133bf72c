// The local road's two partners as the player has them: the publication dialog with
// its MP3 conversion (ConvertMP4ToMP3Dlg) and the folder publisher (PublishToLocal).
#pragma once

#include <functional>

#include "publishing/network_publishing.h"

class wxDialog;

namespace player {

class LocalDiskPublishing : public ILocalPublishing {
public:
    // Shows a dialog modally; its result.
    using DialogRunner = std::function<int(wxDialog& dialog)>;
    // A box with an OK button (the publisher's notice of the template's pictures).
    using MessageFunction = std::function<void(const wxString& text, const wxString& caption)>;

    LocalDiskPublishing(DialogRunner runner, MessageFunction message)
        : m_fnRun(std::move(runner)), m_fnMessage(std::move(message)) {}

    // The dialog over parent (id 10062, "Publish to local disk", 420 x 300) on the
    // record; 5103 with its local-playback list in items, else 5104.
    int RunOptions(wxWindow* parent, PublishInfo& record,
                   std::vector<LocalPlaybackEntry>& items) override;
    // PublishToLocal::Publish: 1 on success, else 0 with its reason in GetFailure.
    int PublishLocal(const std::vector<LocalPlaybackEntry>& items, const wxString& folder,
                     const wxString& fileName) override;
    [[nodiscard]] wxString GetFailure() const override { return m_strFailure; }

private:
    DialogRunner m_fnRun;
    MessageFunction m_fnMessage;
    wxString m_strFailure;
};

}  // namespace player

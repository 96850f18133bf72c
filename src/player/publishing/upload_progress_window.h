// The window that shows a running upload. It does not block the player; its Cancel
// button ends the upload through the handler its owner gives it.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

namespace player {

class IUploadProgressWindow {
public:
    // Closes and destroys the window.
    virtual ~IUploadProgressWindow() = default;
    virtual void Show() = 0;
    // 0 to 100, with the text under the bar (an empty text keeps the message).
    virtual void Update(int percent, const wxString& text) = 0;
    // Called on the GUI thread once after the user pressed Cancel.
    virtual void SetCancelHandler(std::function<void()> handler) = 0;
};

using UploadProgressWindowFactory = std::function<std::unique_ptr<IUploadProgressWindow>()>;

// The toolkit's progress dialog without parent: "Publishing progress", "Uploading
// file...", range 100, Cancel, hidden at the end, estimated and remaining time,
// centred, at least 320 × 180. A timer watches its Cancel button.
std::unique_ptr<IUploadProgressWindow> CreateUploadProgressDialog();

}  // namespace player

#include "util/player_helpers.h"

#include <wx/gdicmn.h>
#include <wx/event.h>
#include <wx/intl.h>

#include "config/message_box.h"

wxString FormatPlayTime(int seconds) {
    return wxString::Format("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

void ShowMessage(int kind, const wxString& text) {
    const char* caption = nullptr;
    const char* format = nullptr;
    MessageIcon icon = MessageIcon::kInformation;
    switch (kind) {
        case kPlayerWarning:
            caption = "Warning";
            format = "Warning : %s";
            icon = MessageIcon::kExclamation;
            break;
        case kPlayerError:
            caption = "Error";
            format = "Error : %s";
            icon = MessageIcon::kError;
            break;
        case kPlayerInformation:
            caption = "Information";
            format = "Information : %s";
            icon = MessageIcon::kInformation;
            break;
        default:
            return;
    }
    // The presenter translates the caption; the format is filled in untranslated.
    const wxString message = wxString::Format(format, text);
    GetMessageBox().ShowMessageWithIcon(message.utf8_string(), caption, icon);
}

wxRect FitRectToAspect(const wxRect& rect, int pictureWidth, int pictureHeight) {
    const int w = rect.GetWidth();
    const int h = rect.GetHeight();
    if (w <= 0 || h <= 0) return wxRect(0, 0, 0, 0);
    // A picture without a size (an audio-only medium, a picture not read yet) has no
    // aspect to keep: the rectangle stays as it is rather than being divided by zero.
    if (pictureWidth <= 0 || pictureHeight <= 0) return rect;
    wxRect result = rect;
    // 64-bit products: a picture side times a window side can pass 2^31.
    if (int64_t(h) * pictureWidth < int64_t(w) * pictureHeight) {
        const int newWidth = int(int64_t(h) * pictureWidth / pictureHeight);
        const int d = (newWidth - w) / 2;
        result.Inflate(d, 0);
    } else {
        const int newHeight = int(int64_t(w) * pictureHeight / pictureWidth);
        const int d = (newHeight - h) / 2;
        result.Inflate(0, d);
    }
    return result;
}

int PixelFormatForDepth(int depth) {
    switch (depth) {
        case 8:
            return -2;
        case 16:
            return 8;
        case 24:
            return 6;
        case 32:
            return 7;
        default:
            return 6;
    }
}

int PixelFormatForScreen() { return PixelFormatForDepth(wxDisplayDepth()); }

void FreeQueuedPayloads(wxList* pending, wxCriticalSection& lock) {
    wxCriticalSectionLocker locker(lock);
    if (!pending) return;
    for (wxList::compatibility_iterator node = pending->GetFirst(); node; node = node->GetNext()) {
        auto* event = dynamic_cast<wxCommandEvent*>(static_cast<wxEvent*>(node->GetData()));
        if (!event) continue;
        delete event->GetClientObject();
        event->SetClientObject(nullptr);
    }
}

// What the opening of a recording asks of the player's main frame. The frame's own
// helper object implements IMainFrameHelper; the frame itself is reached as the event
// handler that the application registers here, the way every part of the player finds
// the one main frame.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

namespace player {

class IMainFrameHelper {
public:
    virtual ~IMainFrameHelper() = default;
    // Remembers the path of the document being opened.
    virtual void SetDocumentPath(const wxString& path) = 0;
    // Shows the frame's "Open file" progress dialog; false when it cannot be shown.
    virtual bool ShowOpenProgress() = 0;
    // Takes the progress dialog away and lets the frame repaint.
    virtual void CloseOpenProgress() = 0;
    // With true the frame holds a document from now on; nothing with false.
    virtual void SetDocumentOpened(bool started) = 0;
    // The work folder an unpacking now runs into: an opening that fails from here on
    // removes it.
    virtual void SetExtractionFolder(const wxString& folder) { (void)folder; }
};

// The main frame's event handler: menu commands are processed by it at once, and the
// unpacking posts its 11001 events to it. Null while there is no frame. GUI thread only.
wxEvtHandler* GetMainFrameHandler();
void SetMainFrameHandler(wxEvtHandler* frame);

// Has the frame process a menu command at once; false without a frame or when no
// handler took it.
bool SendMenuCommandToMainFrame(int id);

}  // namespace player

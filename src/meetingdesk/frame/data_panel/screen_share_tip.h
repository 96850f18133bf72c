#pragma once
// What the data panel needs of the floating tip window of the local screen
// share: shown and hidden, fed the participant list, its "Mark" box cleared,
// closed. The window is the screen-share tip window unless a factory is
// installed in its place (tests install recording ones).

#include <functional>
#include <vector>

class IUser;
class MiscPanelPresentation;
class wxWindow;

class IScreenShareTip {
public:
    virtual ~IScreenShareTip() = default;
    virtual void ShowTip(bool show) = 0;
    // The users are the caller's; the tip copies what it keeps.
    virtual void SetUserList(const std::vector<IUser*>& users) = 0;
    virtual void ClearMark() = 0;
    // Closes the window; the pointer is not used afterwards.
    virtual void CloseTip() = 0;
    // Called once when the window goes by itself (its close button), so that
    // its owner forgets it.
    virtual void SetOnClosed(std::function<void()> /*onClosed*/) {}
};

using ScreenShareTipFactory =
    std::function<IScreenShareTip*(wxWindow* parent, MiscPanelPresentation* presentation)>;
void SetScreenShareTipFactory(ScreenShareTipFactory factory);
IScreenShareTip* MakeScreenShareTip(wxWindow* parent, MiscPanelPresentation* presentation);

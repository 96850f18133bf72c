#pragma once
// The one place where the models send single participant and session
// commands to the engine. No state: built on the stack for one call. Each
// method takes the engine interface it needs from the mediator, returns false
// (or does nothing) when it is not there, and reports the engine's answer as
// true when it is 0 or more. GUI thread only.

#include <wx/string.h>

#include <functional>

class ConfCommandHelper {
public:
    ConfCommandHelper() = default;
    ~ConfCommandHelper() = default;

    bool CommandSlot1(int userId);         // make host
    bool CommandSlot2(int userId);         // make co-host
    bool CommandSlot3(int userId);         // make presenter; never for id 0
    bool CommandSlot4On(int userId);       // give the floor; never for id 0
    bool CommandSlot4Checked(int userId);  // take the floor away
    bool CommandSlot5(int userId);         // make plain participant
    bool CommandSlot6(int userId);         // make boss
    bool CommandSlot8(int userId);         // enable recording
    bool CommandSlot10(int userId);        // invite to present
    bool CommandSlot11();                  // accept an invitation to present
    bool CommandSlot13(int userId);        // invite to speak
    bool CommandSlot14();                  // accept an invitation to speak
    bool CommandSlot17(int userId);        // kick out
    bool CommandSlot21();                  // end the local application share
    bool CommandSlot25ForSelf();           // the sharer takes back control of his screen
    bool CommandSlot26On();
    bool CommandSlot26Off();
    bool CommandSlot47(int a, int b);
    bool CommandSlot48(int userId, bool open);
    bool CommandSlot66(int userId, bool locked);
    bool CommandSlot69(int value);
    bool CommandSlot73Mode1();  // ask the shown application share to close
    bool CommandSlot73Mode4();  // the same for the shown screen share
    bool CommandSlot73Mode2();  // the same for the shown second video
    bool CommandSlot80(int a, int b);
    void ControllerSlot54();
    void ControllerSlot55();
    // Sets a participant's name; sent as UTF-8.
    bool SendStringList(int userId, const wxString& name);
    bool SendCustomMessage(int receiver, int action, int selector);
    void ShowUserVideo(int userId, int channel, bool show);

    // Where custom messages go (the custom-command sender); none: false.
    using CustomSender = std::function<bool(int receiver, int action, int selector)>;
    static void SetCustomSender(CustomSender sender);
};

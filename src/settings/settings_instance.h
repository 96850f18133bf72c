#pragma once
// One interactive settings program per user: a second start finds the first,
// has it brought forward and ends.

#include <memory>

class wxApp;

class ISettingsInstanceCheck {
public:
    virtual ~ISettingsInstanceCheck() = default;
    // True when another settings program of this user already runs (this one
    // is to end); false when this one is the first and now holds the name.
    virtual bool AnotherIsRunning(wxApp* app) = 0;
};

// The check under the instance name "SETTINGS".
std::unique_ptr<ISettingsInstanceCheck> MakeSettingsInstanceCheck();

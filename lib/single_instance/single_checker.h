#pragma once
// Keeps a program to one running copy per user and instance name. The first
// copy holds the name and listens on a Unix socket in the user's own runtime
// folder; a later copy finds the name taken, pokes the first (which brings its
// top window to the front) and is told to end.
//
//   IVelSingleChecker* checker = CreateSingleChecker("UPDATER");
//   if (checker->Check(this, quiet)) return false;   // another copy runs
//   ...
//   DestroySingleChecker(&checker);                   // when the program ends

#include <string>

class wxApp;

class IVelSingleChecker {
public:
    virtual ~IVelSingleChecker() = default;
    // True when another copy of this name runs for this user (it has been poked,
    // or could not be reached); false when this process is the first and now
    // holds the name, or when the name cannot name an instance. Unless `silent`,
    // `application`'s top window comes to the front when a later copy starts.
    // Runs on the GUI thread; calling it again gives the name up and takes it anew.
    [[nodiscard]] virtual bool Check(wxApp* application, bool silent) = 0;
};

// A checker for `name` (letters, digits, '.', '_' and '-'; anything else names
// no instance). The caller owns it. Forgets the application of earlier checkers.
IVelSingleChecker* CreateSingleChecker(const std::string& name);

// Deletes the checker and clears the pointer; null pointers are left alone.
void DestroySingleChecker(IVelSingleChecker** checker);

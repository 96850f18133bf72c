#pragma once
// The scripted stand-in for the calendar client. Its script is a text file of
// "name=value" lines:
//   registered=1          IsClassRegistered answers this (1 or 0; default 1)
//   running_after=1       GetRunningObject finds the application on this try
//                         (counted from 1 within the process); 0 never
//   create_item=1         CreateItem succeeds (0: it gives nothing)
//   set_property=1        SetSubject, SetLocation and SetBody succeed
//   display=1             Display succeeds
//   record=PATH           where the calls are recorded; default: the script's
//                         path + ".record"
// Every call appends one line to the record, which survives the process:
//   <milliseconds since the fake was made> TAB <call> TAB <argument> [TAB <result>]
// with backslash, tab, CR and LF in the argument written as \\ \t \r \n.

#include <memory>
#include <string>

#include "platform/desktop/invitation_automation.h"

namespace v7::platform {

// Null when the script cannot be read.
std::unique_ptr<IInvitationAutomation> MakeFakeInvitationAutomation(const std::string& scriptPath);

// The escaping of an argument in the record, and its inverse.
std::string EscapeRecordText(const std::string& text);
std::string UnescapeRecordText(const std::string& text);

}  // namespace v7::platform

#pragma once
// The one form in which the settings dialog shows and stores folder and file
// paths, and the default folders it falls back on when a setting is empty.
// Works on text alone: nothing is created, tested or required to exist, and
// nothing fails.
//
// Settings files written on other systems may hold backslashes; they are read
// as "/". A text is absolute when it begins with "/"; a text that begins with
// "//" is a network path and keeps that form. Anything else is relative to the
// program folder, with "./" and leading "../" steps taken as such.

#include <string>

// The text in the dialog's form, relative to the running program's folder.
std::string NormalizeFolderPath(const std::string& text);
// The same, relative to `programDir` (a folder with or without a final "/").
std::string NormalizeFolderPathIn(const std::string& text, const std::string& programDir);

// Default folders, each in the rebuilt form of NormalizeFolderPath.
std::string DefaultAutoSavePath(const std::string& profileDir);  // profile/autosave
std::string DefaultDownloadPath(const std::string& profileDir);  // profile/download
std::string DefaultScheduleAutoSavePath(
    const std::string& programDir);  // program/schedule/autosave
// program/template/banner.jpg when that file exists; otherwise an empty text.
std::string DefaultBannerImagePath(const std::string& programDir);

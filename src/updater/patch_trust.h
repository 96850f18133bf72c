#pragma once
// What a patch list may install, by how far it can be trusted. Anyone on the
// network path can write a list that comes over plain http without a valid
// signature, so such a list installs data only: the kinds of kDataKinds,
// never a program or a library (anything the suite's programs run or load),
// never a file below a "config" folder (the settings the programs act on) and
// never a page below "html" (the pages the web views run with their native
// bridge). The update key, the updater's own settings and whatever a program
// reads as a format, a script or a page (kSignedOnlyFolders and
// kSignedOnlyExtensions: a translation is handed to the formatting functions,
// a template becomes a page) are replaced only by a list signed with the key
// already installed, and a signed list gives the SHA-256 of every program and
// library it names: its signature covers the list's text, the digest what the
// files hold. A format, a script or a page of a signed list that came over
// plain http, where anyone on the way could answer its download, needs its
// digest too.

#include <optional>
#include <string>
#include <vector>

#include "patch_file.h"

enum class PatchListTrust {
    kPlainHttp,        // over http, no valid signature: data only
    kHttps,            // over https, and no key is installed to sign with
    kSignedPlainHttp,  // signed with the installed key, over plain http
    kSigned,           // signed with the installed key, over https
};

// The data an unsigned list over plain http may install, by the name's last
// extension (any letter case): documents shown by their own viewers, pictures
// and sounds, none of which a program reads as a format, a script or a page.
struct PatchDataKind {
    const char* szExtension;
    const char* szKind;
};
inline constexpr PatchDataKind kDataKinds[] = {
    {".txt", "document"}, {".pdf", "document"}, {".rtf", "document"}, {".png", "picture"},
    {".gif", "picture"},  {".jpg", "picture"},  {".jpeg", "picture"}, {".bmp", "picture"},
    {".ico", "picture"},  {".wav", "sound"},    {".snd", "sound"},    {".mp3", "sound"},
};

// The folders below the program folder whose files the programs read as
// formats, scripts or pages: the catalogues and mail templates, the
// publishing and slide page templates and the web views' pages (any letter
// case). Only a list signed with the installed key installs below them.
inline constexpr const char* kSignedOnlyFolders[] = {"lang", "template", "slide/Template", "html"};
// The same by the name's last extension, wherever the file lies: catalogues,
// pages, their styles and scripts, and the XML the templates are made of.
inline constexpr const char* kSignedOnlyExtensions[] = {
    ".mo", ".po", ".pot", ".htm", ".html", ".xhtml", ".js", ".css", ".xml", ".xsl", ".svg"};

// The files below the program folder that only a list signed with the
// installed key may replace: the key itself and what the updater acts on.
inline constexpr const char* kTrustFiles[] = {"config/update_key.pem", "config/updater.ini",
                                              "config/security.ini", "config/version.ini"};

// A program or a library by what the list says of it: flagged "exe",
// "service", "dll" or "component", named without an extension (the suite's
// programs on this system), "*.exe", or a shared library ("*.so", "*.so.N",
// "*.dll", "*.ocx"); names compared in any letter case.
[[nodiscard]] bool IsProgramOrLibrary(const PatchFile& file);

// The same, or replacing an installed file that may be run.
[[nodiscard]] bool IsCodeFile(const PatchFile& file, const std::string& programDir);

// Why a list of `trust` may not install `file`; nothing when it may.
[[nodiscard]] std::optional<std::string> PatchTrustRefusal(const PatchFile& file,
                                                           PatchListTrust trust,
                                                           const std::string& programDir);

// The first refusal among `files`, naming the file; nothing when the list may
// install every one of them.
[[nodiscard]] std::optional<std::string> FindUntrustedFile(const std::vector<PatchFile>& files,
                                                           PatchListTrust trust,
                                                           const std::string& programDir);

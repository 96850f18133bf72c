/*
 * Turns the manifest's XML into PatchFile records and builds the paths they may be written to.
 * ParsePatchList loads the document under size limits and calls ReadFile for each "file" element.
 * A bad name, folder, size or digest does not fail the list: the entry stays in it with its reason
 * in strRefusal, and the path functions return an empty string for it. PatchTargetPath joins the
 * checked relative path to a base folder and tests the result again.
 */
#include "patch_file.h"

#include <wx/xml/xml.h>

#include <cctype>
#include <limits>
#include <memory>

#include "account/session/server_request.h"

namespace {

constexpr char kRoot[] = "filelist";
constexpr char kFile[] = "file";
constexpr int64_t kZoneOffsetMillis = int64_t{8} * 3600 * 1000;  // the server writes UTC+8

// Bytes from 0x80 up are no control characters here, so UTF-8 names pass.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Attribute(const wxXmlNode& node, const char* name, const char* fallback = "") {
    return node.GetAttribute(name, fallback).utf8_string();
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too: January of year 0 becomes year -1, which is era -1 with
    // yoe 399, not era 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Days since 1 March: 1 April gives (153 + 2) / 5 = 31, and 29 February gives 337 + 28 = 365.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reads exactly `count` digits, with no sign or blank accepted. The callers ask for at most four,
// so the int cannot overflow. On a non-digit `value` holds the digits read so far.
bool ReadDigits(const std::string& text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A decimal integer of at most the signed 64-bit range (a size on disk is signed).
bool ParseSize(const std::string& text, uint64_t& size) {
    // Nineteen digits always fit into 64 unsigned bits, so the loop cannot wrap and the signed
    // limit can be tested once at the end. Leading zeros count towards the nineteen.
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    size = value;
    return true;
}

bool IsSha256(const std::string& text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An unreadable time does not refuse the entry; it leaves bValid false and nMillis 0, with the
// text kept.
PatchTime ReadTime(const std::string& text) {
    PatchTime time;
    time.strText = text;
    time.bValid = ParsePatchTime(text, time.nMillis);
    return time;
}

PatchFile ReadFile(const wxXmlNode& node) {
    PatchFile file;
    file.strName = Attribute(node, "name");
    file.strPath = Attribute(node, "path");
    file.lastModification = ReadTime(Attribute(node, "last_modification"));
    file.creation = ReadTime(Attribute(node, "creation"));
    // Only the exact text "1" sets a product flag; "true" leaves it false.
    file.bLumo = Attribute(node, "lumo", "0") == "1";
    file.bSche = Attribute(node, "sche", "0") == "1";
    file.bLive = Attribute(node, "live", "0") == "1";
    file.bViewer = Attribute(node, "viewer", "0") == "1";
    file.bConf = Attribute(node, "conf", "0") == "1";
    // These four count by presence alone: exe="0" sets bExe as well.
    file.bExe = node.HasAttribute("exe");
    file.bDll = node.HasAttribute("dll");
    file.bService = node.HasAttribute("service");
    file.bComponent = node.HasAttribute("component");

    std::string reason;
    // The first failed check gives the reason and the later ones are skipped, so strSha256 stays
    // empty in a refused entry.
    if (!IsPatchFileName(file.strName)) {
        file.strRefusal = "not a bare file name";
    } else if (!SplitPatchFolders(file.strPath, file.folders, reason)) {
        file.strRefusal = reason;
    } else if (!ParseSize(Attribute(node, "size", "0"), file.nSize)) {
        file.strRefusal = "the size is not a decimal number of bytes";
    } else if (node.HasAttribute("sha256")) {
        // An attribute that is present but empty is refused here. Left empty without a refusal, it
        // would look like a manifest without a digest and only the size would be checked.
        const std::string digest = Attribute(node, "sha256");
        if (IsSha256(digest)) {
            file.strSha256 = Lower(digest);
        } else {
            file.strRefusal = "the SHA-256 is not 64 hexadecimal digits";
        }
    }
    // The size or digest may fail after the folders were already split, so they are dropped here
    // for every refused entry.
    if (file.IsRefused()) file.folders.clear();
    return file;
}

}  // namespace

bool ParsePatchTime(const std::string& text, int64_t& millis) {
    // YYYY-MM-DD HH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':') {
        return false;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) ||
        !ReadDigits(text, 8, 2, day) || !ReadDigits(text, 11, 2, hour) ||
        !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second)) {
        return false;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Must come before the next line, which uses month - 1 as an index.
    if (month < 1 || month > 12 || day < 1) return false;
    // 2000-02-29 passes, 1900-02-29 does not.
    if (day > kDays[month - 1] + ((month == 2 && leap) ? 1 : 0)) return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    // 1970-01-01 08:00:00 is 28800 seconds of local time, and taking off eight hours gives 0.
    // `millis` is written only on success.
    millis = seconds * 1000 - kZoneOffsetMillis;
    return true;
}

bool IsPatchFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (IsSeparator(c) || c == ':' || IsControl(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool SplitPatchFolders(const std::string& path, std::vector<std::string>& folders,
                       std::string& reason) {
    // `folders` is empty after every refusal, so no caller can use the first half of a bad path.
    folders.clear();
    if (path.empty() || path == ".") return true;
    std::string rest = path;
    // ".\sub\dir" becomes "sub\dir" and ends as the two folders sub and dir.
    if (rest.size() >= 2 && rest[0] == '.' && IsSeparator(rest[1])) {
        rest.erase(0, 2);
    } else if (IsSeparator(rest[0])) {
        reason = "the folder starts at a root";
        return false;
    }
    // Drops just one separator; after "sub\\" with two, the second leaves an empty component and
    // the path is refused.
    if (!rest.empty() && IsSeparator(rest.back())) rest.pop_back();
    if (rest.empty()) return true;
    size_t start = 0;
    // The test includes start == size so that an empty last component is seen and refused. After a
    // normal last component start is size + 1 and the loop ends.
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::string part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            reason = "the folder has an empty, \".\" or \"..\" component";
            folders.clear();
            return false;
        }
        for (const char c : part) {
            if (c == ':' || IsControl(static_cast<unsigned char>(c))) {
                reason = "the folder names a drive or holds a control character";
                folders.clear();
                return false;
            }
        }
        folders.push_back(part);
        start = end + 1;
    }
    return true;
}

std::string PatchRelativePath(const PatchFile& file) {
    if (file.IsRefused() || !IsPatchFileName(file.strName)) return std::string();
    std::string relative;
    for (const std::string& folder : file.folders) {
        // The fields of a PatchFile are public, so the folders are tested again instead of relying
        // on SplitPatchFolders having filled them.
        if (folder.empty() || folder == "." || folder == ".." ||
            folder.find_first_of("\\/") != std::string::npos) {
            return std::string();
        }
        relative += folder + "/";
    }
    return relative + file.strName;
}

std::string PatchTargetPath(const std::string& base, const PatchFile& file) {
    const std::string relative = PatchRelativePath(file);
    if (relative.empty() || base.empty()) return std::string();
    std::string root = base;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The base "/opt/app/" with folder sub and name a.dll gives "/opt/app/sub/a.dll"; the base "/"
    // gets no second slash.
    const std::string target = (root == "/" ? root : root + "/") + relative;
    // Each component was checked on its own; the joined path is checked once
    // more, so that a change to the rules above cannot let a path climb out.
    if (target.compare(0, root.size(), root) != 0 || target.find("/../") != std::string::npos ||
        target.find("/./") != std::string::npos) {
        return std::string();
    }
    return target;
}

PatchListResult ParsePatchList(const std::string& text, PatchList& list) {
    // Cleared first and filled only at the end, so every failure leaves the caller an empty list.
    list = PatchList();
    // A list is refused before it is parsed when it holds more than a real
    // one could: a name, a value, an attribute count above the bounds of
    // patch_file.h; more than a text run of indentation (a list has no text
    // but the line breaks and blanks between its elements), or a comment or
    // declaration longer than an XML declaration; more elements than files
    // it may list, or nesting deeper than its two levels with room to spare.
    ReplyLimits limits;
    limits.nMaxBytes = kMaxPatchListBytes;
    limits.nMaxNameBytes = kMaxPatchNameBytes;
    limits.nMaxValueBytes = kMaxPatchValueBytes;
    limits.nMaxAttributes = kMaxPatchAttributes;
    limits.nMaxTextBytes = 4096;
    limits.nMaxOtherBytes = kMaxPatchValueBytes;
    limits.nMaxNodes = kMaxPatchFiles + 1024;
    limits.nMaxDepth = 8;
    std::string diagnostic;
    const std::unique_ptr<wxXmlDocument> document = LoadReplyDocument(text, diagnostic, limits);
    // A reply beyond the limits gets the same result as broken XML.
    if (!document) return PatchListResult::kNotXml;
    const wxXmlNode* root = document->GetRoot();
    if (root->GetName() != kRoot) return PatchListResult::kWrongRoot;

    PatchList result;
    result.announced.strVersion = Attribute(*root, "version");
    result.announced.strLoad = Attribute(*root, "load");
    result.announced.strPatch = Attribute(*root, "patch");
    for (const wxXmlNode* child = root->GetChildren(); child != nullptr; child = child->GetNext()) {
        // Text, comments and elements of other names are skipped, not treated as errors.
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != kFile) continue;
        // The entry after the last permitted one fails the whole list; it is not cut short.
        if (result.files.size() >= kMaxPatchFiles) return PatchListResult::kNotXml;
        result.files.push_back(ReadFile(*child));
    }
    list = std::move(result);
    return PatchListResult::kOk;
}

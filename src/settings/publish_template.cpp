/*
 * Rebuilds the user's template folder from a background image and the shipped sources.
 * GeneratePublishTemplate drives the work: it makes the folders, seeds image.xml, fills the
 * image's name into a fragment, copies the image and finally edits image.xml. The helpers report
 * failure by false or an empty optional, and most failures are gathered in one flag so that later
 * steps still run. Input is read whole under a size cap before anything is written, and text is
 * brought to UTF-8 on the way.
 */
#include "publish_template.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/files/atomic_file.h"
#include "platform/core/log.h"
#include "platform/core/text_encoding.h"
#include "platform/text/xml_markup_check.h"
#include "settings_provisioning.h"
#include "v7_common/program_dir.h"

namespace {

// The process's umask can still take bits away from this mode when mkdir applies it.
constexpr mode_t kFolderMode = 0755;
constexpr unsigned kDescriptionMode = 0644;
constexpr char kPictureToken[] = "TPL_TO_REPLACE_IMG";
constexpr char kFlashToken[] = "TPL_TO_REPLACE_FLASH";

// Follows symbolic links, so a link to a regular file counts, while a folder or a dangling link
// does not.
bool IsFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Changes ASCII letters only, whatever the locale; the bytes of a multi-byte UTF-8 character pass
// through untouched.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

// An empty file gives an empty string, which is a success and differs from std::nullopt. The type
// and size are taken from the open descriptor, so they describe the very file that is read even if
// the path is replaced meanwhile.
std::optional<std::string> ReadFileCapped(const std::string& path, std::size_t cap) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) <= cap) {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[64 * 1024];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                // A signal interrupted the read before any byte arrived; trying again loses
                // nothing.
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            // A file that grows while it is read is held to the same cap.
            if (bytes.size() + static_cast<std::size_t>(n) > cap) {
                ok = false;
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        // The result is set only after end of file was reached, so a caller never gets the first
        // part of a file that failed midway.
        if (ok) result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

namespace {

// Pairs bytes into units and repairs them before conversion. The bytes 41 00 give 0x0041 ("A") in
// little-endian order and 0x4100 in big-endian order.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // The bound i + 1 drops an odd last byte instead of reading past the end: five bytes give two
    // units.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    // Lone surrogates have no UTF-8 form.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Steps over the low half of a valid pair; otherwise the next round would take it for
            // a lone surrogate and replace it.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            units[i] = u'\uFFFD';
        }
    }
    return v7::platform::Utf16ToUtf8(units).value_or(std::string());
}

// image.xml is walked once before the toolkit builds its tree (too deep a file would
// overflow the stack), and a document type declaration brings entities that a
// description of ours never has.
bool IsAcceptableDescription(std::string_view bytes) {
    const v7::platform::XmlMarkupCheck check =
        v7::platform::CheckXmlMarkup(bytes, kMaxDescriptionDepth);
    return check.bWellFormed && !check.bDoctype;
}

}  // namespace

// A relative XDG_CONFIG_HOME is ignored, and the password database is asked only when HOME is
// unset or empty. Trailing slashes go, so "/home/user//" gives "/home/user/.config".
std::string UserConfigHome() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') return configHome;
    std::string home;
    if (const char* fromEnvironment = std::getenv("HOME");
        fromEnvironment && fromEnvironment[0] != '\0') {
        home = fromEnvironment;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // A home of "/" is emptied so that the result is "/.config" and not "//.config".
    if (home == "/") home.clear();
    return home + "/.config";
}

PublishTemplatePlaces CurrentPublishTemplatePlaces() {
    return PublishTemplatePlaces{v7::common::GetProgramDir(), UserConfigHome()};
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part is cut off before the dot is sought: "/a.b/photo" gives an empty string,
// "/a.b/photo.old.jpg" gives ".jpg".
std::string DottedExtensionOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string DecodeFragmentText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        const std::string_view rest = bytes.substr(3);
        if (v7::platform::IsValidUtf8(rest)) return std::string(rest);
        // Broken sequences become U+FFFD.
        return v7::platform::Utf16ToUtf8(v7::platform::Utf8ToUtf16(rest)).value_or(std::string());
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return DecodeUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return DecodeUtf16(bytes.substr(2), true);
    // Validity is tested before the Windows-1252 fallback because that fallback takes each byte as
    // a character of its own: the UTF-8 bytes C3 A9 would turn from one letter into two.
    if (v7::platform::IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        v7::platform::AppendUtf8(
            text, v7::platform::Windows1252ToCodePoint(static_cast<unsigned char>(byte)));
    }
    return text;
}

// The search goes on behind each token in the source text and never looks at inserted values, so a
// value that contains the token cannot loop. With token "X" and value "XY", "aXb" becomes "aXYb".
// An empty token would match everywhere without advancing, hence the early return.
std::string ReplaceAll(std::string text, const std::string& token, const std::string& value) {
    if (token.empty()) return text;
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(token, from)) != std::string::npos;
         from = at + token.size()) {
        result.append(text, from, at - from);
        result += value;
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::optional<std::string> UpdatePublishDescription(std::string_view bytes,
                                                    const std::string& topImage) {
    // Size is checked first, then the nesting, and only then does the toolkit's recursive tree
    // come into play.
    if (bytes.size() > kMaxDescriptionBytes || !IsAcceptableDescription(bytes)) return std::nullopt;
    // The parser's complaints go to the log, and the user is not to see them.
    wxLogNull quiet;
    wxXmlDocument document;
    wxMemoryInputStream input(bytes.data(), bytes.size());
    if (!document.Load(input, "UTF-8") || !document.IsOk()) return std::nullopt;
    wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName().Lower() != "morvanex") return std::nullopt;

    // Only the root's very first child node is looked at. A comment or another element before
    // "Image" therefore leaves the attribute as it was, and unlike the root's name, "Image" must
    // match in letter case.
    wxXmlNode* first = root->GetChildren();
    if (first && first->GetType() == wxXML_ELEMENT_NODE && first->GetName() == "Image") {
        // AddAttribute appends without looking for an existing name, so the old one is deleted
        // first; two attributes of one name would make the file malformed XML.
        first->DeleteAttribute("TopImage");
        first->AddAttribute("TopImage", wxString::FromUTF8(topImage));
    }
    wxMemoryOutputStream output;
    if (!document.Save(output, 2)) return std::nullopt;
    std::string saved(output.GetLength(), '\0');
    output.CopyTo(saved.data(), saved.size());
    return saved;
}

// The source is held in memory completely before the target is written, so a failed read never
// reaches the target.
bool CopyFileReplacing(const std::string& from, const std::string& to,
                       v7::platform::FilePrivacy privacy) {
    const std::optional<std::string> bytes = ReadFileCapped(from, kMaxBannerImageBytes);
    return bytes && v7::platform::WriteFileAtomically(to, *bytes, privacy);
}

// Works from the deepest folder upwards until one exists, then creates the missing ones on the way
// back. If only "/a" exists, "/a/b/c" first makes "/a/b" and then "/a/b/c". A path that exists but
// is no folder gives false.
bool MakeFolders(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return ::mkdir(path.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

// The fragment refers to the name in `imagePath`, whereas the copy is always called "toptemp" plus
// the extension; the two agree only when the caller passes a file already named so.
bool GeneratePublishTemplate(const std::string& imagePath, const PublishTemplatePlaces& places) {
    const std::string name = FileNameOf(imagePath);
    const std::string ext = DottedExtensionOf(imagePath);

    // 1. The folder; every step below fails on its own without it.
    (void)MakeFolders(places.TemplateDir());
    // 2. The shipped description, once for a user: never over an existing one.
    const std::string shippedDescription = places.SourceDir() + "/image.xml";
    // A failed copy is only logged here; step 7 then finds no description to read and makes the
    // result false.
    if (!IsFile(places.Description()) && IsFile(shippedDescription)) {
        if (!CopyFileIfMissing(shippedDescription, places.Description(), kDescriptionMode))
            V7_LOG_WARN("settings", "the shipped description was not copied to %s",
                        places.Description().c_str());
    }
    // 3. Picture or Flash.
    const bool flash = Lower(ext) == ".swf";
    // Lower case serves this choice alone. The extension keeps its letters elsewhere, so
    // "toptemp.JPG" is both the copied file and the name in image.xml.
    const std::string token = flash ? kFlashToken : kPictureToken;
    const std::string source =
        places.SourceDir() + (flash ? "/FlashTopTemp.htm" : "/ImgTopTemp.htm");
    // 4. Without its source there is no template for this kind of image.
    if (!IsFile(source)) return false;

    bool complete = true;
    // 5. The fragment, in UTF-8 without a mark.
    if (const std::optional<std::string> bytes = ReadFileCapped(source, kMaxFragmentSourceBytes)) {
        const std::string fragment =
            ReplaceAll(DecodeFragmentText(*bytes), token, "images/" + name);
        complete = v7::platform::WriteFileAtomically(places.TopFragment(), fragment,
                                                     v7::platform::FilePrivacy::kKeepMode) &&
                   complete;
    } else {
        complete = false;
    }
    // 6. The image beside it.
    const bool imageFolder = MakeFolders(places.ImageDir());
    if (IsFile(imagePath)) {
        // The copy stands before `complete` in the condition, so an earlier failure does not keep
        // it from running; the writes of steps 5 and 7 are ordered the same way.
        complete = imageFolder &&
                   CopyFileReplacing(imagePath, places.ImageDir() + "/toptemp" + ext) && complete;
    } else {
        complete = false;
    }
    // 7. The description names it.
    const std::optional<std::string> description =
        ReadFileCapped(places.Description(), kMaxDescriptionBytes);
    // Without an extension the description names plain "toptemp", as the copy does. An empty
    // optional leaves the file on disk as it is.
    const std::optional<std::string> updated =
        description ? UpdatePublishDescription(*description, "toptemp" + ext) : std::nullopt;
    if (updated) {
        complete = v7::platform::WriteFileAtomically(places.Description(), *updated,
                                                     v7::platform::FilePrivacy::kKeepMode) &&
                   complete;
    } else {
        complete = false;
    }
    return complete;
}

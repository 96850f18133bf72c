#pragma once
// The publish template: the files in the user's configuration folder that
// describe the top of a published page (an HTML fragment showing the
// background image, the image itself and image.xml naming it), rebuilt from
// the sources the installation ships whenever the Publish page stores a new
// background image. Other components read the folder; nothing here reads the
// results back.
//
//   <config home>/morvanex/template/toptemp.htm      from slide/Template/ImgTopTemp.htm
//                                                     or FlashTopTemp.htm (".swf")
//   <config home>/morvanex/template/image.xml        first copied from slide/Template/
//   <config home>/morvanex/template/images/toptemp<ext>
//
// The shipped sources and an earlier image.xml are files of the disk, read
// with caps on their sizes; the new fragment and description replace the old
// ones whole (a temporary file renamed), so a failure leaves the previous file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/atomic_file.h"

// Caps on what is read from the disk.
inline constexpr std::size_t kMaxFragmentSourceBytes = 1u << 20;
inline constexpr std::size_t kMaxDescriptionBytes = 1u << 20;
inline constexpr std::size_t kMaxBannerImageBytes = 32u << 20;
// Elements nested deeper than this make image.xml no description of ours.
inline constexpr int kMaxDescriptionDepth = 256;

struct PublishTemplatePlaces {
    std::string strProgramDir;  // holds slide/Template/
    std::string strConfigHome;  // the user's configuration folder ($XDG_CONFIG_HOME)

    std::string SourceDir() const { return strProgramDir + "/slide/Template"; }
    std::string TemplateDir() const { return strConfigHome + "/morvanex/template"; }
    std::string ImageDir() const { return TemplateDir() + "/images"; }
    std::string Description() const { return TemplateDir() + "/image.xml"; }
    std::string TopFragment() const { return TemplateDir() + "/toptemp.htm"; }
};

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
std::string UserConfigHome();
// The running program's folder and the user's configuration folder.
PublishTemplatePlaces CurrentPublishTemplatePlaces();

// The last component of a path: the text after its last "/" (all of it
// without one).
std::string FileNameOf(const std::string& path);
// The extension of the path's file name from its last dot, dot included
// (".jpg"); empty when the file name has no dot. A dot in a folder name never
// counts, so the result holds no separator.
std::string DottedExtensionOf(const std::string& path);

// A fragment source's bytes as UTF-8: a byte-order mark selects UTF-8 or
// UTF-16 (either order); without one the bytes stay as they are when they are
// valid UTF-8 and are read as Windows-1252 otherwise. A broken UTF-16
// sequence becomes U+FFFD.
std::string DecodeFragmentText(std::string_view bytes);
// Every occurrence of `token` replaced by `value`.
std::string ReplaceAll(std::string text, const std::string& token, const std::string& value);

// image.xml with its first "Image" element's "TopImage" set to `topImage`
// (standing last), saved with an indentation of 2. std::nullopt when the file
// is to stay as it is: larger than the cap, not XML, with a document type
// declaration, nested too deeply, or with a root other than "MorVanex" (any
// letter case). A root whose first child is not "Image" gives the document
// written again unchanged in content.
std::optional<std::string> UpdatePublishDescription(std::string_view bytes,
                                                    const std::string& topImage);

// The whole of a regular file no larger than `cap`; std::nullopt for a
// missing, larger or unreadable file.
std::optional<std::string> ReadFileCapped(const std::string& path, std::size_t cap);

// Copies `from` over `to` through a temporary file beside `to`; false (and
// `to` untouched) when `from` is no regular file, is larger than
// kMaxBannerImageBytes, or a read or write fails.
[[nodiscard]] bool CopyFileReplacing(
    const std::string& from, const std::string& to,
    v7::platform::FilePrivacy privacy = v7::platform::FilePrivacy::kKeepMode);
// Makes the folder and its missing parents (0755); true when it exists.
bool MakeFolders(const std::string& path);

// Rebuilds the template for the background image at `imagePath` (its profile
// copy, named "toptemp" plus the extension). Steps that cannot run end or
// skip only themselves; what earlier steps wrote stays. True when the
// fragment, the image and the description all were written.
bool GeneratePublishTemplate(const std::string& imagePath, const PublishTemplatePlaces& places);

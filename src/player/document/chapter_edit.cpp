/*
 * Edits the chapters of a recording's info.xml in memory, together with the files they name in the
 * work folder. Moving, reordering, deleting, merging and writing local playback end with a save of
 * the description, while trimming scenes and removing chats change the tree alone and leave the
 * save to the caller. Around its save, a merge copies files first and a deletion removes them
 * last. Operations that use the shared profile pointers set them on entry, and a PointerReset
 * clears them on every return.
 */
#include "document/chapter_edit.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "document/chapter_node.h"
#include "document/info_xml.h"
#include "document/node_reading.h"
#include "document/pl7_info_profile.h"
#include "document/random_string_helper.h"
#include "document/work_dir.h"

namespace player {

namespace {

namespace fs = std::filesystem;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Clears the description pointers of an operation on every way out.
class PointerReset {
public:
    // Holds references to the caller's pointers, not copies, so it must not outlive the object
    // that has them.
    PointerReset(PL7InfoProfile*& a, PL7InfoProfile*& b, PL7InfoProfile*& c)
        : m_a(a), m_b(b), m_c(c) {}
    ~PointerReset() { m_a = m_b = m_c = nullptr; }
    PointerReset(const PointerReset&) = delete;
    PointerReset& operator=(const PointerReset&) = delete;

private:
    PL7InfoProfile*& m_a;
    PL7InfoProfile*& m_b;
    PL7InfoProfile*& m_c;
};

// Gives the next sibling element of any name, passing over text and comments. A null node gives
// null.
wxXmlNode* NextElement(wxXmlNode* node) {
    for (node = node ? node->GetNext() : nullptr; node; node = node->GetNext()) {
        if (node->GetType() == wxXML_ELEMENT_NODE) return node;
    }
    return nullptr;
}

wxString ChildText(wxXmlNode* parent, const wxString& name) {
    return GetElementText(ChapterEdit::FindChild(parent, name));
}

template <typename T>
T ChildNumber(wxXmlNode* parent, const wxString& name) {
    return detail::ReadNumber<T>(ChildText(parent, name));
}

// Every child element named name of every element child of the list element.
template <typename Visit>
void ForEachEntryChild(wxXmlNode* list, const wxString& name, Visit visit) {
    if (!list) return;
    for (wxXmlNode* entry = list->GetChildren(); entry; entry = entry->GetNext()) {
        if (entry->GetType() != wxXML_ELEMENT_NODE) continue;
        // The next sibling is read after the visit, so visit may change a child's text but must
        // not unlink or delete the child.
        for (wxXmlNode* child = entry->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) visit(child);
        }
    }
}

// The file a description names, inside the work folder; nothing for a name the work
// folder does not hold.
std::optional<wxString> FileInWorkDir(PL7InfoProfile* info, const wxString& relative) {
    if (relative.empty()) return std::nullopt;
    return ResolveInWorkDir(info->GetWorkDir(), relative);
}

// Deletes the file a description names; a refused name is a missing file.
bool RemoveNamedFile(PL7InfoProfile* info, const wxString& relative) {
    const std::optional<wxString> path = FileInWorkDir(info, relative);
    return !path || ChapterEdit::RemoveFileIfExists(*path);
}

// The extension of a file name after its last dot, with the dot; empty without one.
wxString DottedExtension(const wxString& name) {
    const int dot = name.Find('.', true);
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension, while
    // "a.b/c.tar.gz" gives ".gz". Without a separator slash is wxNOT_FOUND, which is -1 and so
    // below the position of a dot.
    const int slash = std::max(name.Find('/', true), name.Find('\\', true));
    if (dot == wxNOT_FOUND || dot < slash) return wxString();
    return name.Mid(static_cast<size_t>(dot));
}

// Takes element out of its parent's children.
void Unlink(wxXmlNode* element) {
    if (wxXmlNode* parent = element->GetParent()) parent->RemoveChild(element);
}

// The kept-range overlap rule of a scene [s, e] and a range [rs, re].
bool Overlaps(double s, double e, double rs, double re) {
    // In order: the range covers the scene's end, covers its start, lies inside it, or holds it
    // whole. KeptLength tests the same four cases, so a change here must be made there too. For a
    // scene 10 to 30, the range 5 to 12 meets the second case and 31 to 40 meets none.
    return (rs <= e && e < re && s < rs) || (re <= e && rs < s && s <= re) ||
           (re <= e && s <= rs) || (re >= e && s >= rs);
}

std::int64_t Truncated(double value) { return static_cast<std::int64_t>(std::trunc(value)); }

}  // namespace

// Overwrites the first text child and keeps the other children. An element without children gets a
// new text node; one that has children but no text among them stays as it was. A null element is
// ignored, so callers can pass the result of FindChild directly.
void ChapterEdit::SetElementText(wxXmlNode* element, const wxString& text) {
    if (!element) return;
    wxXmlNode* child = element->GetChildren();
    if (!child) {
        element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", text));
        return;
    }
    for (; child; child = child->GetNext()) {
        // A text node added above has an empty name, so the type has to be tested as well as the
        // name.
        if (child->GetType() == wxXML_TEXT_NODE || child->GetName() == "text") {
            child->SetContent(text);
            return;
        }
    }
}

wxXmlNode* ChapterEdit::FindChild(wxXmlNode* parent, const wxString& name) {
    return parent ? FindSiblingElement(parent->GetChildren(), name) : nullptr;
}

// Replaces a target that exists. The error_code overload turns a failed copy into false instead of
// an exception.
bool ChapterEdit::CopyFileIfExists(const wxString& source, const wxString& target) {
    if (!wxFileName::FileExists(source)) return false;
    std::error_code error;
    fs::copy_file(Utf8(source), Utf8(target), fs::copy_options::overwrite_existing, error);
    return !error;
}

bool ChapterEdit::RemoveFileIfExists(const wxString& path) {
    // The aim is that no file is left, so a path that does not exist, or whose status cannot be
    // read, counts as success. symlink_status looks at a link itself and not at its target, so the
    // link is what gets removed. A directory is refused.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(Utf8(path), error);
    if (error || !fs::exists(status)) return true;
    if (fs::is_directory(status)) return false;
    return fs::remove(Utf8(path), error) && !error;
}

// Adds up how much of the scene from start to end survives the cut. The ranges must be in
// ascending order and apart from each other, because the two cases that reach the scene's end
// return at once. For a scene 10 to 30 with the ranges 5 to 12 and 20 to 40, the first adds 2 and
// the second returns 2 + 10 = 12. The sum is cut to a whole number after each range, so fractions
// do not add up: two ranges of 1.9 inside a scene give 1, then 2.
std::int64_t ChapterEdit::KeptLength(double start, double end, const KeptRanges& kept) {
    std::int64_t length = 0;
    for (const auto& [rs, re] : kept) {
        if (rs <= end && end < re && start < rs)
            return Truncated(static_cast<double>(length) + (end - rs));
        if (re <= end && rs < start && start <= re) {
            length = Truncated(static_cast<double>(length) + (re - start));
        } else if (re <= end && start <= rs) {
            length = Truncated(static_cast<double>(length) + (re - rs));
        } else if (re >= end && start >= rs) {
            return Truncated(static_cast<double>(length) + (end - start));
        }
    }
    return length;
}

// The pointer also selects how strict the search is. With missingId, the first element without an
// ID ends the search with null; without it, such an element is passed over. An element behind the
// match is not looked at.
wxXmlNode* ChapterEdit::FindChapter(PL7InfoProfile* info, const wxString& id, bool* missingId) {
    if (missingId) *missingId = false;
    for (wxXmlNode* chapter = info->FindNode("Info/Recording/Chapter"); chapter;
         chapter = NextElement(chapter)) {
        wxXmlNode* idElement = FindChild(chapter, "ID");
        if (!idElement) {
            if (missingId) {
                *missingId = true;
                return nullptr;
            }
            continue;
        }
        if (GetElementText(idElement) == id) return chapter;
    }
    return nullptr;
}

bool ChapterEdit::MoveChapter(PL7InfoProfile* info, const wxString& id, bool down) {
    return down ? MoveChapterDown(info, id) : MoveChapterUp(info, id);
}

bool ChapterEdit::MoveChapterUp(PL7InfoProfile* info, const wxString& id) {
    if (!info) return false;
    // The flag is not read here; passing it selects the strict search.
    bool missingId = false;
    wxXmlNode* chapter = FindChapter(info, id, &missingId);
    if (!chapter) return false;
    wxXmlNode* first = info->FindNode("Info/Recording/Chapter");
    // The first chapter has nowhere to go, but the description is still saved and the answer is
    // that of the save.
    if (chapter != first) {
        wxXmlNode* previous = first;
        while (previous && NextElement(previous) != chapter) previous = NextElement(previous);
        if (!previous) return false;
        // RemoveChild only detaches the node, and InsertChild puts it in front of the given one:
        // moving C up in A, B, C gives A, C, B.
        wxXmlNode* parent = chapter->GetParent();
        parent->RemoveChild(chapter);
        parent->InsertChild(chapter, previous);
    }
    return info->Save();
}

bool ChapterEdit::MoveChapterDown(PL7InfoProfile* info, const wxString& id) {
    if (!info) return false;
    bool missingId = false;
    wxXmlNode* chapter = FindChapter(info, id, &missingId);
    if (!chapter) return false;
    // The following element is moved in front of the chapter, which spares a search for the
    // insertion place. For the last chapter nothing moves, yet the description is saved.
    if (wxXmlNode* next = NextElement(chapter)) {
        wxXmlNode* parent = chapter->GetParent();
        parent->RemoveChild(next);
        parent->InsertChild(next, chapter);
    }
    return info->Save();
}

// Takes the ids as the complete new order: each chapter must be named exactly once, or the call
// gives false before the tree is touched. An order equal to the present one gives true with
// changed left false, and nothing is saved.
bool ChapterEdit::ReorderChapters(PL7InfoProfile* info, const std::vector<wxString>& ids,
                                  bool* changed) {
    if (changed) *changed = false;
    if (!info) return false;
    std::vector<wxXmlNode*> before;
    std::map<wxString, wxXmlNode*> byId;
    for (wxXmlNode* chapter = info->FindNode("Info/Recording/Chapter"); chapter;
         chapter = NextElement(chapter)) {
        if (chapter->GetName() != "Chapter") continue;
        wxXmlNode* id = FindChild(chapter, "ID");
        // Two chapters under one ID could not be told apart in the list.
        if (!id || !byId.emplace(GetElementText(id), chapter).second) return false;
        before.push_back(chapter);
    }
    if (before.empty() || ids.size() != before.size()) return false;
    std::vector<wxXmlNode*> after;
    for (const wxString& id : ids) {
        const auto found = byId.find(id);
        if (found == byId.end()) return false;
        after.push_back(found->second);
        // A used id is taken out, so a repeated one is not found again. With chapters 1, 2, 3 the
        // list 1, 1, 2 has the right size but fails at its second entry.
        byId.erase(found);
    }
    if (after == before) return true;

    // The chapters take the places the Chapter elements had among their siblings, so
    // that the elements around them stay where they were.
    wxXmlNode* parent = before.front()->GetParent();
    // Slots must be the chapters as they now stand in the tree, and order the same chapters as
    // they shall stand. An empty comment node marks each place before the chapters are detached,
    // since their removal would lose the places. A, x, B with the order B, A becomes x between two
    // markers, then B, x, A.
    const auto arrange = [parent](const std::vector<wxXmlNode*>& slots,
                                  const std::vector<wxXmlNode*>& order) {
        std::vector<wxXmlNode*> anchors;
        for (wxXmlNode* slot : slots) {
            wxXmlNode* marker = new wxXmlNode(wxXML_COMMENT_NODE, "", "");
            parent->InsertChild(marker, slot);
            anchors.push_back(marker);
        }
        for (wxXmlNode* chapter : order) parent->RemoveChild(chapter);
        for (size_t i = 0; i < anchors.size(); ++i) {
            parent->InsertChildAfter(order[i], anchors[i]);
            parent->RemoveChild(anchors[i]);
            delete anchors[i];
        }
    };
    arrange(before, after);
    if (info->Save()) {
        if (changed) *changed = true;
        return true;
    }
    // The swapped arguments undo the first call, so a failed save leaves the old order in memory.
    arrange(after, before);
    return false;
}

// Reads the chapter's own numbers, so it needs the chapter's node alive, but does not detach it. A
// total the recording lacks is skipped, not created. With a TotalDuration of 900 and a Duration of
// 300, 600 is written.
bool ChapterEdit::SubtractChapterTotals(wxXmlNode* recording, wxXmlNode* chapter) {
    if (!recording || !chapter) return false;
    std::uint64_t mediaSize = 0;
    // The size is the sum over the chapter's media entries and is kept in 64 bits, unlike the
    // other totals.
    ForEachEntryChild(FindChild(chapter, "Media"), "Size", [&](wxXmlNode* size) {
        mediaSize += detail::ReadNumber<std::uint64_t>(GetElementText(size));
    });
    const auto write = [recording](const wxString& name, const wxString& text) {
        if (wxXmlNode* total = FindChild(recording, name)) SetElementText(total, text);
    };
    write("TotalDuration",
          wxString::Format("%ld",
                           static_cast<long>(ChildNumber<std::int32_t>(recording, "TotalDuration") -
                                             ChildNumber<std::int32_t>(chapter, "Duration"))));
    write("TotalScene",
          wxString::Format("%ld",
                           static_cast<long>(ChildNumber<std::int32_t>(recording, "TotalScene") -
                                             ChildNumber<std::int32_t>(chapter, "SceneCount"))));
    write("TotalChapter",
          wxString::Format(
              "%ld", static_cast<long>(ChildNumber<std::int32_t>(recording, "TotalChapter") - 1)));
    write("TotalSize",
          wxString::Format("%llu",
                           static_cast<unsigned long long>(
                               ChildNumber<std::uint64_t>(recording, "TotalSize") - mediaSize)));
    return true;
}

// An unknown id is no error in itself: the description is saved unchanged and the answer is that
// of the save. Otherwise false means that the save failed and the tree was restored.
bool ChapterEdit::DeleteChapter(PL7InfoProfile* info, const wxString& id) {
    PointerReset reset(m_pReceiving, m_pOther, m_pEdited);
    m_pEdited = info;
    if (!info) return false;
    wxXmlNode* chapter = FindChapter(info, id);
    if (!chapter) return info->Save();

    // The files go only once the description no longer names them: a deletion that
    // fails half-way must never leave a saved chapter whose files are gone.
    std::vector<wxString> files;
    // The names are copied as strings because they are needed after the chapter's node has been
    // deleted.
    const auto collect = [&files](wxXmlNode* file) { files.push_back(GetElementText(file)); };
    ForEachEntryChild(FindChild(chapter, "Media"), "File", collect);
    ForEachEntryChild(FindChild(chapter, "Scenes"), "File", collect);

    wxXmlNode* recording = chapter->GetParent();
    // The totals as they stand, and the chapter's place: a description that cannot be
    // written gets both back, so that the document in memory stays the file's.
    std::vector<std::pair<wxXmlNode*, wxString>> totals;
    for (const char* name : {"TotalDuration", "TotalScene", "TotalChapter", "TotalSize"})
        if (wxXmlNode* total = FindChild(recording, name))
            totals.emplace_back(total, GetElementText(total));
    // Must be read before RemoveChild, which cuts the chapter's link to its sibling.
    wxXmlNode* following = chapter->GetNext();
    SubtractChapterTotals(recording, chapter);
    recording->RemoveChild(chapter);
    // A detached node has no owner in the tree, so it is held here until it is either put back or
    // deleted.
    std::unique_ptr<wxXmlNode> removed(chapter);
    if (!info->Save()) {
        // A null following node would make InsertChild put the chapter first, so a chapter that
        // was last is appended instead.
        if (following)
            // The node was the recording's child a moment ago: putting it back cannot fail.
            (void)recording->InsertChild(removed.release(), following);
        else
            recording->AddChild(removed.release());
        for (const auto& [total, text] : totals) SetElementText(total, text);
        return false;
    }
    removed.reset();

    // The deletion is already saved at this point, so a file that stays behind is only logged and
    // does not change the result.
    for (const wxString& relative : files) {
        if (!RemoveNamedFile(info, relative))
            wxLogWarning("The file %s of the deleted chapter could not be deleted.", relative);
    }
    return true;
}

// Adds the other recording's totals to the receiving ones. Only totals the receiving recording
// already has are written.
void ChapterEdit::AddTotals(wxXmlNode* receiving, wxXmlNode* other) {
    const auto add32 = [&](const wxString& name) {
        if (wxXmlNode* total = FindChild(receiving, name)) {
            const long sum = static_cast<long>(ChildNumber<std::int32_t>(receiving, name)) +
                             static_cast<long>(ChildNumber<std::int32_t>(other, name));
            SetElementText(
                total, wxString::Format("%ld", static_cast<long>(static_cast<std::int32_t>(sum))));
        }
    };
    add32("TotalDuration");
    add32("TotalScene");
    add32("TotalChapter");
    if (wxXmlNode* total = FindChild(receiving, "TotalSize")) {
        const unsigned long long sum = ChildNumber<std::uint64_t>(receiving, "TotalSize") +
                                       ChildNumber<std::uint64_t>(other, "TotalSize");
        SetElementText(total, wxString::Format("%llu", sum));
    }
}

// Copies one file of the other recording into a folder of the receiving one and returns its new
// name relative to the work folder, or an empty string on failure. It reads m_pOther and
// m_pReceiving, so it may run only while Merge has them set.
wxString ChapterEdit::CopyUnderFreshName(const wxString& relative, const wxString& folder,
                                         const wxString& extension, std::vector<wxString>& copied) {
    const std::optional<wxString> source = FileInWorkDir(m_pOther, relative);
    if (!source || !wxFileName::FileExists(*source)) return wxString();
    const wxString workDir = m_pReceiving->GetWorkDir();
    const std::optional<wxString> targetFolder = ResolveInWorkDir(workDir, folder);
    if (!targetFolder || !MakePrivateFolder(*targetFolder)) return wxString();
    for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
        const wxString name =
            folder + "/" + CRandomStringHelper::GetInstance()->GetRandomString(kRandomNameLength) +
            extension;
        const std::optional<wxString> target = ResolveInWorkDir(workDir, name);
        if (!target) return wxString();
        // symlink_status also reports a link whose target is gone, so such a name counts as taken.
        std::error_code error;
        // Never over a file of the receiving recording: a name in use is drawn again.
        if (fs::exists(fs::symlink_status(Utf8(*target), error))) continue;
        // With copy_options::none the copy fails if the target has come into being since the test
        // above.
        fs::copy_file(Utf8(*source), Utf8(*target), fs::copy_options::none, error);
        if (error) {
            wxLogWarning("Cannot copy %s: %s", *source, wxString::FromUTF8(error.message()));
            return wxString();
        }
        // Recorded only after a complete copy, so the list names files made by this merge and the
        // caller can delete them all when it gives up.
        copied.push_back(*target);
        return name;
    }
    return wxString();
}

// Gives a copied chapter its new ID and points it at fresh copies of its files. It must be handed
// a copy, because it rewrites the names in place; the other recording's own chapter still needs
// the old ones.
bool ChapterEdit::CopyChapterFiles(wxXmlNode* chapter, long id, std::vector<wxString>& copied) {
    SetElementText(FindChild(chapter, "ID"), wxString::Format("%ld", id));
    bool ok = true;
    ForEachEntryChild(FindChild(chapter, "Media"), "File", [&](wxXmlNode* file) {
        // ForEachEntryChild cannot be stopped early, so after a failure the remaining visits do
        // nothing.
        if (!ok) return;
        const wxString name = CopyUnderFreshName(GetElementText(file), "media", ".mp4", copied);
        // An empty media name fails the merge, whereas an empty image below is simply passed over.
        if (name.empty())
            ok = false;
        else
            SetElementText(file, name);
    });
    ForEachEntryChild(FindChild(chapter, "Media"), "Image", [&](wxXmlNode* image) {
        const wxString text = GetElementText(image);
        if (!ok || text.empty()) return;
        const wxString name = CopyUnderFreshName(text, "media", DottedExtension(text), copied);
        if (name.empty())
            ok = false;
        else
            SetElementText(image, name);
    });
    ForEachEntryChild(FindChild(chapter, "Scenes"), "File", [&](wxXmlNode* file) {
        const wxString text = GetElementText(file);
        // A scene file name without a dot is left as it is and nothing is copied for it.
        if (!ok || text.Find('.', true) == wxNOT_FOUND) return;
        const wxString extension = "." + text.AfterLast('.');
        const wxString name = CopyUnderFreshName(text, "index", extension, copied);
        if (name.empty())
            ok = false;
        else
            SetElementText(file, name);
    });
    return ok;
}

// Works in three stages: check both descriptions, copy the files for detached copies of the
// other's chapters, then change the receiving tree. A failure in the first two leaves that tree
// untouched.
bool ChapterEdit::MergeChapters() {
    wxXmlNode* first = m_pReceiving->FindNode("Info/Recording/Chapter");
    wxXmlNode* otherRecording = m_pOther->FindNode("Info/Recording");
    if (!first || !m_pOther->IsLoaded() || !otherRecording) return false;

    // The loaded list is not used further; loading it proves that the chapters can be read before
    // the first file is copied.
    ChapterNodeList otherChapters;
    if (!otherChapters.LoadFrom(m_pOther->FindNode("Info/Recording/Chapter"))) return false;

    long largest = 0;
    bool anyId = false;
    wxXmlNode* last = nullptr;
    for (wxXmlNode* chapter = first; chapter; chapter = NextElement(chapter)) {
        wxXmlNode* id = FindChild(chapter, "ID");
        if (!id) return false;
        const long value = detail::ReadNumber<std::int32_t>(GetElementText(id));
        // The first ID is taken whatever its value, so the search also holds when all IDs are
        // negative.
        if (!anyId || value > largest) largest = value;
        anyId = true;
        last = chapter;
    }

    // Every file is copied into copies of the chapters before the description changes.
    std::vector<std::unique_ptr<wxXmlNode>> merged;
    std::vector<wxString> copied;
    long next = largest;
    bool ok = true;
    for (wxXmlNode* chapter = m_pOther->FindNode("Info/Recording/Chapter"); chapter && ok;
         chapter = NextElement(chapter)) {
        if (chapter->GetName() != "Chapter") continue;
        // The copy constructor duplicates the whole subtree, so new IDs and file names do not
        // reach the other description. If 7 is the largest ID here, the added chapters get 8, 9
        // and so on.
        auto copy = std::make_unique<wxXmlNode>(*chapter);
        ok = CopyChapterFiles(copy.get(), ++next, copied);
        merged.push_back(std::move(copy));
    }
    if (!ok) {
        for (const wxString& path : copied) RemoveFileIfExists(path);
        return false;
    }

    AddTotals(first->GetParent(), otherRecording);
    wxXmlNode* parent = first->GetParent();
    for (std::unique_ptr<wxXmlNode>& chapter : merged) {
        // The receiving tree owns the node from here on. Moving last along keeps the added
        // chapters in their own order.
        wxXmlNode* node = chapter.release();
        parent->InsertChildAfter(node, last);
        last = node;
    }
    return m_pReceiving->Save();
}

bool ChapterEdit::Merge(PL7InfoProfile* receiving, PL7InfoProfile* other) {
    PointerReset reset(m_pReceiving, m_pOther, m_pEdited);
    m_pReceiving = receiving;
    m_pOther = other;
    if (!receiving || !other) {
        // The other recording's work folder is given up on each path, even when there is nothing
        // to merge into.
        if (other) other->RemoveWorkDir();
        return false;
    }
    const bool merged = MergeChapters();
    // Must follow MergeChapters, which copies its files out of this folder.
    other->RemoveWorkDir();
    return merged;
}

// Fits a chapter's scenes to the ranges kept by a trim. Scenes that lose their whole length are
// deleted with their pictures, and the others are laid end to end from 0. On false, scenes handled
// before the failure stay changed in memory.
bool ChapterEdit::ApplyTrim(PL7InfoProfile* info, const KeptRanges& kept, const wxString& id) {
    PointerReset reset(m_pReceiving, m_pOther, m_pEdited);
    m_pEdited = info;
    if (!info) return false;
    wxXmlNode* element = FindChapter(info, id);
    if (!element) return false;
    ChapterNode chapter;
    if (!chapter.LoadFrom(element)) return false;
    wxXmlNode* scenesElement = FindChild(element, "Scenes");
    if (!scenesElement) return false;
    const std::vector<SceneNode>& scenes = chapter.GetScenes().GetScenes();

    // A lone scene takes the whole kept length as its end, and its start is not touched. The
    // ranges 0 to 10 and 20 to 25 give an EndTime of 15.
    if (scenes.size() == 1) {
        wxXmlNode* endTime = FindChild(scenes.front().GetElement(), "EndTime");
        if (!endTime) return false;
        std::int64_t total = 0;
        for (const auto& [rs, re] : kept) total = Truncated(static_cast<double>(total) + (re - rs));
        SetElementText(endTime, wxString::Format("%ld", static_cast<long>(total)));
        return true;
    }

    std::optional<std::int64_t> start;
    for (const SceneNode& scene : scenes) {
        wxXmlNode* sceneElement = scene.GetElement();
        const double s = scene.nStartTime;
        const double e = scene.nEndTime;
        bool overlaps = false;
        for (const auto& [rs, re] : kept) overlaps = overlaps || Overlaps(s, e, rs, re);
        // A range that only touches the scene overlaps it with length 0: for a scene 12 to 30 and
        // the range 5 to 12 the scene is dropped.
        const std::int64_t length = overlaps ? KeptLength(s, e, kept) : 0;
        if (length != 0) {
            if (!start) start = 0;
            SetElementText(FindChild(sceneElement, "StartTime"),
                           wxString::Format("%ld", static_cast<long>(*start)));
            // The next scene starts one unit after this end: kept lengths of 12 and 5 give 0 to 12
            // and 13 to 18.
            SetElementText(FindChild(sceneElement, "EndTime"),
                           wxString::Format("%ld", static_cast<long>(*start + length)));
            *start += length + 1;
            continue;
        }
        const wxString picture = scene.strFile;
        // Deleting the element is possible inside the loop because it runs over the loaded
        // SceneNode values and not over the tree.
        Unlink(sceneElement);
        delete sceneElement;
        if (!RemoveNamedFile(info, picture)) return false;
    }
    return true;
}

// Removes the chat lines whose time lies in no kept range. Without ranges, every Chat element
// goes.
bool ChapterEdit::RemoveCutChats(PL7InfoProfile* info, const KeptRanges& kept, const wxString& id) {
    PointerReset reset(m_pReceiving, m_pOther, m_pEdited);
    m_pEdited = info;
    if (!info) return false;
    wxXmlNode* element = FindChapter(info, id);
    if (!element) return false;
    ChapterNode chapter;
    if (!chapter.LoadFrom(element)) return false;
    wxXmlNode* chats = FindChild(element, "Chats");
    if (!chats) return false;
    for (wxXmlNode* chat = chats->GetChildren(); chat;) {
        // Read first, because the chat may be deleted below.
        wxXmlNode* following = chat->GetNext();
        if (chat->GetType() == wxXML_ELEMENT_NODE && chat->GetName() == "Chat") {
            const double time = ChildNumber<std::uint32_t>(chat, "Time");
            bool keep = false;
            // Both ends count as kept: the range 10 to 20 keeps chats at 10 and at 20 and drops
            // one at 21.
            for (const auto& [rs, re] : kept) keep = keep || (rs <= time && time <= re);
            if (!keep) {
                chats->RemoveChild(chat);
                delete chat;
            }
        }
        chat = following;
    }
    return true;
}

// Replaces the LocalPlayback section as a whole, so nothing of an earlier one is carried over. An
// empty list just removes it.
bool ChapterEdit::WriteLocalPlayback(PL7InfoProfile* info, const PlaybackEntries& entries) {
    PointerReset reset(m_pReceiving, m_pOther, m_pEdited);
    m_pEdited = info;
    if (!info) return false;
    wxXmlNode* root = info->FindNode("Info");
    if (!root) return false;
    if (wxXmlNode* old = FindChild(root, "LocalPlayback")) {
        root->RemoveChild(old);
        delete old;
    }
    if (!entries.empty()) {
        wxXmlNode* playback = InsertFirstElement(root, "LocalPlayback");
        for (size_t k = 0; k < entries.size(); ++k) {
            wxXmlNode* chapter = InsertFirstElement(playback, "Chapter");
            // The number is the entry's place in the list, counted from 1. An entry with two empty
            // names still gets its Chapter with an ID, so later entries keep their numbers.
            SetElementText(InsertFirstElement(chapter, "ID"),
                           wxString::Format("%d", static_cast<int>(k + 1)));
            if (!entries[k].first.empty())
                SetElementText(InsertFirstElement(chapter, "MP3"), entries[k].first);
            if (!entries[k].second.empty())
                SetElementText(InsertFirstElement(chapter, "MP4"), entries[k].second);
        }
    }
    return info->Save();
}

}  // namespace player

#include "document/pl7_info_profile.h"

#include <expat.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/atomic_file.h"
#include "document/description_tree.h"
#include "document/extract_files_thread.h"
#include "document/info_xml.h"
#include "document/remove_dir_traverser.h"
#include "document/work_dir.h"
#include "platform/text/xml_markup_check.h"

namespace player {

namespace {

// The file replaced whole: a failed write leaves the old one.
bool WriteReplacing(const wxString& path, const wxMemoryOutputStream& text) {
    std::string bytes(text.GetLength(), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    return v7::platform::WriteFileAtomically(std::string(path.utf8_str()), bytes,
                                             v7::platform::FilePrivacy::kKeepMode);
}

}  // namespace

PL7InfoProfile* PL7InfoProfile::GetInstance() {
    static PL7InfoProfile instance;
    return &instance;
}

PL7InfoProfile::~PL7InfoProfile() { Unload(); }

namespace {

// The first scene text (a Title, Keywords or Notes element right inside a Scene
// element) longer than kMaxSceneTextLength characters, found by a walk over the
// bytes with expat: its element's name and line, or nothing.
struct LongSceneText {
    wxString strName;
    unsigned long nLine = 0;
};

class CSceneTextWalk {
public:
    explicit CSceneTextWalk(XML_Parser parser) : m_parser(parser) {}

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char**) {
        auto* self = static_cast<CSceneTextWalk*>(data);
        self->m_sceneText.Start(name, ++self->m_nDepth);
    }
    static void XMLCALL OnEnd(void* data, const XML_Char*) {
        auto* self = static_cast<CSceneTextWalk*>(data);
        self->m_sceneText.End(self->m_nDepth--);
    }
    static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
        auto* self = static_cast<CSceneTextWalk*>(data);
        if (self->m_found || !self->m_sceneText.Text(text, length)) return;
        self->m_found =
            LongSceneText{wxString::FromUTF8(self->m_sceneText.Name()),
                          static_cast<unsigned long>(XML_GetCurrentLineNumber(self->m_parser))};
        // Stopping a parser inside its own handler cannot fail.
        (void)XML_StopParser(self->m_parser, XML_FALSE);
    }

    std::optional<LongSceneText> m_found;

private:
    XML_Parser m_parser;
    int m_nDepth = 0;
    SceneTextCounter m_sceneText{PL7InfoProfile::kMaxSceneTextLength};
};

// Walked only once the markup check passed: the bytes are well-formed and nest no
// deeper than the limit.
std::optional<LongSceneText> FindLongSceneText(std::string_view bytes) {
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                   &XML_ParserFree);
    if (!parser) return std::nullopt;
    CSceneTextWalk walk(parser.get());
    XML_SetUserData(parser.get(), &walk);
    XML_SetElementHandler(parser.get(), &CSceneTextWalk::OnStart, &CSceneTextWalk::OnEnd);
    XML_SetCharacterDataHandler(parser.get(), &CSceneTextWalk::OnText);
    // expat takes at most INT_MAX bytes a call; the description's limit is far below.
    static_assert(PL7InfoProfile::kMaxDescriptionBytes <= INT_MAX);
    // A parse that fails has found nothing, which is what the answer says.
    (void)XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    return walk.m_found;
}

// The description's bytes when the file is there and not larger than the limit;
// otherwise nothing, and why in words for the user.
std::optional<std::string> ReadBytes(const wxString& path, const wxString& name, wxString* why) {
    wxFFile file;
    {
        wxLogNull quiet;  // the reason below says it for the user
        // Whether it opened is asked just below, and the reason given there.
        (void)file.Open(path, "rb");
    }
    const wxFileOffset length = file.IsOpened() ? file.Length() : -1;
    if (length < 0) {
        *why = wxString::Format(_("The file '%s' cannot be read."), name);
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(length) > PL7InfoProfile::kMaxDescriptionBytes) {
        *why = wxString::Format(
            _("The file '%s' is larger than %d MiB."), name,
            static_cast<int>(PL7InfoProfile::kMaxDescriptionBytes / (1024 * 1024)));
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    if (!bytes.empty() && file.Read(bytes.data(), bytes.size()) != bytes.size()) {
        *why = wxString::Format(_("The file '%s' cannot be read."), name);
        return std::nullopt;
    }
    return bytes;
}

// A description with a document type declaration, walked as before the single walk
// existed: the markup, then the scenes' texts with its entities expanded, then the
// toolkit's own load into document (when given).
bool ReadDescriptionWithDoctype(const std::string& bytes, const wxString& name, wxString* why,
                                wxXmlDocument* document) {
    const v7::platform::XmlMarkupCheck check =
        v7::platform::CheckXmlMarkup(bytes, PL7InfoProfile::kMaxDescriptionDepth);
    if (check.bTooDeep) {
        *why = wxString::Format(
            _("The file '%s' nests its elements deeper than %d levels (line %lu)."), name,
            PL7InfoProfile::kMaxDescriptionDepth, check.nLine);
        return false;
    }
    if (!check.bWellFormed) {
        *why = wxString::Format(_("The file '%s' is not a valid description: %s (line %lu)."), name,
                                wxString::FromUTF8(check.strError), check.nLine);
        return false;
    }
    if (const std::optional<LongSceneText> text = FindLongSceneText(bytes)) {
        *why = wxString::Format(
            _("The file '%s' holds a scene's %s longer than %d characters (line %lu)."), name,
            text->strName, static_cast<int>(PL7InfoProfile::kMaxSceneTextLength), text->nLine);
        return false;
    }
    if (!document) return true;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    // No flags: text nodes of white space alone are dropped.
    return document->Load(stream, "UTF-8", wxXMLDOC_NONE);
}

// Whether the player takes the description: there, not larger than the limit,
// well-formed, nested no deeper than the limit and with no scene text longer than its
// limit; otherwise why in words for the user. The bytes are walked once, and document
// (when given) receives the tree the toolkit would build of them.
bool ReadDescription(const wxString& path, wxString* why, wxXmlDocument* document) {
    const wxString name = wxFileName(path).GetFullName();
    const std::optional<std::string> bytes = ReadBytes(path, name, why);
    if (!bytes) return false;
    const DescriptionWalk walk = WalkDescription(*bytes, PL7InfoProfile::kMaxDescriptionDepth,
                                                 PL7InfoProfile::kMaxSceneTextLength, document);
    if (walk.bDoctype) return ReadDescriptionWithDoctype(*bytes, name, why, document);
    if (walk.bTooDeep) {
        *why = wxString::Format(
            _("The file '%s' nests its elements deeper than %d levels (line %lu)."), name,
            PL7InfoProfile::kMaxDescriptionDepth, walk.nLine);
        return false;
    }
    if (!walk.bWellFormed) {
        *why = wxString::Format(_("The file '%s' is not a valid description: %s (line %lu)."), name,
                                wxString::FromUTF8(walk.strError), walk.nLine);
        return false;
    }
    if (walk.bLongSceneText) {
        *why = wxString::Format(
            _("The file '%s' holds a scene's %s longer than %d characters (line %lu)."), name,
            walk.strLongTextName, static_cast<int>(PL7InfoProfile::kMaxSceneTextLength),
            walk.nLine);
        return false;
    }
    return true;
}

// Whether the description's new bytes hold no scene text that the reader refuses
// (the editors take no longer text, but another road could set one): a file written
// with it would not open again, so it is not written, and the user is told why.
bool OpensAgain(const wxString& path, const wxMemoryOutputStream& text) {
    std::string bytes(text.GetLength(), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    const std::optional<LongSceneText> found = FindLongSceneText(bytes);
    if (!found) return true;
    wxLogError(_("The file '%s' is not saved: a scene's %s is longer than %d characters."),
               wxFileName(path).GetFullName(), found->strName,
               static_cast<int>(PL7InfoProfile::kMaxSceneTextLength));
    return false;
}

}  // namespace

bool PL7InfoProfile::CheckDescription(const wxString& path, wxString* why) {
    wxString refusal;
    const bool taken = ReadDescription(path, &refusal, nullptr);
    if (why) *why = refusal;
    return taken;
}

bool PL7InfoProfile::Load(const wxString& path) {
    if (!wxFileName::FileExists(path)) {
        wxLogError(_("The file '%s' does not exist."), path);
        return false;
    }
    Unload();
    m_strInfoPath = path;
    // One walk over the bytes checks them and builds the toolkit's tree of them.
    wxString refusal;
    if (!ReadDescription(path, &refusal, &m_document)) {
        if (!refusal.empty()) wxLogError("%s", refusal);
        Unload();
        return false;
    }
    return IsLoaded();
}

wxXmlNode* PL7InfoProfile::FindNode(const wxString& path) const {
    return FindElementByPath(m_document, path);
}

bool PL7InfoProfile::Save() {
    if (!IsLoaded() || m_strInfoPath.empty()) return false;
    wxMemoryOutputStream text;
    if (!m_document.Save(text, 2)) {
        // A character that the declared encoding has no code for: the toolkit stops in
        // the middle. The file is written as UTF-8 instead, so that nothing is lost.
        m_document.SetFileEncoding("UTF-8");
        wxMemoryOutputStream utf8;
        return m_document.Save(utf8, 2) && OpensAgain(m_strInfoPath, utf8) &&
               WriteReplacing(m_strInfoPath, utf8);
    }
    return OpensAgain(m_strInfoPath, text) && WriteReplacing(m_strInfoPath, text);
}

bool PL7InfoProfile::SaveIfLoaded() { return IsLoaded() ? Save() : true; }

std::string PL7InfoProfile::Snapshot() const {
    if (!IsLoaded()) return std::string();
    wxMemoryOutputStream text;
    if (!m_document.Save(text, wxXML_NO_INDENTATION)) return std::string();
    std::string bytes(text.GetLength(), '\0');
    text.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool PL7InfoProfile::Restore(const std::string& text) {
    if (text.empty()) return false;
    wxXmlDocument restored;
    wxMemoryInputStream stream(text.data(), text.size());
    if (!restored.Load(stream, "UTF-8", wxXMLDOC_NONE) || !restored.GetRoot()) return false;
    Unload();
    m_document.SetRoot(restored.DetachRoot());
    return IsLoaded();
}

void PL7InfoProfile::Unload() {
    if (IsLoaded()) delete m_document.DetachRoot();
}

wxString PL7InfoProfile::GetWorkDir() {
    if (m_strWorkDir.empty()) m_strWorkDir = MakeWorkDirName();
    return m_strWorkDir;
}

void PL7InfoProfile::RemoveWorkDir() {
    if (m_strWorkDir.empty()) return;
    // An unpacking into the folder ends first, so that it writes nothing into it later.
    StopExtractionsInto(m_strWorkDir);
    const std::optional<wxString> folder = WorkDirToRemove(m_strWorkDir);
    if (folder) RemoveFolderTree(*folder);
}

void PL7InfoProfile::Close() {
    // A recording still being unpacked is given up with the document.
    StopAllExtractions();
    RemoveWorkDir();
    m_strWorkDir.clear();
    m_strFilePath.clear();
}

}  // namespace player

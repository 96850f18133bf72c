#include "document/description_tree.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace player {

void SceneTextCounter::Start(std::string_view element, int depth) {
    if (element == "Scene") {
        m_nSceneDepth = depth;
    } else if (m_nTextDepth == 0 && m_nSceneDepth > 0 && depth == m_nSceneDepth + 1 &&
               (element == "Title" || element == "Keywords" || element == "Notes")) {
        m_nTextDepth = depth;
        m_strTextName = std::string(element);
        m_nCharacters = 0;
    }
}

void SceneTextCounter::End(int depth) {
    if (depth == m_nTextDepth) m_nTextDepth = 0;
    if (depth == m_nSceneDepth) m_nSceneDepth = 0;
}

bool SceneTextCounter::Text(const char* text, int length) {
    if (m_nTextDepth == 0) return false;
    // Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
    for (int i = 0; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++m_nCharacters;
    }
    return m_nCharacters > m_nMaxLength;
}

namespace {

bool IsWhiteOnly(const char* text, int length) {
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// The value of a pseudo-attribute of the XML declaration as the toolkit reads it: what
// follows `key` and its quote up to the next such quote; nothing without the key.
std::optional<wxString> DeclarationValue(const wxString& declaration, const wxString& key) {
    const size_t at = declaration.find(key);
    if (at == wxString::npos || at + key.length() >= declaration.length()) return std::nullopt;
    const wxUniChar quote = declaration[at + key.length()];
    const wxString rest = declaration.Mid(at + key.length() + 1);
    return rest.BeforeFirst(quote);
}

// UTF-8 that expat has checked, as a string: decoded into scratch, which keeps its
// room from one string to the next, so that each string costs one allocation.
wxString DecodeChecked(const char* text, size_t length, std::vector<wchar_t>& scratch) {
    if (scratch.size() < length) scratch.resize(std::max(length, 2 * scratch.size()));
    size_t count = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = at + length;
    while (at < end) {
        const unsigned char lead = *at;
        char32_t code = lead;
        int more = 0;
        if (lead >= 0xF0) {
            code = lead & 0x07;
            more = 3;
        } else if (lead >= 0xE0) {
            code = lead & 0x0F;
            more = 2;
        } else if (lead >= 0xC0) {
            code = lead & 0x1F;
            more = 1;
        }
        ++at;
        for (; more > 0 && at < end; --more, ++at) code = (code << 6) | (*at & 0x3F);
        scratch[count++] = static_cast<wchar_t>(code);
    }
    return wxString(scratch.data(), count);
}

static_assert(sizeof(wchar_t) == 4, "a code point is one wchar_t");

// The names the toolkit gives nodes other than elements.
const wxString& TextName() {
    static const wxString name(wxS("text"));
    return name;
}
const wxString& CdataName() {
    static const wxString name(wxS("cdata"));
    return name;
}

class CTreeWalk {
public:
    CTreeWalk(XML_Parser parser, int maxDepth, size_t maxText, bool build)
        : m_parser(parser), m_nMaxDepth(maxDepth), m_bBuild(build), m_sceneText(maxText) {
        if (m_bBuild) {
            m_pDocument.reset(new wxXmlNode(wxXML_DOCUMENT_NODE, wxString()));
            m_pNode = m_pDocument.get();
        }
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<CTreeWalk*>(data);
        if (++self->m_nDepth > self->m_nMaxDepth) {
            self->m_result.bTooDeep = true;
            self->m_result.nLine = XML_GetCurrentLineNumber(self->m_parser);
            self->Stop();
            return;
        }
        self->MeasureStart(name);
        if (!self->Building()) return;
        self->FlushText();
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, self->ElementName(name), wxString(),
                                   static_cast<int>(XML_GetCurrentLineNumber(self->m_parser)));
        // Checked conversions, as for comments and instructions: equal to the toolkit's
        // on what expat passes, and no assertion should anything else arrive.
        for (const XML_Char** a = attributes; *a; a += 2)
            node->AddAttribute(wxString::FromUTF8(a[0]), wxString::FromUTF8(a[1]));
        self->Append(node);
        self->m_pLastChild = nullptr;
        self->m_pNode = node;
    }

    static void XMLCALL OnEnd(void* data, const XML_Char*) {
        auto* self = static_cast<CTreeWalk*>(data);
        self->m_sceneText.End(self->m_nDepth);
        --self->m_nDepth;
        if (!self->Building()) return;
        self->FlushText();
        self->m_pLastChild = self->m_pNode;
        self->m_pNode = self->m_pNode->GetParent();
    }

    // Text arrives in pieces. As the toolkit does, a piece of white space alone that
    // would begin a text node is dropped, and the pieces after the first go into its
    // node; the bytes are kept and turned into the node's text once it is complete.
    static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
        auto* self = static_cast<CTreeWalk*>(data);
        self->MeasureText(text, length);
        if (!self->Building()) return;
        if (!self->m_pText) {
            if (IsWhiteOnly(text, length)) return;
            self->m_pText =
                new wxXmlNode(wxXML_TEXT_NODE, TextName(), wxString(),
                              static_cast<int>(XML_GetCurrentLineNumber(self->m_parser)));
            self->Append(self->m_pText);
        }
        self->m_strText.append(text, static_cast<size_t>(length));
    }

    static void XMLCALL OnCdataStart(void* data) {
        auto* self = static_cast<CTreeWalk*>(data);
        if (!self->Building()) return;
        self->FlushText();
        self->m_pText = new wxXmlNode(wxXML_CDATA_SECTION_NODE, CdataName(), wxString(),
                                      static_cast<int>(XML_GetCurrentLineNumber(self->m_parser)));
        self->Append(self->m_pText);
    }

    static void XMLCALL OnCdataEnd(void* data) {
        auto* self = static_cast<CTreeWalk*>(data);
        if (self->Building()) self->FlushText();
    }

    static void XMLCALL OnComment(void* data, const XML_Char* text) {
        auto* self = static_cast<CTreeWalk*>(data);
        if (!self->Building()) return;
        self->FlushText();
        self->Append(new wxXmlNode(wxXML_COMMENT_NODE, wxS("comment"), wxString::FromUTF8(text),
                                   static_cast<int>(XML_GetCurrentLineNumber(self->m_parser))));
    }

    static void XMLCALL OnInstruction(void* data, const XML_Char* target, const XML_Char* text) {
        auto* self = static_cast<CTreeWalk*>(data);
        if (!self->Building()) return;
        self->FlushText();
        self->Append(new wxXmlNode(wxXML_PI_NODE, wxString::FromUTF8(target),
                                   wxString::FromUTF8(text),
                                   static_cast<int>(XML_GetCurrentLineNumber(self->m_parser))));
    }

    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        auto* self = static_cast<CTreeWalk*>(data);
        self->m_result.bDoctype = true;
        self->m_bBuild = false;
        self->m_pText = nullptr;
        self->m_pDocument.reset();
    }

    // Whatever has no handler of its own; the toolkit reads the XML declaration here,
    // and with this handler set, as with the toolkit's, references to entities of a
    // document type are not expanded.
    static void XMLCALL OnDefault(void* data, const XML_Char* text, int length) {
        auto* self = static_cast<CTreeWalk*>(data);
        if (length > 6 && std::memcmp(text, "<?xml ", 6) == 0) {
            // The declaration's bytes as they stand in the file, which may not be
            // UTF-8 yet (the parse may still fail on them): read as none then.
            const wxString declaration = wxString::FromUTF8(text, static_cast<size_t>(length));
            if (const std::optional<wxString> encoding =
                    DeclarationValue(declaration, "encoding=")) {
                self->m_strEncoding = *encoding;
                self->m_bEncoding = true;
            }
            if (const std::optional<wxString> version = DeclarationValue(declaration, "version="))
                self->m_strVersion = *version;
        }
    }

    void Finish(bool parsed) {
        m_result.bWellFormed = parsed && !m_result.bTooDeep;
        if (Building()) FlushText();
    }

    // The document gets the tree when one was built of well-formed bytes.
    void Hand(wxXmlDocument& document) {
        if (!m_result.bWellFormed || !m_pDocument) return;
        if (!m_strVersion.empty()) document.SetVersion(m_strVersion);
        const wxString encoding = m_bEncoding ? m_strEncoding : wxString("UTF-8");
        if (!encoding.empty()) document.SetFileEncoding(encoding);
        document.SetDocumentNode(m_pDocument.release());
    }

    DescriptionWalk m_result;

private:
    bool Building() const { return m_bBuild && !m_result.bTooDeep; }

    void Stop() {
        m_bBuild = false;
        // Stopping a parser inside its own handler cannot fail.
        (void)XML_StopParser(m_parser, XML_FALSE);
    }

    void Append(wxXmlNode* node) {
        // The node is new and has no parent: the insertion cannot fail.
        (void)m_pNode->InsertChildAfter(node, m_pLastChild);
        m_pLastChild = node;
    }

    // An element's name, decoded once for all elements of that name: a description
    // names a few dozen kinds of element thousands of times. The names kept are
    // bounded by the bytes, as everything else the walk builds.
    const wxString& ElementName(const XML_Char* name) {
        const std::string_view key(name);
        auto found = m_names.find(key);
        if (found == m_names.end())
            found =
                m_names.emplace(std::string(key), DecodeChecked(name, key.size(), m_scratch)).first;
        return found->second;
    }

    void FlushText() {
        if (!m_pText) return;
        if (!m_strText.empty())
            m_pText->SetContent(DecodeChecked(m_strText.data(), m_strText.size(), m_scratch));
        m_strText.clear();
        m_pText = nullptr;
    }

    void MeasureStart(const XML_Char* name) { m_sceneText.Start(name, m_nDepth); }

    void MeasureText(const XML_Char* text, int length) {
        if (m_result.bLongSceneText || !m_sceneText.Text(text, length)) return;
        m_result.bLongSceneText = true;
        m_result.strLongTextName =
            wxString::FromUTF8(m_sceneText.Name().data(), m_sceneText.Name().size());
        m_nLongTextLine = XML_GetCurrentLineNumber(m_parser);
    }

public:
    unsigned long m_nLongTextLine = 0;

private:
    XML_Parser m_parser;
    int m_nMaxDepth;
    bool m_bBuild;
    int m_nDepth = 0;
    SceneTextCounter m_sceneText;

    std::unique_ptr<wxXmlNode> m_pDocument;  // the document node while it is built
    wxXmlNode* m_pNode = nullptr;            // the element being read
    wxXmlNode* m_pLastChild = nullptr;       // its last child so far
    wxXmlNode* m_pText = nullptr;            // its text or CDATA node that text still goes into
    std::string m_strText;                   // that node's bytes so far
    std::vector<wchar_t> m_scratch;          // room for the strings being decoded
    std::map<std::string, wxString, std::less<>> m_names;
    wxString m_strVersion;
    wxString m_strEncoding;
    bool m_bEncoding = false;
};

}  // namespace

DescriptionWalk WalkDescription(std::string_view bytes, int maxDepth, size_t maxSceneTextLength,
                                wxXmlDocument* document) {
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                   &XML_ParserFree);
    if (!parser) {
        DescriptionWalk failed;
        failed.strError = "out of memory";
        return failed;
    }
    CTreeWalk walk(parser.get(), maxDepth, maxSceneTextLength, document != nullptr);
    XML_SetUserData(parser.get(), &walk);
    XML_SetElementHandler(parser.get(), &CTreeWalk::OnStart, &CTreeWalk::OnEnd);
    XML_SetCharacterDataHandler(parser.get(), &CTreeWalk::OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), &CTreeWalk::OnDoctype);
    if (document) {
        XML_SetCdataSectionHandler(parser.get(), &CTreeWalk::OnCdataStart, &CTreeWalk::OnCdataEnd);
        XML_SetCommentHandler(parser.get(), &CTreeWalk::OnComment);
        XML_SetProcessingInstructionHandler(parser.get(), &CTreeWalk::OnInstruction);
        XML_SetDefaultHandler(parser.get(), &CTreeWalk::OnDefault);
    }
    // Pieces of the toolkit's size, 1 KiB, the last one shorter (empty when the bytes
    // fill the pieces): where expat splits a text depends on them, and so does which
    // piece of white space the toolkit drops.
    constexpr size_t kPiece = 1024;
    XML_Status status = XML_STATUS_OK;
    size_t offset = 0;
    for (;;) {
        const size_t piece = std::min(kPiece, bytes.size() - offset);
        const bool last = piece < kPiece;
        status = XML_Parse(parser.get(), bytes.data() + offset, static_cast<int>(piece),
                           last ? XML_TRUE : XML_FALSE);
        offset += piece;
        if (status != XML_STATUS_OK || last) break;
    }
    walk.Finish(status == XML_STATUS_OK);
    DescriptionWalk result = walk.m_result;
    if (!result.bTooDeep && status != XML_STATUS_OK) {
        result.strError = XML_ErrorString(XML_GetErrorCode(parser.get()));
        result.nLine = XML_GetCurrentLineNumber(parser.get());
    } else if (result.bWellFormed && result.bLongSceneText) {
        result.nLine = walk.m_nLongTextLine;
    }
    if (document && !result.bLongSceneText) walk.Hand(*document);
    return result;
}

}  // namespace player

// The walk over a description's bytes that both checks them and builds the toolkit's
// tree of them, in one pass of expat: what wxXmlDocument::Load makes of the same bytes
// (the same nodes, names, texts, line numbers, version and encoding), while the depth
// of the elements and the length of the scenes' texts are measured on the way.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace player {

// Which scene text (a Title, Keywords or Notes element right inside a Scene element) a
// walk over a description is in, and whether it has grown longer than the limit, in
// characters; fed the walk's element starts and ends with their depth (the root 1) and
// the text of the element being read.
class SceneTextCounter {
public:
    explicit SceneTextCounter(size_t maxLength) : m_nMaxLength(maxLength) {}
    void Start(std::string_view element, int depth);
    void End(int depth);
    // True once the scene text being read is longer than the limit.
    bool Text(const char* text, int length);
    // The element name of the scene text being read (or last read).
    const std::string& Name() const { return m_strTextName; }

private:
    size_t m_nMaxLength;
    int m_nSceneDepth = 0;  // of the Scene element being read, 0 outside one
    int m_nTextDepth = 0;   // of the scene text being read, 0 outside one
    std::string m_strTextName;
    size_t m_nCharacters = 0;
};

struct DescriptionWalk {
    bool bWellFormed = false;  // parsed to its end
    bool bTooDeep = false;     // an element deeper than the limit; the walk stopped there
    bool bDoctype = false;     // a document type declaration: the tree was not built
    std::string strError;      // expat's words for the first fault, empty without one
    unsigned long nLine = 0;   // the line of that fault, or of the first long scene text
    bool bLongSceneText = false;
    wxString strLongTextName;  // Title, Keywords or Notes
};

// Walks bytes; maxDepth counts the root element as 1, and a scene text is a Title,
// Keywords or Notes element right inside a Scene element. The first fault stops the
// walk; a long scene text is noted and the walk goes on, so that a later fault is the
// one told. When the bytes are well-formed, hold no document type declaration and no
// element is too deep, document (when given) receives the tree, its version and
// encoding; a document type declaration leaves it as it was (the toolkit's own load,
// which leaves its entities unexpanded, is the one to ask then).
DescriptionWalk WalkDescription(std::string_view bytes, int maxDepth, size_t maxSceneTextLength,
                                wxXmlDocument* document);

}  // namespace player

// The nodes that turn the chapters of info.xml, with their media files, scenes and
// chat lines, into values, and the visitor that the player's panels read them with.
#pragma once

#include <wx/xml/xml.h>

namespace player {

class IASInfoVisitor;
class ScenesListNode;

// A value read from one element of info.xml. It keeps that element, which belongs to
// the document and is valid while the document stays loaded and unchanged.
class IAsNode {
public:
    virtual ~IAsNode() = default;
    // Reads the element; a missing required child is reported once, by the innermost
    // node that meets it, and gives false.
    virtual bool LoadFrom(wxXmlNode* element) = 0;
    // False without touching the visitor, unless a node has something to show it.
    virtual bool Accept(IASInfoVisitor& visitor);

    wxXmlNode* GetElement() const { return m_pElement; }

protected:
    IAsNode() = default;
    IAsNode(const IAsNode&) = default;
    IAsNode& operator=(const IAsNode&) = default;

    wxXmlNode* m_pElement = nullptr;  // the element last loaded from, not owned
};

class IASInfoVisitor {
public:
    virtual ~IASInfoVisitor() = default;
    // Visits a chapter's scenes.
    virtual bool Visit(ScenesListNode& scenes) = 0;
    // Visits any node: hands the visitor to the node.
    virtual bool VisitNode(IAsNode& node) { return node.Accept(*this); }
};

inline bool IAsNode::Accept(IASInfoVisitor&) { return false; }

}  // namespace player

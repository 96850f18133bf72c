/*
 * Reads Chapter elements into values, each chapter handing its media, scenes and chats to their
 * own lists; a missing required value or list fails the chapter, and a failed chapter ends the
 * reading of the list.
 */
#include "document/chapter_node.h"

#include "document/node_reading.h"

namespace player {

using detail::ReadRequiredNumber;
using detail::ReportMissingNode;

bool ChapterNode::LoadFrom(wxXmlNode* element) {
    m_pElement = element;
    if (!element) {
        ReportMissingNode("Chapter");
        return false;
    }
    wxXmlNode* first = element->GetChildren();
    // The first value that fails ends the reading, so the fields after it keep what they held and
    // the media, scenes and chats are not touched.
    if (!ReadRequiredNumber(first, "ID", "Chapter/ID", nID) ||
        !ReadRequiredNumber(first, "Duration", "Chapter/Duration", nDuration) ||
        !ReadRequiredNumber(first, "SceneCount", "Chapter/SceneCount", nSceneCount) ||
        !ReadRequiredNumber(first, "FileCount", "Chapter/FileCount", nFileCount) ||
        !ReadRequiredNumber(first, "MP4Source", "Chapter/MP4Source", nMP4Source) ||
        !ReadRequiredNumber(first, "MP3Source", "Chapter/MP3Source", nMP3Source)) {
        return false;
    }
    if (!m_media.LoadFrom(FindSiblingElement(first, "Media"))) return false;
    if (!m_scenes.LoadFrom(FindSiblingElement(first, "Scenes"))) return false;
    if (wxXmlNode* chats = FindSiblingElement(first, "Chats")) return m_chats.LoadFrom(chats);
    return true;
}

bool ChapterNodeList::LoadFrom(wxXmlNode* first) {
    m_pElement = first;
    if (!first) {
        ReportMissingNode("Chapter");
        return false;
    }
    m_chapters.clear();
    m_nCursor = 0;
    if (!detail::LoadNodes(first, "Chapter", m_chapters, detail::FailedChild::StopsTheList))
        return false;
    // Siblings without a Chapter element among them get here with nothing read; that is a failure,
    // just as a missing first element is.
    if (m_chapters.empty()) ReportMissingNode("Chapter");
    return !m_chapters.empty();
}

void ChapterNodeList::Clear() {
    m_chapters.clear();
    m_nCursor = 0;
}

}  // namespace player

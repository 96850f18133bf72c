/*
 * Fills media records by looking up each value by name among a MediaFile element's children, so
 * their order in the XML does not matter. The list passes its children to the shared node loader
 * and then offers the records by index.
 */
#include "document/media_node.h"

#include <stdexcept>

#include "document/node_reading.h"

namespace player {

using detail::ReadReportedNumber;
using detail::ReadRequiredNumber;
using detail::ReadRequiredText;
using detail::ReportMissingNode;

bool MediaNode::LoadFrom(wxXmlNode* element) {
    m_pElement = element;
    if (!element) {
        ReportMissingNode("MediaFile");
        return false;
    }
    wxXmlNode* first = element->GetChildren();
    // The chain stops at the first value that fails, so the members after it keep what they held.
    if (!ReadRequiredNumber(first, "ID", "MediaFile/ID", nID) ||
        !ReadRequiredNumber(first, "HasVideo", "MediaFile/HasVideo", nHasVideo) ||
        !ReadRequiredNumber(first, "HasAudio", "MediaFile/HasAudio", nHasAudio) ||
        !ReadRequiredNumber(first, "VideoWidth", "MediaFile/VideoWidth", nVideoWidth) ||
        !ReadRequiredNumber(first, "VideoHeight", "MediaFile/VideoHeight", nVideoHeight) ||
        !ReadRequiredNumber(first, "AudioBitRate", "MediaFile/AudioBitRate", nAudioBitRate) ||
        !ReadRequiredNumber(first, "VideoBitRate", "MediaFile/VideoBitRate", nVideoBitRate)) {
        return false;
    }
    // Neither result is tested: a failure on these two rates does not end the load.
    ReadReportedNumber(first, "FrameRate", "MediaFile/FrameRate", nFrameRate);
    ReadReportedNumber(first, "KeyFrameRate", "MediaFile/KeyFrameRate", nKeyFrameRate);
    if (!ReadRequiredText(first, "File", "MediaFile/File", strFile)) return false;
    // Optional: without an Image element strImage keeps its earlier value.
    GetSiblingElementText(first, "Image", strImage);
    return ReadRequiredNumber(first, "Size", "MediaFile/Size", nSize);
}

bool MediaNodeList::LoadFrom(wxXmlNode* element) {
    if (!element) {
        ReportMissingNode("MediaFile");
        return false;
    }
    m_pElement = element;
    return detail::LoadNodes(element->GetChildren(), "MediaFile", m_media,
                             detail::FailedChild::StopsTheList) &&
           !m_media.empty();
}

// The reference points into the vector, so a later LoadFrom that appends may invalidate it. With
// two records, 0 and 1 are valid, while -1 and 2 throw.
const MediaNode& MediaNodeList::GetMediaNode(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_media.size()) {
        throw std::out_of_range("Attempt to access an out of range array index");
    }
    return m_media[static_cast<size_t>(index)];
}

// Uses the same range as GetMediaNode, but answers a bad index with an empty name instead of
// throwing.
wxString MediaNodeList::GetMediaFileName(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_media.size()) return wxString();
    return m_media[static_cast<size_t>(index)].strFile;
}

}  // namespace player

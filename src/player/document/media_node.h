// The media files of a chapter: its MediaFile elements.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "document/as_node.h"

namespace player {

class MediaNode : public IAsNode {
public:
    bool LoadFrom(wxXmlNode* element) override;

    std::int32_t nID = -1;
    std::int16_t nHasVideo = 0;
    std::int16_t nHasAudio = 0;
    std::int16_t nVideoWidth = 0;
    std::int16_t nVideoHeight = 0;
    std::int16_t nKeyFrameRate = 0;   // the key-frame interval in seconds
    std::int16_t nFrameRate = 0;      // frames per second
    std::uint16_t nVideoBitRate = 0;  // in the unit of the recorder's video bit-rate setting
    std::int16_t nAudioBitRate = 0;
    wxString strFile;   // the media file, relative to the work folder
    wxString strImage;  // the picture shown for a file without video; may be empty
    std::uint32_t nSize = 0;
};

class MediaNodeList : public IAsNode {
public:
    // Appends every MediaFile child (a list loaded twice holds both); false when one
    // fails, or (without a message) when the list is empty afterwards.
    bool LoadFrom(wxXmlNode* element) override;

    int GetCount() const { return static_cast<int>(m_media.size()); }
    // Throws std::out_of_range ("Attempt to access an out of range array index") for an
    // index at or past the count.
    const MediaNode& GetMediaNode(int index) const;
    // The File text of the media node at index; empty past the end.
    wxString GetMediaFileName(int index) const;
    const std::vector<MediaNode>& GetMedia() const { return m_media; }

private:
    std::vector<MediaNode> m_media;
};

}  // namespace player

// The chapters of a recording: the Chapter elements of Info/Recording, each with its
// media files, scenes and chat lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/as_node.h"
#include "document/chat_node.h"
#include "document/media_node.h"
#include "document/scene_node.h"

namespace player {

class ChapterNode : public IAsNode {
public:
    // Reads ID, Duration, SceneCount, FileCount, MP4Source and MP3Source (each
    // required), then the Media and Scenes lists (required) and Chats (optional).
    bool LoadFrom(wxXmlNode* element) override;

    std::int32_t GetId() const { return nID; }
    std::int32_t GetSceneCount() const { return nSceneCount; }
    std::int32_t GetMp4Source() const { return nMP4Source; }
    const MediaNodeList& GetMediaList() const { return m_media; }
    MediaNodeList CopyMediaList() const { return m_media; }
    const ScenesListNode& GetScenes() const { return m_scenes; }
    ScenesListNode& GetScenes() { return m_scenes; }
    const ChatNodeList& GetChats() const { return m_chats; }
    ChatNodeList& GetChats() { return m_chats; }

    std::int32_t nID = -1;
    std::uint32_t nDuration = 0;  // milliseconds
    std::int32_t nSceneCount = -1;
    std::int32_t nFileCount = -1;
    std::int32_t nMP4Source = -1;  // the ID of the chapter's MP4 media file
    std::int32_t nMP3Source = -1;

private:
    MediaNodeList m_media;
    ScenesListNode m_scenes;
    ChatNodeList m_chats;
};

class ChapterNodeList : public IAsNode {
public:
    // Reads first (normally FindNode("Info/Recording/Chapter")) and every following
    // sibling named Chapter into a list emptied first; stops with false at a chapter
    // that fails (the chapters before it stay). Without an element ("Chapter" is
    // reported) an earlier list stays as it was. True when the list is not empty;
    // the cursor is at the first chapter.
    bool LoadFrom(wxXmlNode* first) override;

    void Clear();
    void Rewind() { m_nCursor = 0; }
    bool HasNext() const { return m_nCursor < m_chapters.size(); }
    // The chapter at the cursor, which moves on; only while HasNext.
    const ChapterNode& Next() { return m_chapters.at(m_nCursor++); }

    size_t GetCount() const { return m_chapters.size(); }
    const std::vector<ChapterNode>& GetChapters() const { return m_chapters; }
    // For an editor that changes the chapters' values before it writes them back.
    std::vector<ChapterNode>& GetChapters() { return m_chapters; }

private:
    std::vector<ChapterNode> m_chapters;
    size_t m_nCursor = 0;
};

}  // namespace player

#pragma once
// What the main frame asks of the parts of the player that are built around it: the
// chapter navigator (which chapter is current) and the publishing of the open recording.
// Each is an interface the frame is given; without one the frame acts as with no chapter
// and no publishing.

namespace player {
class ChapterNode;
}

class ICurrentChapterSource {
public:
    virtual ~ICurrentChapterSource() = default;
    // The navigator's current chapter, or null when there is none.
    virtual const player::ChapterNode* GetCurrentChapter() const = 0;
};

// The kinds of a publication, as the publishing object takes them.
enum FramePublishKind : int { kFramePublishAuto = 0, kFramePublishNetwork = 1, kFramePublishLms = 2, kFramePublishLocal = 3 };

class IFramePublishing {
public:
    virtual ~IFramePublishing() = default;
    // Publishes the open recording; false makes the frame show its failure message.
    virtual bool Publish(int kind) = 0;
};

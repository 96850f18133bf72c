#pragma once
// What the main frame asks of the parts of the player that are built around it: the
// chapter navigator (which chapter is current), the publishing of the open recording and
// the trim dialog. Each is an interface the frame is given; without one the frame acts as
// with no chapter, no publishing and no trimming.

#include <vector>

class wxString;
class wxWindow;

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
enum FramePublishKind : int {
    kFramePublishAuto = 0,
    kFramePublishNetwork = 1,
    kFramePublishLms = 2,
    kFramePublishLocal = 3
};

class IFramePublishing {
public:
    virtual ~IFramePublishing() = default;
    // Publishes the open recording; false makes the frame show its failure message.
    virtual bool Publish(int kind) = 0;
};

class IFrameTrimming {
public:
    virtual ~IFrameTrimming() = default;
    // Shows the trim dialog over the current chapter's media, modal over parent.
    virtual void Trim(wxWindow* parent, const std::vector<wxString>& paths) = 0;
};

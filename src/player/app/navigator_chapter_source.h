#pragma once
// The frame's current chapter, as the chapter navigator holds it.

#include "app/frame_seams.h"
#include "document/chapter_navigation.h"

class NavigatorChapterSource : public ICurrentChapterSource {
public:
    const player::ChapterNode* GetCurrentChapter() const override {
        return player::ChapterNodeManager::GetInstance()->GetCurrentChapterNode();
    }
};

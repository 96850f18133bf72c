// What the chapter pages ask of the main frame: a scene or a chapter to play and a scene's
// title or notes to edit, as menu command events queued to the frame.
#pragma once

namespace player {

// Plays scene of the chapter at chapterPosition: 11111 + scene with 0 when that chapter is
// the navigator's current one, otherwise the chapter's menu item (11100 + position, later
// chapters 11700 + position - 11) with the scene. Nothing for an id the menus have no room for.
void PostPlayScene(int chapterPosition, int scene);

// A menu command with that id and integer, queued to the main frame; nothing without one.
void PostToMainFrame(int id, int value);

}  // namespace player

#pragma once
// The window, menu and tool ids of the player's main frame.

enum PlayerFrameId : int {
    ID_LUMORAPLAYERFRAME = 10000,
    ID_TOOLBAR = 10002,
    ID_STATUSBAR = 10003,
    ID_MAIN_PANEL = 10004,
    ID_MENU_OPEN = 10005,
    ID_MENU_SAVE = 10006,
    ID_MENU_SAVE_AS = 10007,
    ID_MENU_CLOSE = 10008,
    ID_MENU_EXIT = 10009,
    ID_MENU_ABOUT = 10011,
    ID_MENU_EDIT_KEYWORDS = 10014,
    ID_MENU_EDIT_NOTES = 10015,
    ID_MENU_EDIT_CHAPTER = 10017,
    ID_MENU_DUAL_VIDEO = 10019,
    ID_MENU_LEFT_VIDEO = 10020,
    ID_MENU_RIGHT_VIDEO = 10021,
    ID_MENU_PLAY_PAUSE = 10022,
    ID_MENU_STOP = 10023,
    ID_MENU_JUMP_CHAPTER = 10024,
    ID_MENU_JUMP_SCENE = 10025,
    ID_MENU_PUBLISH_NETWORK = 10026,
    ID_MENU_PUBLISH_LOCAL = 10027,
    ID_MENU_SETTINGS = 10029,
    ID_OUTER_SPLITTER = 10030,
    ID_LEFT_COLUMN = 10031,
    ID_RIGHT_PANE = 10032,
    ID_INNER_SPLITTER = 10033,
    ID_LEFT_PANE = 10034,
    ID_CHAPTER_PANEL = 10035,
    ID_MENU_EDIT_TITLE = 10038,
    ID_MENU_AUTO_PUBLISH = 10040,
    ID_MENU_VIDEO_TRIM = 10061,
    ID_MENU_PUBLISH_LMS = 10341,
    ID_TOOL_DUAL_VIDEO = 10401,
    ID_TOOL_LEFT_VIDEO = 10402,
    ID_TOOL_RIGHT_VIDEO = 10403,
    // Command events of the frame's command objects.
    ID_WORK_ITEM_FIRST = 11000,
    ID_WORK_ITEM_LAST = 12000,
    // Raw event type of the uploader's reports.
    ID_UPLOAD_RESULT_EVENT = 11200,
};

// The command events of the frame, the trim dialog and the chapter panel.
enum PlayerCommandId : int {
    ID_CMD_EXTRACT_PROGRESS = 11001,
    ID_CMD_RENDER_LEFT = 11002,
    ID_CMD_RENDER_RIGHT = 11003,
    ID_CMD_PLAY = 11005,
    ID_CMD_STOP = 11006,
    ID_CMD_AUTO_OPEN = 11007,
    ID_CMD_DRAG_SLIDER = 11008,
    ID_CMD_PAUSE = 11009,
    ID_CMD_REPLAY = 11010,
    ID_CMD_COMPLETE_PLAYING = 11011,
    ID_CMD_CHAPTER_CHANGED = 11013,
    ID_CMD_SAVE_PROGRESS = 11014,
    ID_CMD_VOLUME = 11015,
    ID_CMD_GO_TO_CHAPTER = 11016,
    ID_CMD_NEXT_SCENE = 11018,
    ID_CMD_PREVIOUS_SCENE = 11019,
    ID_CMD_CHAPTER_EDIT = 11020,
    ID_CMD_PLAY_TIME = 11021,
    // "Jump To Chapter": the first eleven chapters at 11100 + position, the later ones
    // at 11700 + (position - 11), clear of the scene items.
    ID_CHAPTER_ITEM_TEMP = 11099,
    ID_CHAPTER_ITEM_FIRST = 11100,
    ID_CHAPTER_ITEM_LAST = 11110,
    ID_CHAPTER_ITEM_EXTRA_FIRST = 11700,
    ID_CHAPTER_ITEM_EXTRA_LAST = 11999,
    // "Jump To Scene": 11110 + scene number.
    ID_SCENE_ITEM_TEMP = 11110,
    ID_SCENE_ITEM_FIRST = 11111,
    ID_SCENE_ITEM_LAST = 11499,
    ID_CMD_CHAPTER_PLAY_TIME = 11500,
};

// The menu id of the chapter at a position, or -1 when the menu has no room for it.
inline int ChapterItemId(int position) {
    if (position < 0) return -1;
    if (position <= ID_CHAPTER_ITEM_LAST - ID_CHAPTER_ITEM_FIRST)
        return ID_CHAPTER_ITEM_FIRST + position;
    const int extra =
        ID_CHAPTER_ITEM_EXTRA_FIRST + position - (ID_CHAPTER_ITEM_LAST - ID_CHAPTER_ITEM_FIRST + 1);
    return extra <= ID_CHAPTER_ITEM_EXTRA_LAST ? extra : -1;
}

// The chapter position of a menu id, or -1 when the id is no chapter item.
inline int ChapterItemPosition(int id) {
    if (id >= ID_CHAPTER_ITEM_FIRST && id <= ID_CHAPTER_ITEM_LAST)
        return id - ID_CHAPTER_ITEM_FIRST;
    if (id >= ID_CHAPTER_ITEM_EXTRA_FIRST && id <= ID_CHAPTER_ITEM_EXTRA_LAST)
        return id - ID_CHAPTER_ITEM_EXTRA_FIRST +
               (ID_CHAPTER_ITEM_LAST - ID_CHAPTER_ITEM_FIRST + 1);
    return -1;
}

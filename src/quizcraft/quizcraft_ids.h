#pragma once
// Window and command identifiers of the poll editor's main window. Menu items
// and toolbar tools share identifiers, so one handler serves both.

enum QuizcraftId {
    ID_QUIZCRAFT = 10000,
    ID_OPEN = 10002,
    ID_SAVE = 10003,
    ID_EXIT = 10004,
    ID_DELETE = 10005,
    ID_NEW = 10006,
    ID_MOVE_UP = 10007,
    ID_MOVE_DOWN = 10008,
    ID_ABOUT = 10009,
    ID_TOOLBAR = 10010,
    ID_STATUSBAR = 10017,
    ID_SPLITTER = 10018,
    ID_QUESTION_LIST = 10019,
    ID_EDIT_PANEL = 10020,
    ID_QUESTION_TEXT = 10021,
    ID_SINGLE_ANSWER = 10023,
    ID_MULTIPLE_ANSWERS = 10024,
    ID_IDENTIFY_RESPONDENT = 10025,
    ID_HINT = 5105,
    ID_ANSWER_PICTURE = 10101,  // + row, rows 0 to 9
    ID_ANSWER_TEXT = 10201,     // + row
    ID_ANSWER_REMOVE = 10301,   // + row
};

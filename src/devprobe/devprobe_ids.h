#pragma once
// Window ids of the wizard and its controls; static texts and lines have
// wxID_STATIC (5105). Enter and Exit end the wizard with wxID_OK (5100) and
// wxID_CANCEL (5101), the exit codes the conference client waits for.

enum DevprobeId {
    ID_DEVPROBEDLG = 10000,
    ID_PREVIEW_PAGE = 10001,  // panel of page 0
    ID_ENTER = 10002,         // "Enter Conference Room"
    ID_EXIT = 10003,
    ID_VIDEO_PAGE_BUTTON = 10004,  // page buttons 1 to 3; page 0's is ID_PREVIEW_PAGE_BUTTON
    ID_CAPTURE_PAGE_BUTTON = 10005,
    ID_PLAYBACK_PAGE_BUTTON = 10006,
    ID_VIDEO_PAGE = 10007,     // panel of page 1
    ID_CAPTURE_PAGE = 10008,   // panel of page 2
    ID_PLAYBACK_PAGE = 10009,  // panel of page 3
    ID_PREVIEW_AREA = 10010,   // 320x240, on the preview page
    ID_PREVIEW_METER = 10011,
    ID_PREVIEW_VIDEO_ENABLE = 10012,  // "Enable Video" of the preview page
    ID_DONT_SHOW_AGAIN = 10013,
    ID_CAMERAS = 10014,
    ID_VIDEO_PREVIEW_AREA = 10015,  // 240x180, on the video capture page
    ID_MICROPHONES = 10016,
    ID_VIDEO_ENABLE = 10017,
    ID_VIDEO_SIGN = 10018,
    ID_CAPTURE_SIGN = 10019,
    ID_CAPTURE_VOLUME = 10020,
    ID_CAPTURE_METER = 10021,
    ID_SPEAKERS = 10022,
    ID_PLAY_TEST_SOUND = 10023,
    ID_PLAYBACK_METER = 10024,
    ID_TEST_MICROPHONE = 10025,
    ID_PLAYBACK_VOLUME = 10026,
    ID_PREVIEW_PAGE_BUTTON = 10028,
    ID_PLAYBACK_SIGN = 10029,
    ID_SELECT_INPUT = 10031,
    ID_VIDEO_SETTING = 10101,
    ID_ADVANCED_CAPTURE = 10102,
    ID_ADVANCED_PLAYBACK = 10103,
    ID_MIC_TEST_TIMER = 1888,
};

// The pages, in the order of their buttons.
enum DevprobePage {
    kPreviewPage = 0,
    kVideoCapturePage = 1,
    kAudioCapturePage = 2,
    kAudioPlaybackPage = 3,
    kPageCount = 4,
};

#pragma once
// Window ids of the settings dialog's frame. The pages' own control ids sit
// between them and come with each page.

enum SettingsFrameId : int {
    kIdSettingsDialog = 10000,
    kIdListBook = 10001,
    kIdServerPanel = 10002,
    kIdPasswordPanel = 10016,
    kIdProxyPanel = 10024,
    kIdConferencePanel = 10032,
    kIdOneTouchPanel = 10052,
    kIdSchedulePanel = 10083,
    kIdSlidePanel = 10098,
    kIdPublishPanel = 10110,
    kIdGeneralPanel = 10118,
    kIdOkButton = 10127,
    kIdCancelButton = 10128,
    kIdApplyButton = 10129,
    kIdSettingsChanged = 10143,
    kIdUploaderPanel = 10144,
};

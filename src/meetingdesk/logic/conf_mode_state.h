#pragma once
// The conference-mode state machine: per mode a state object that adjusts
// the frame's menus and tells the engine which local media the own user may
// send, a context that picks the state by mode number, and per mode a
// handler that installs the mode object when the mode changes and closes the
// videos the new mode does not keep. Contexts and handlers are built on the
// stack for one call sequence and hold no conference data. GUI thread only.

#include <functional>
#include <map>
#include <memory>

class wxMenu;
class IViewSelPopup;
class IConferenceCommand;
class VideoPanelModel;
class VideoWndList;

// The Conference Mode menu's items.
enum ConfModeMenuId : int {
    kMenuHostControl = 11000,
    kMenuInteractive = 11002,
    kMenuVideoConference = 11003,
    kMenuBossSecretary = 11004,
};

// 11002 -> 1, 11003 -> 4, 11004 -> 3, anything else -> 0.
int ConfModeFromMenuId(int menuId);
// The item's position in the menu; -1 when absent or without a menu.
int FindMenuItemPosition(wxMenu* menu, int id);

class AbsConfModeHandler {
public:
    // Over the video panel model's second (waiting), main (shown) and third
    // (opened) lists; none owned.
    AbsConfModeHandler(VideoWndList* waiting, VideoWndList* shown, VideoWndList* opened,
                       VideoPanelModel* model)
        : m_pWaiting(waiting), m_pShown(shown), m_pOpened(opened), m_pModel(model) {}
    virtual ~AbsConfModeHandler() = default;

    virtual void Unused1() {}
    // Installs the mode object when mode is this handler's own, then closes
    // the videos the mode drops.
    virtual void OnModeChanged(int mode, bool byThisClient);
    // Posts the layout to the frame as a menu command with the integer 100.
    virtual void OnLayoutChanged(int layoutId, int* cellState);
    // The host chose the mode here.
    virtual void CloseVideosOnEnter();
    // The engine announced the mode.
    virtual void CloseVideosOnNotify();
    virtual int GetMode() const = 0;

protected:
    // Channel 0 of every participant for whom `drop` holds, without relayout.
    template <typename Drop>
    void CloseFirstCameras(Drop drop);
    // Before the mode object is made (Boss/Secretary announces its tool state there).
    virtual void BeforeInstall() {}
    // After the videos were closed: the frame's tool state of the mode.
    virtual void AfterClose();

    VideoWndList* const m_pWaiting;
    VideoWndList* const m_pShown;
    VideoWndList* const m_pOpened;
    VideoPanelModel* const m_pModel;
};

class HostControlModeHandler : public AbsConfModeHandler {
public:
    using AbsConfModeHandler::AbsConfModeHandler;
    int GetMode() const override { return 0; }
};

class FreeSpeakingModeHandler : public AbsConfModeHandler {
public:
    using AbsConfModeHandler::AbsConfModeHandler;
    void CloseVideosOnEnter() override {}
    void CloseVideosOnNotify() override {}
    int GetMode() const override { return 1; }
};

class VideoConfModeHandler : public AbsConfModeHandler {
public:
    using AbsConfModeHandler::AbsConfModeHandler;
    void CloseVideosOnEnter() override;
    void CloseVideosOnNotify() override;
    int GetMode() const override { return 4; }
};

class BigConfModeHandler : public AbsConfModeHandler {
public:
    using AbsConfModeHandler::AbsConfModeHandler;
    void CloseVideosOnEnter() override;
    void CloseVideosOnNotify() override;
    int GetMode() const override { return 3; }
    // The own user lost the boss flag: the videos of those who are neither
    // boss nor speaking close.
    virtual void RefreshVideos();
    virtual void Unused7() {}

protected:
    void BeforeInstall() override;
    void AfterClose() override {}
};

class ConfModeState {
public:
    virtual ~ConfModeState() = default;
    virtual int GetMode() const = 0;
    // Phase 0: the menu of the mode items; phase 1: the layout menu. Returns
    // 1 when the menu was looked at, 0 otherwise.
    virtual int UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) = 0;
    // With apply, and both the command interface and the model there: the
    // devices' states to the engine and the own user's permitted media to
    // the model's hooks.
    virtual void ApplyMediaPolicy(bool apply, VideoPanelModel* model) = 0;
    virtual std::shared_ptr<AbsConfModeHandler> CreateHandler(VideoWndList* waiting,
                                                              VideoWndList* shown,
                                                              VideoWndList* opened,
                                                              VideoPanelModel* model) = 0;
};

// The defaults: mode 0, the common menu step, no policy, no handler.
class AbsConfModeState : public ConfModeState {
public:
    int GetMode() const override { return 0; }
    int UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) override;
    void ApplyMediaPolicy(bool /*apply*/, VideoPanelModel* /*model*/) override {}
    std::shared_ptr<AbsConfModeHandler> CreateHandler(VideoWndList*, VideoWndList*, VideoWndList*,
                                                      VideoPanelModel*) override {
        return nullptr;
    }

protected:
    // The own user's permitted video and audio, to the model's hooks in order.
    struct MediaFlags {
        bool video = false;
        bool audio = false;
        bool audioFirst = false;
    };
    // Reports the devices to the engine and hands the flags that `decide`
    // makes of the device states to the model.
    template <typename Decide>
    void ApplyPolicy(bool apply, VideoPanelModel* model, Decide decide);
    // Phase 0 only: the mode items enabled for the host; then this state's
    // item checked.
    int CheckOwnItem(wxMenu* menu, IViewSelPopup* popup, int phase, int itemId);
};

class HostControlStae : public AbsConfModeState {
public:
    int GetMode() const override { return 0; }
    int UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) override;
    void ApplyMediaPolicy(bool apply, VideoPanelModel* model) override;
    std::shared_ptr<AbsConfModeHandler> CreateHandler(VideoWndList* waiting, VideoWndList* shown,
                                                      VideoWndList* opened,
                                                      VideoPanelModel* model) override;
};

class FreeSpeakingState : public AbsConfModeState {
public:
    int GetMode() const override { return 1; }
    int UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) override;
    void ApplyMediaPolicy(bool apply, VideoPanelModel* model) override;
    std::shared_ptr<AbsConfModeHandler> CreateHandler(VideoWndList* waiting, VideoWndList* shown,
                                                      VideoWndList* opened,
                                                      VideoPanelModel* model) override;
};

class BigConfModeState : public AbsConfModeState {
public:
    int GetMode() const override { return 3; }
    int UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) override;
    void ApplyMediaPolicy(bool apply, VideoPanelModel* model) override;
    std::shared_ptr<AbsConfModeHandler> CreateHandler(VideoWndList* waiting, VideoWndList* shown,
                                                      VideoWndList* opened,
                                                      VideoPanelModel* model) override;

private:
    // The layout menu by the own user's role, with the popup's entries.
    void RestrictLayouts(wxMenu* menu, IViewSelPopup* popup);
};

class VideoConfModeState : public AbsConfModeState {
public:
    int GetMode() const override { return 4; }
    int UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase) override;
    void ApplyMediaPolicy(bool apply, VideoPanelModel* model) override;
    std::shared_ptr<AbsConfModeHandler> CreateHandler(VideoWndList* waiting, VideoWndList* shown,
                                                      VideoWndList* opened,
                                                      VideoPanelModel* model) override;
};

class ConfModeStateContext {
public:
    ConfModeStateContext();
    ~ConfModeStateContext() = default;
    ConfModeStateContext(const ConfModeStateContext&) = delete;
    ConfModeStateContext& operator=(const ConfModeStateContext&) = delete;

    // The state of the mode; for a number without a state the current one stays.
    void SetMode(int mode);
    ConfModeState* GetState() const { return m_pState.get(); }
    // 0 without a state.
    int UpdateMenu(wxMenu* menu, IViewSelPopup* popup, int phase);
    void ApplyMediaPolicy(bool apply, VideoPanelModel* model);
    // Empty without a state.
    std::shared_ptr<AbsConfModeHandler> CreateHandler(VideoWndList* waiting, VideoWndList* shown,
                                                      VideoWndList* opened, VideoPanelModel* model);

private:
    std::unique_ptr<ConfModeState> m_pState;
    std::map<int, std::function<std::unique_ptr<ConfModeState>()>> m_factories;
};

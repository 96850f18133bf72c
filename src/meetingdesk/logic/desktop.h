#pragma once
// What the screen share asks of the local desktop while it runs: getting the
// client's main window out of the way. Desktop owns one implementation;
// CreateDesktopImpl gives the one of this platform. GUI thread only.

class IDesktop {
public:
    virtual ~IDesktop() = default;
    virtual void MinimizeMainWindow() = 0;
};

// Iconizes the application's top window through the toolkit; nothing when
// there is none.
class DesktopLinuxImpl : public IDesktop {
public:
    void MinimizeMainWindow() override;
};

class Desktop {
public:
    // Takes ownership of impl (which may be null).
    explicit Desktop(IDesktop* impl) : m_pImpl(impl) {}
    ~Desktop() { delete m_pImpl; }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    void MinimizeMainWindow() {
        if (m_pImpl) m_pImpl->MinimizeMainWindow();
    }

private:
    IDesktop* m_pImpl;
};

// A new implementation for this platform; null when none can be made.
IDesktop* CreateDesktopImpl();

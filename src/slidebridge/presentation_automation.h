#pragma once
// The presentation program as the slide-show controller drives it: an
// application object that opens presentation files and reports the end of
// their shows, the objects reached from it, and the desktop's windows. The
// controller is written against these alone; the office suite (LibreOffice
// Impress over UNO and X11) and the tests' scriptable fake implement them.
//
// Every call runs on the caller's thread. A call the program refuses, or that
// it does not answer in time, raises AutomationError. An object returned as
// null is "empty": the program gave nothing. Releasing a shared pointer
// releases the object.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace v7::slidebridge {

class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IPresentation;

// Told of the application's events, on the caller's thread.
class IPresentationEventSink {
public:
    virtual ~IPresentationEventSink() = default;
    // The show of `presentation` has ended (it may be another presentation
    // than the sink's own).
    virtual void OnSlideShowEnd(IPresentation* presentation) = 0;
};

class IShowView {
public:
    virtual ~IShowView() = default;
    // The zoom the slide is shown at, in whole percent.
    virtual int GetZoom() = 0;
};

class IPageSetup {
public:
    virtual ~IPageSetup() = default;
    // The slide's size in points.
    virtual float GetSlideWidth() = 0;
    virtual float GetSlideHeight() = 0;
};

// The running show's window object; its rectangle is in points.
class ISlideShowWindow {
public:
    virtual ~ISlideShowWindow() = default;
    virtual void SetTop(float points) = 0;
    virtual void SetLeft(float points) = 0;
    virtual void SetWidth(float points) = 0;
    virtual void SetHeight(float points) = 0;
    virtual std::shared_ptr<IShowView> GetView() = 0;
};

class ISlideShowSettings {
public:
    virtual ~ISlideShowSettings() = default;
    virtual void SetShowType(int type) = 0;
    // Starts the show; its window object.
    virtual std::shared_ptr<ISlideShowWindow> Run() = 0;
};

class IPresentation {
public:
    virtual ~IPresentation() = default;
    virtual std::shared_ptr<ISlideShowSettings> GetSlideShowSettings() = 0;
    virtual std::shared_ptr<IPageSetup> GetPageSetup() = 0;
    // The folder the presentation's file lies in; empty for one never saved.
    virtual std::string GetPath() = 0;
    // 0 when the presentation has changes that are not saved.
    virtual int GetSaved() = 0;
    // Saves into its own file.
    virtual void Save() = 0;
    virtual void Close() = 0;
};

class IPresentations {
public:
    virtual ~IPresentations() = default;
    // Opens the file (UTF-8 path); the three flags as 0 or 1.
    virtual std::shared_ptr<IPresentation> Open(const std::string& path, int readOnly, int untitled,
                                                int withWindow) = 0;
};

class IPresentationApplication {
public:
    virtual ~IPresentationApplication() = default;
    // Whether the application offers its events at all.
    virtual bool HasEventSource() = 0;
    // Connects the sink to the events; false when the connection is refused.
    // The sink is not owned and must be disconnected before it goes.
    virtual bool Advise(IPresentationEventSink* sink, std::uint32_t* cookie) = 0;
    virtual void Unadvise(std::uint32_t cookie) = 0;
    virtual std::shared_ptr<IPresentations> GetPresentations() = 0;
};

// The desktop's windows as the controller handles the show's window: a window
// is an X11 window id (0 none), its style a set of bits of which the caption
// (0x00C00000), the sizing border (0x00040000) and the controller's own
// full-screen mark (0x00000008) mean something here.
class IShowWindowSystem {
public:
    virtual ~IShowWindowSystem() = default;
    virtual unsigned long FindTopLevelWindow(const std::string& windowClass) = 0;
    virtual long GetStyle(unsigned long window) = 0;
    virtual void SetStyle(unsigned long window, long style) = 0;
    // Places the window at the top of the order, its frame worked out anew.
    virtual void PlaceAtTop(unsigned long window, int x, int y, int width, int height) = 0;
    virtual void Minimise(unsigned long window) = 0;
    virtual void Restore(unsigned long window) = 0;
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    // Logical pixels per inch, across and down.
    virtual int PixelsPerInchX() = 0;
    virtual int PixelsPerInchY() = 0;
    virtual void DebugOutput(const std::string& line) = 0;
};

// What a controller is made with: the creation of automation objects by
// their class name and the window system of the same desktop.
class IAutomationHost {
public:
    virtual ~IAutomationHost() = default;
    // Null when no program of that class is installed or it cannot start.
    virtual std::shared_ptr<IPresentationApplication> CreateObject(
        const std::string& programId) = 0;
    virtual IShowWindowSystem& Windows() = 0;
};

// The class the controller asks for, and the show window's class.
inline constexpr const char* kPresentationProgramId = "PowerPoint.Application";
inline constexpr const char* kShowWindowClass = "screenClass";
// The show type of a show in a window of its own.
inline constexpr int kShowTypeWindow = 1000;
inline constexpr long kStyleKeepMask = 0xFF3BFFFF;  // clears the caption and the sizing border
inline constexpr long kStyleFullScreenMark = 0x00000008;

}  // namespace v7::slidebridge

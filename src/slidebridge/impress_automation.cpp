#include "impress_automation.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/presentation/XPresentation2.hpp>
#include <com/sun/star/presentation/XPresentationSupplier.hpp>
#include <com/sun/star/presentation/XSlideShowController.hpp>
#include <com/sun/star/presentation/XSlideShowListener.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/ustring.hxx>

// Xlib's macros (None, Bool, Status) come after the office's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include "platform/process/child_program.h"
#include "platform/core/debug_trace.h"
#include "platform/core/log.h"
#include "platform/core/random_text.h"
#include "platform/files/runtime_folder.h"

extern char** environ;

namespace v7::slidebridge {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;
using rtl::OUStringToOString;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the office may take: to come up with a fresh profile, to open a
// file, and for any other call. Past it the office is ended.
constexpr milliseconds kStartLimit{90000};
constexpr milliseconds kLoadLimit{60000};
constexpr milliseconds kCallLimit{15000};
// How long the show's controller and window may take to appear after the start.
constexpr milliseconds kShowLimit{15000};
constexpr milliseconds kWindowLimit{10000};
// The exit code with which the office asks to be started again.
constexpr int kOfficeRestart = 81;

OUString ToOUString(const std::string& text) {
    return OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const OUString& text) {
    return OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

css::beans::PropertyValue Property(const char* name, const css::uno::Any& value) {
    css::beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

// The office's program folder and its office binary, from the soffice found
// in the fixed system folders (never the caller's PATH).
struct OfficeInstall {
    std::string strBinary;   // .../program/soffice.bin
    std::string strProgram;  // .../program
};

std::optional<OfficeInstall> FindOffice() {
    const std::string soffice = v7::platform::HelperProgramPath("soffice");
    if (soffice.empty()) return std::nullopt;
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(soffice, error);
    if (error) return std::nullopt;
    const std::filesystem::path binary = real.parent_path() / "soffice.bin";
    if (::access(binary.c_str(), X_OK) != 0) return std::nullopt;
    return OfficeInstall{binary.string(), real.parent_path().string()};
}

// The UNO runtime of this process, made once from the office's own
// bootstrap file, through which the office's pipe is reached.
Reference<css::uno::XComponentContext> LocalContext(const OfficeInstall& office) {
    static std::mutex mutex;
    static Reference<css::uno::XComponentContext> context;
    std::lock_guard<std::mutex> lock(mutex);
    if (!context.is()) {
        OUString program;
        if (osl::FileBase::getFileURLFromSystemPath(ToOUString(office.strProgram), program) !=
            osl::FileBase::E_None)
            throw AutomationError("the office's folder has no URL");
        // The runtime's own bootstrap file, with the office's further type
        // libraries and no services beyond the runtime's (the bridge to the
        // office is all this process runs).
        rtl::Bootstrap::set("URE_MORE_TYPES", "<" + program + "/types>*");
        rtl::Bootstrap::set("URE_MORE_SERVICES", "");
        context = cppu::defaultBootstrap_InitialComponentContext(program + "/unorc");
    }
    return context;
}

// ---------------------------------------------------------------------------
// The X11 side: the show's window found by its class, its decorations and
// full-screen state, its place.

// An X error on a window that went away must not end the caller's program:
// errors are caught while one of our calls runs, and reported after.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : m_display(display) {
        s_errors = 0;
        m_previous = XSetErrorHandler(&XErrorTrap::Handler);
    }
    ~XErrorTrap() {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    bool Failed() {
        XSync(m_display, False);
        return s_errors != 0;
    }

private:
    static int Handler(Display*, XErrorEvent*) {
        ++s_errors;
        return 0;
    }
    static inline int s_errors = 0;
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

constexpr long kCaptionBits = 0x00C00000;
constexpr long kSizingBorder = 0x00040000;
// What a show window's style is before the controller changes it: an
// overlapped, visible window with caption and sizing border.
constexpr long kInitialStyle = 0x16CF0000;

class X11ShowWindows : public IShowWindowSystem {
public:
    X11ShowWindows() : m_display(XOpenDisplay(nullptr)) {}
    ~X11ShowWindows() override {
        if (m_display != nullptr) XCloseDisplay(m_display);
    }

    // Only windows of this process group count as the office's.
    void SetOfficeProcess(pid_t group) { m_nOfficeGroup = group; }

    unsigned long FindTopLevelWindow(const std::string& windowClass) override {
        if (m_display == nullptr) return 0;
        const auto deadline = Clock::now() + kWindowLimit;
        for (;;) {
            const unsigned long window = FindOnce(windowClass);
            if (window != 0 || Clock::now() >= deadline) return window;
            std::this_thread::sleep_for(milliseconds(100));
        }
    }

    // Waits (a bounded time) until a document window of the office is mapped.
    void WaitForDocumentWindow() {
        if (m_display == nullptr) return;
        const auto deadline = Clock::now() + kWindowLimit;
        while (Clock::now() < deadline) {
            XErrorTrap trap(m_display);
            for (Window window : TopLevelWindows()) {
                if (IsOfficeWindow(window, false)) return;
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
    }

    // Takes the office's document windows off the screen.
    void WithdrawDocumentWindows() {
        if (m_display == nullptr) return;
        XErrorTrap trap(m_display);
        for (Window window : TopLevelWindows()) {
            if (IsOfficeWindow(window, false))
                XWithdrawWindow(m_display, window, DefaultScreen(m_display));
        }
    }

    long GetStyle(unsigned long window) override {
        auto it = m_styles.find(window);
        return it == m_styles.end() ? kInitialStyle : it->second;
    }

    void SetStyle(unsigned long window, long style) override {
        m_styles[window] = style;
        if (m_display == nullptr) throw AutomationError("no display");
        XErrorTrap trap(m_display);
        // _MOTIF_WM_HINTS: flags (decorations given), functions, decorations, input mode, status.
        long hints[5] = {2, 0, (style & (kCaptionBits | kSizingBorder)) != 0 ? 1 : 0, 0, 0};
        const Atom motif = XInternAtom(m_display, "_MOTIF_WM_HINTS", False);
        XChangeProperty(m_display, window, motif, motif, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(hints), 5);
        SetFullScreenState(window, (style & kStyleFullScreenMark) != 0);
        if (trap.Failed()) throw AutomationError("the show window is gone");
    }

    void PlaceAtTop(unsigned long window, int x, int y, int width, int height) override {
        if (m_display == nullptr) throw AutomationError("no display");
        XErrorTrap trap(m_display);
        XMoveResizeWindow(m_display, window, x, y, static_cast<unsigned>(std::max(1, width)),
                          static_cast<unsigned>(std::max(1, height)));
        XRaiseWindow(m_display, window);
        if (trap.Failed()) throw AutomationError("the show window is gone");
    }

    void Minimise(unsigned long window) override {
        if (m_display == nullptr) return;
        XErrorTrap trap(m_display);
        XIconifyWindow(m_display, window, DefaultScreen(m_display));
    }

    void Restore(unsigned long window) override {
        if (m_display == nullptr) return;
        XErrorTrap trap(m_display);
        // The window manager hears this after the request to minimise, and
        // brings the window back; without one, mapping it does.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // asked for by a pager, on the user's behalf
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XMapRaised(m_display, window);
    }

    int ScreenWidth() override {
        return m_display ? DisplayWidth(m_display, DefaultScreen(m_display)) : 0;
    }
    int ScreenHeight() override {
        return m_display ? DisplayHeight(m_display, DefaultScreen(m_display)) : 0;
    }
    int PixelsPerInchX() override { return PixelsPerInch(); }
    int PixelsPerInchY() override { return PixelsPerInch(); }
    void DebugOutput(const std::string& line) override { v7::platform::DebugTrace(line); }

    // Moves the show window as its automation object's rectangle says; a
    // window in the full-screen state stays as the window manager keeps it.
    void MoveShow(unsigned long window, int x, int y, int width, int height) {
        if (m_display == nullptr || window == 0) return;
        XErrorTrap trap(m_display);
        if ((GetStyle(window) & kStyleFullScreenMark) == 0) {
            XMoveResizeWindow(m_display, window, x, y, static_cast<unsigned>(std::max(1, width)),
                              static_cast<unsigned>(std::max(1, height)));
        }
        XFlush(m_display);
        if (trap.Failed()) throw AutomationError("the show window is gone");
    }

private:
    int PixelsPerInch() {
        // The desktop's logical resolution (Xft.dpi), as toolkits read it; 96 without one.
        if (m_display == nullptr) return 96;
        const char* resources = XResourceManagerString(m_display);
        if (resources == nullptr) return 96;
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        int dpi = 96;
        char* type = nullptr;
        XrmValue value{};
        if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) &&
            value.addr != nullptr) {
            const double read = std::atof(value.addr);
            if (read >= 24 && read <= 960) dpi = static_cast<int>(std::lround(read));
        }
        if (database != nullptr) XrmDestroyDatabase(database);
        return dpi;
    }

    std::vector<Window> TopLevelWindows() {
        std::vector<Window> windows;
        const Window root = DefaultRootWindow(m_display);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom list = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
        if (XGetWindowProperty(m_display, root, list, 0, 4096, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr && format == 32) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            windows.assign(ids, ids + count);
        }
        if (data != nullptr) XFree(data);
        if (!windows.empty()) return windows;
        // Without a window manager the top-level windows are the root's children.
        Window rootOut = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(m_display, root, &rootOut, &parent, &children, &n) != 0 &&
            children != nullptr) {
            windows.assign(children, children + n);
            XFree(children);
        }
        return windows;
    }

    pid_t WindowPid(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        const Atom atom = XInternAtom(m_display, "_NET_WM_PID", False);
        if (XGetWindowProperty(m_display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr && format == 32 && count == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
        if (data != nullptr) XFree(data);
        return pid;
    }

    // The office's show window: a mapped top-level window of the office
    // process whose class is the office's own ("LibreOffice <version>"), not
    // that of a document window ("libreoffice-impress") nor the toolkit's
    // hidden default window.
    bool IsShowWindow(Window window) { return IsOfficeWindow(window, true); }

    // A mapped top-level window of the office: its show window, or a
    // document window ("libreoffice-impress").
    bool IsOfficeWindow(Window window, bool show) {
        XClassHint hint{};
        if (XGetClassHint(m_display, window, &hint) == 0) return false;
        const std::string name = hint.res_name ? hint.res_name : "";
        const std::string cls = hint.res_class ? hint.res_class : "";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        if (name != "libreoffice") return false;
        if (show ? cls.rfind("LibreOffice ", 0) != 0 : cls != "libreoffice-impress") return false;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_display, window, &attributes) == 0 ||
            attributes.map_state != IsViewable)
            return false;
        char* title = nullptr;
        if (XFetchName(m_display, window, &title) != 0 && title != nullptr) {
            const bool hidden = std::strcmp(title, "VCL ImplGetDefaultWindow") == 0;
            XFree(title);
            if (hidden) return false;
        }
        if (m_nOfficeGroup <= 0) return true;
        const pid_t pid = WindowPid(window);
        return pid > 0 && ::getpgid(pid) == m_nOfficeGroup;
    }

    unsigned long FindOnce(const std::string& windowClass) {
        if (windowClass != kShowWindowClass) return 0;
        XErrorTrap trap(m_display);
        for (Window window : TopLevelWindows()) {
            if (IsShowWindow(window)) return window;
        }
        return 0;
    }

    void SetFullScreenState(Window window, bool on) {
        const Window root = DefaultRootWindow(m_display);
        const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
        const Atom full = XInternAtom(m_display, "_NET_WM_STATE_FULLSCREEN", False);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        event.xclient.data.l[1] = static_cast<long>(full);
        event.xclient.data.l[3] = 1;  // a normal application
        XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(m_display);
    }

    Display* m_display;
    pid_t m_nOfficeGroup = 0;
    std::map<unsigned long, long> m_styles;
};

// ---------------------------------------------------------------------------
// The office process, with a watch that ends it when a call overruns its limit
// and notices when it dies.

class OfficeProcess {
public:
    ~OfficeProcess() { Stop(); }

    // tempFolder takes the office's temporary files, which it leaves behind when it is ended by
    // signal.
    bool Start(const OfficeInstall& office, const std::string& profileUrl,
               const std::string& pipeName, const std::string& tempFolder) {
        std::vector<std::string> args = {office.strBinary,
                                         "-env:UserInstallation=" + profileUrl,
                                         "--accept=pipe,name=" + pipeName + ";urp;",
                                         "--invisible",
                                         "--nologo",
                                         "--nodefault",
                                         "--norestore",
                                         "--nolockcheck"};
        std::vector<std::string> env;
        for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
            if (std::strncmp(*e, "SAL_USE_VCLPLUGIN=", 18) == 0 ||
                std::strncmp(*e, "TMPDIR=", 7) == 0)
                continue;
            env.emplace_back(*e);
        }
        env.emplace_back("TMPDIR=" + tempFolder);
        // The X11 toolkit of the office, whose show window this layer knows.
        env.emplace_back("SAL_USE_VCLPLUGIN=gen");

        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::umask(077);
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 0);
                ::dup2(null, 1);
            }
            ::syscall(SYS_close_range, 3U, ~0U, 0U);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::setpgid(pid, pid);
        m_pid = pid;
        m_watch = std::thread([this] { Watch(); });
        return true;
    }

    [[nodiscard]] pid_t Pid() const { return m_pid; }
    // Its exit code once it has ended by itself; -1 for a signal.
    [[nodiscard]] int ExitCode() const { return m_nExitCode.load(); }
    // For another start after the office has ended.
    void Reset() {
        Stop();
        m_bDead = false;
        m_bStopping = false;
        m_nExitCode = -1;
    }
    [[nodiscard]] bool Dead() const { return m_bDead.load(); }

    // Called on the watch thread when the office went away by itself.
    void OnDeath(std::function<void()> onDeath) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onDeath = std::move(onDeath);
    }

    // A call that must end before `limit`, or the office is ended.
    class Guard {
    public:
        Guard(OfficeProcess& process, milliseconds limit) : m_process(process) {
            if (m_process.Dead()) throw AutomationError("the office has ended");
            std::lock_guard<std::mutex> lock(m_process.m_mutex);
            m_process.m_deadline = Clock::now() + limit;
            m_process.m_armed = true;
            m_process.m_wake.notify_all();
        }
        ~Guard() {
            std::lock_guard<std::mutex> lock(m_process.m_mutex);
            m_process.m_armed = false;
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        OfficeProcess& m_process;
    };

    // Ends the office: asked nicely by the caller before, here by signal.
    void Stop() {
        if (m_pid <= 0) return;
        if (!m_bDead) {
            ::kill(-m_pid, SIGTERM);
            const auto deadline = Clock::now() + milliseconds(5000);
            while (!m_bDead && Clock::now() < deadline)
                std::this_thread::sleep_for(milliseconds(20));
            if (!m_bDead) ::kill(-m_pid, SIGKILL);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopping = true;
            m_onDeath = nullptr;
            m_wake.notify_all();
        }
        if (m_watch.joinable()) m_watch.join();
        m_pid = -1;
    }

    // Ends the office at once (its watch reaps it).
    void Kill() {
        if (m_pid > 0 && !m_bDead) ::kill(-m_pid, SIGKILL);
    }

    // Waits for the office to end by itself, at most `limit`.
    bool WaitForExit(milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!m_bDead && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(20));
        return m_bDead;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (!m_bDead) {
                int status = 0;
                const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
                if (done == m_pid || (done < 0 && errno == ECHILD)) {
                    if (done == m_pid && WIFEXITED(status)) m_nExitCode = WEXITSTATUS(status);
                    m_bDead = true;
                    // Helpers it left in its group go with it.
                    ::kill(-m_pid, SIGKILL);
                    if (!m_bStopping && m_onDeath) {
                        std::function<void()> onDeath = m_onDeath;
                        lock.unlock();
                        onDeath();
                        lock.lock();
                    }
                } else if (m_armed && Clock::now() >= m_deadline) {
                    V7_LOG_ERROR("slidebridge", "the office did not answer in time; ending it");
                    ::kill(-m_pid, SIGKILL);
                    m_armed = false;
                }
            }
            if (m_bStopping && m_bDead) return;
            m_wake.wait_for(lock, milliseconds(50));
        }
    }

    pid_t m_pid = -1;
    std::atomic<bool> m_bDead{false};
    std::atomic<int> m_nExitCode{-1};
    std::thread m_watch;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_armed = false;
    bool m_bStopping = false;
    Clock::time_point m_deadline;
    std::function<void()> m_onDeath;
};

// ---------------------------------------------------------------------------
// The events: the office reports on its own threads; the sink hears of them
// on the thread that runs the default GLib main context, the caller's.

class ImpressPresentation;

class EventHub {
public:
    IPresentationEventSink* sink = nullptr;  // caller's thread only
    std::set<ImpressPresentation*> running;  // presentations whose show runs; caller's thread only

    // Any thread: asks the caller's thread to report the end of the show of
    // `presentation` (null: of every show, the office having gone).
    static void Post(const std::weak_ptr<EventHub>& hub, ImpressPresentation* presentation) {
        struct Notice {
            std::weak_ptr<EventHub> hub;
            ImpressPresentation* presentation;
        };
        auto* notice = new Notice{hub, presentation};
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* n = static_cast<Notice*>(data);
                if (std::shared_ptr<EventHub> live = n->hub.lock()) live->Deliver(n->presentation);
                return G_SOURCE_REMOVE;
            },
            notice, [](gpointer data) { delete static_cast<Notice*>(data); });
    }

    void Deliver(ImpressPresentation* presentation);

    // On the caller's thread: looks every quarter second, while the caller's
    // main context runs, whether the show of `presentation` still runs; the
    // office does not tell every end to the show's listeners.
    static void WatchShow(const std::weak_ptr<EventHub>& hub, ImpressPresentation* presentation);
};

// A new profile's settings: no lock files beside the presentation (a lock an
// ended office left behind makes the next open ask a question no one sees),
// and none of the first start's questions and tips, which would stand in
// front of the show.
bool SeedProfile(const std::string& profile) {
    static const char kSettings[] =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" )"
        R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Impress/Misc/Start"><prop oor:name="EnablePresenterScreen" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";
    const std::string user = profile + "/user";
    if (!v7::platform::MakePrivateFolder(user)) return false;
    FILE* file = std::fopen((user + "/registrymodifications.xcu").c_str(), "wx");
    if (file == nullptr) return false;
    const bool written =
        std::fwrite(kSettings, 1, sizeof kSettings - 1, file) == sizeof kSettings - 1;
    return std::fclose(file) == 0 && written;
}

// Everything one office process is reached through. Objects handed out hold
// it; the office ends when the last of them is released.
class OfficeSession {
public:
    OfficeSession(std::shared_ptr<X11ShowWindows> windows) : windows(std::move(windows)) {}
    ~OfficeSession();

    bool Start();

    std::shared_ptr<X11ShowWindows> windows;
    OfficeProcess process;
    std::shared_ptr<EventHub> hub = std::make_shared<EventHub>();
    Reference<css::uno::XComponentContext> context;
    Reference<css::frame::XDesktop2> desktop;
    std::string strProfile;
    unsigned long showWindow = 0;    // the X11 window of the running show
    std::atomic<bool> bGone{false};  // the pipe to the office broke

    // Whether the office can no longer be reached.
    [[nodiscard]] bool Gone() const { return bGone || process.Dead(); }
};

OfficeSession::~OfficeSession() {
    if (desktop.is() && !Gone()) {
        try {
            OfficeProcess::Guard guard(process, milliseconds(5000));
            desktop->terminate();
        } catch (const AutomationError& error) {
            V7_LOG_WARN("slidebridge", "the office was not asked to end: %s", error.what());
        } catch (const css::uno::Exception& error) {
            V7_LOG_WARN("slidebridge", "the office refused to end: %s",
                        ToUtf8(error.Message).c_str());
        }
        process.WaitForExit(milliseconds(5000));
    }
    desktop.clear();
    context.clear();
    process.Stop();
    if (!strProfile.empty()) {
        // A helper of the office may still be letting go of a file in it: a
        // removal that met a vanishing file is tried again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::error_code error;
            std::filesystem::remove_all(strProfile, error);
            if (!std::filesystem::exists(strProfile, error)) break;
            std::this_thread::sleep_for(milliseconds(100));
        }
    }
}

bool OfficeSession::Start() {
    const std::optional<OfficeInstall> office = FindOffice();
    if (!office) return false;
    const std::string runtime = v7::platform::UserRuntimeFolder();
    if (runtime.empty()) return false;
    strProfile = runtime + "/slidebridge-" + v7::platform::RandomText(16);
    if (!v7::platform::MakePrivateFolder(strProfile)) {
        strProfile.clear();
        return false;
    }
    OUString profileUrl;
    if (osl::FileBase::getFileURLFromSystemPath(ToOUString(strProfile), profileUrl) !=
        osl::FileBase::E_None)
        return false;
    if (!SeedProfile(strProfile)) {
        V7_LOG_ERROR("slidebridge", "the office's profile could not be written");
        return false;
    }
    // Inside the profile, so that it goes with it.
    const std::string temp = strProfile + "/tmp";
    if (!v7::platform::MakePrivateFolder(temp)) return false;
    const std::string pipe = "v7slidebridge" + v7::platform::RandomText(24);
    Reference<css::uno::XComponentContext> local = LocalContext(*office);
    if (!process.Start(*office, ToUtf8(profileUrl), pipe, temp)) return false;
    windows->SetOfficeProcess(process.Pid());
    bool restarted = false;

    Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local);
    const OUString url = ToOUString("uno:pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
    const auto deadline = Clock::now() + kStartLimit;
    while (!context.is()) {
        // A new profile makes the office start twice: once it has laid the
        // profile out it ends asking to be started again.
        if (process.Dead() && process.ExitCode() == kOfficeRestart && !restarted) {
            restarted = true;
            process.Reset();
            if (!process.Start(*office, ToUtf8(profileUrl), pipe, temp)) return false;
            windows->SetOfficeProcess(process.Pid());
            continue;
        }
        if (process.Dead() || Clock::now() >= deadline) {
            V7_LOG_ERROR("slidebridge", "%s",
                         process.Dead() ? "the office ended as it started"
                                        : "the office did not answer on its pipe");
            return false;
        }
        try {
            OfficeProcess::Guard guard(process, kCallLimit);
            context.set(resolver->resolve(url), UNO_QUERY);
        } catch (const css::connection::NoConnectException&) {
            std::this_thread::sleep_for(milliseconds(100));
        } catch (const AutomationError&) {
            // The office ended between the look above and the call (the guard refuses a
            // call to an office that has ended): the look tells its restart from its end.
            if (!process.Dead()) throw;
        } catch (const css::uno::RuntimeException&) {
            // Ended while the call was under way: the same.
            if (!process.Dead()) throw;
        }
    }
    OfficeProcess::Guard guard(process, kCallLimit);
    desktop = css::frame::Desktop::create(context);
    std::weak_ptr<EventHub> hub = this->hub;
    process.OnDeath([hub] { EventHub::Post(hub, nullptr); });
    return desktop.is();
}

// Runs a UNO call under the time limit; whatever it throws becomes an
// automation error.
template <typename Call>
auto Guarded(OfficeSession& session, milliseconds limit, Call call) -> decltype(call()) {
    try {
        OfficeProcess::Guard guard(session.process, limit);
        return call();
    } catch (const AutomationError&) {
        throw;
    } catch (const css::lang::DisposedException& error) {
        // The pipe to the office broke: nothing more can be asked of it, so
        // it is ended, whatever state it is in.
        session.bGone = true;
        session.process.Kill();
        throw AutomationError("the office went away: " + ToUtf8(error.Message));
    } catch (const css::uno::Exception& error) {
        throw AutomationError("the office refused: " + ToUtf8(error.Message));
    } catch (const std::exception& error) {
        throw AutomationError(std::string("the office call failed: ") + error.what());
    }
}

// Hears the end of the show from the office's show controller.
class ShowListener : public cppu::WeakImplHelper1<css::presentation::XSlideShowListener> {
public:
    ShowListener(std::weak_ptr<EventHub> hub, ImpressPresentation* presentation)
        : m_hub(std::move(hub)), m_presentation(presentation) {}
    void SAL_CALL paused() override {}
    void SAL_CALL resumed() override {}
    void SAL_CALL slideTransitionStarted() override {}
    void SAL_CALL slideTransitionEnded() override {}
    void SAL_CALL slideAnimationsEnded() override {}
    void SAL_CALL slideEnded(sal_Bool) override {}
    void SAL_CALL hyperLinkClicked(const OUString&) override {}
    void SAL_CALL beginEvent(const Reference<css::animations::XAnimationNode>&) override {}
    void SAL_CALL endEvent(const Reference<css::animations::XAnimationNode>&) override {}
    void SAL_CALL repeat(const Reference<css::animations::XAnimationNode>&, sal_Int32) override {}
    // The controller goes when the show ends, however it ends.
    void SAL_CALL disposing(const css::lang::EventObject&) override {
        EventHub::Post(m_hub, m_presentation);
    }

private:
    std::weak_ptr<EventHub> m_hub;
    ImpressPresentation* m_presentation;
};

// ---------------------------------------------------------------------------
// The automation objects.

class ImpressShowWindow;

class ImpressPresentation : public IPresentation,
                            public std::enable_shared_from_this<ImpressPresentation> {
public:
    ImpressPresentation(std::shared_ptr<OfficeSession> session,
                        Reference<css::lang::XComponent> document)
        : m_session(std::move(session)), m_document(std::move(document)) {}
    ~ImpressPresentation() override {
        m_session->hub->running.erase(this);
        // A presentation let go without a close stays the office's until it ends.
    }

    std::shared_ptr<ISlideShowSettings> GetSlideShowSettings() override;
    std::shared_ptr<IPageSetup> GetPageSetup() override;
    // An office that has gone holds nothing to save: its show has simply ended.
    std::string GetPath() override {
        if (m_session->Gone()) return std::string();
        return Guarded(*m_session, kCallLimit, [&] {
            Reference<css::frame::XModel> model(m_document, UNO_QUERY_THROW);
            const OUString location = model->getURL();
            if (location.isEmpty()) return std::string();
            OUString system;
            if (osl::FileBase::getSystemPathFromFileURL(location, system) != osl::FileBase::E_None)
                return std::string();  // not a file of this machine: nothing to save into
            return std::filesystem::path(ToUtf8(system)).parent_path().string();
        });
    }
    int GetSaved() override {
        if (m_session->Gone()) return -1;
        return Guarded(*m_session, kCallLimit, [&] {
            Reference<css::util::XModifiable> modifiable(m_document, UNO_QUERY_THROW);
            return modifiable->isModified() ? 0 : -1;
        });
    }
    void Save() override {
        Guarded(*m_session, kLoadLimit, [&] {
            Reference<css::frame::XStorable> storable(m_document, UNO_QUERY_THROW);
            storable->store();
        });
    }
    void Close() override {
        m_session->hub->running.erase(this);
        Guarded(*m_session, kCallLimit, [&] {
            Reference<css::util::XCloseable> closeable(m_document, UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
            else
                m_document->dispose();
        });
    }

    // On the caller's thread, when the show has ended: the document's window,
    // shown for the show's sake, is hidden again.
    void ShowEnded() {
        if (m_session->Gone()) return;
        try {
            Guarded(*m_session, kCallLimit, [&] {
                if (Reference<css::awt::XWindow> window = ContainerWindow(); window.is())
                    window->setVisible(false);
            });
        } catch (const AutomationError& error) {
            V7_LOG_WARN("slidebridge", "the document's window stays shown: %s", error.what());
        }
    }

    Reference<css::awt::XWindow> ContainerWindow() {
        Reference<css::frame::XModel> model(m_document, UNO_QUERY_THROW);
        Reference<css::frame::XController> controller = model->getCurrentController();
        if (!controller.is()) return nullptr;
        Reference<css::frame::XFrame> frame = controller->getFrame();
        return frame.is() ? frame->getContainerWindow() : nullptr;
    }

    std::shared_ptr<OfficeSession> m_session;
    Reference<css::lang::XComponent> m_document;
    Reference<css::presentation::XSlideShowListener> m_listener;
    Reference<css::presentation::XSlideShowController> m_controller;
    Reference<css::presentation::XPresentation2> m_show;
    int m_nShowType = 0;
};

void EventHub::Deliver(ImpressPresentation* presentation) {
    std::vector<ImpressPresentation*> ended;
    if (presentation == nullptr) {
        ended.assign(running.begin(), running.end());
    } else if (running.count(presentation) != 0) {
        ended.push_back(presentation);
    }
    for (ImpressPresentation* p : ended) {
        running.erase(p);
        p->ShowEnded();
        if (sink != nullptr) sink->OnSlideShowEnd(p);
    }
}

void EventHub::WatchShow(const std::weak_ptr<EventHub>& hub, ImpressPresentation* presentation) {
    struct Watch {
        std::weak_ptr<EventHub> hub;
        ImpressPresentation* presentation;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 250,
        [](gpointer data) -> gboolean {
            auto* watch = static_cast<Watch*>(data);
            std::shared_ptr<EventHub> live = watch->hub.lock();
            // Ended, closed or gone: nothing more to watch.
            if (!live || live->running.count(watch->presentation) == 0) return G_SOURCE_REMOVE;
            bool running = false;
            try {
                running = Guarded(*watch->presentation->m_session, kCallLimit, [&] {
                    return watch->presentation->m_show->isRunning() != sal_False;
                });
            } catch (const AutomationError& error) {
                V7_LOG_WARN("slidebridge", "the show is taken as ended: %s", error.what());
            }
            if (running) return G_SOURCE_CONTINUE;
            live->Deliver(watch->presentation);
            return G_SOURCE_REMOVE;
        },
        new Watch{hub, presentation}, [](gpointer data) { delete static_cast<Watch*>(data); });
}

class ImpressView : public IShowView {
public:
    ImpressView(int zoom) : m_nZoom(zoom) {}
    int GetZoom() override { return m_nZoom; }

private:
    int m_nZoom;
};

class ImpressPageSetup : public IPageSetup {
public:
    ImpressPageSetup(float width, float height) : m_fWidth(width), m_fHeight(height) {}
    float GetSlideWidth() override { return m_fWidth; }
    float GetSlideHeight() override { return m_fHeight; }

private:
    float m_fWidth, m_fHeight;
};

// The slide's size in points, from the first page (1/100 mm).
std::pair<float, float> SlideSize(OfficeSession& session,
                                  const Reference<css::lang::XComponent>& document) {
    return Guarded(session, kCallLimit, [&] {
        Reference<css::drawing::XDrawPagesSupplier> supplier(document, UNO_QUERY_THROW);
        Reference<css::drawing::XDrawPages> pages = supplier->getDrawPages();
        if (!pages.is() || pages->getCount() == 0)
            throw AutomationError("the presentation has no slides");
        Reference<css::beans::XPropertySet> page(pages->getByIndex(0), UNO_QUERY_THROW);
        sal_Int32 width = 0, height = 0;
        page->getPropertyValue("Width") >>= width;
        page->getPropertyValue("Height") >>= height;
        if (width <= 0 || height <= 0) throw AutomationError("the slide has no size");
        return std::make_pair(static_cast<float>(width * 72.0 / 2540.0),
                              static_cast<float>(height * 72.0 / 2540.0));
    });
}

std::shared_ptr<IPageSetup> ImpressPresentation::GetPageSetup() {
    const auto size = SlideSize(*m_session, m_document);
    return std::make_shared<ImpressPageSetup>(size.first, size.second);
}

// The show's window object: its rectangle in points becomes the X11
// window's place in pixels, at the desktop's resolution.
class ImpressShowWindow : public ISlideShowWindow {
public:
    ImpressShowWindow(std::shared_ptr<ImpressPresentation> presentation)
        : m_presentation(std::move(presentation)) {
        auto& windows = *m_presentation->m_session->windows;
        m_fTop = m_fLeft = 0;
        m_fWidth = static_cast<float>(windows.ScreenWidth() * 72.0 / windows.PixelsPerInchX());
        m_fHeight = static_cast<float>(windows.ScreenHeight() * 72.0 / windows.PixelsPerInchY());
    }
    void SetTop(float points) override { Set(m_fTop, points); }
    void SetLeft(float points) override { Set(m_fLeft, points); }
    void SetWidth(float points) override { Set(m_fWidth, points); }
    void SetHeight(float points) override { Set(m_fHeight, points); }

    // The slide fills the window as far as its aspect lets it.
    std::shared_ptr<IShowView> GetView() override {
        OfficeSession& session = *m_presentation->m_session;
        if (session.Gone()) throw AutomationError("the office has ended");
        const auto slide = SlideSize(session, m_presentation->m_document);
        const double fit = std::min(m_fWidth / slide.first, m_fHeight / slide.second);
        return std::make_shared<ImpressView>(static_cast<int>(std::floor(fit * 100.0 + 1e-6)));
    }

private:
    void Set(float& field, float points) {
        OfficeSession& session = *m_presentation->m_session;
        if (session.Gone()) throw AutomationError("the office has ended");
        field = points;
        auto& windows = *session.windows;
        const auto pixels = [](float p, int ppi) {
            return static_cast<int>(std::lround(p * ppi / 72.0));
        };
        windows.MoveShow(session.showWindow, pixels(m_fLeft, windows.PixelsPerInchX()),
                         pixels(m_fTop, windows.PixelsPerInchY()),
                         pixels(m_fWidth, windows.PixelsPerInchX()),
                         pixels(m_fHeight, windows.PixelsPerInchY()));
    }

    std::shared_ptr<ImpressPresentation> m_presentation;
    float m_fTop, m_fLeft, m_fWidth, m_fHeight;
};

class ImpressSettings : public ISlideShowSettings {
public:
    explicit ImpressSettings(std::shared_ptr<ImpressPresentation> presentation)
        : m_presentation(std::move(presentation)) {}
    void SetShowType(int type) override { m_presentation->m_nShowType = type; }

    std::shared_ptr<ISlideShowWindow> Run() override {
        ImpressPresentation& p = *m_presentation;
        OfficeSession& session = *p.m_session;
        Reference<css::presentation::XPresentation2> show = Guarded(session, kCallLimit, [&] {
            Reference<css::presentation::XPresentationSupplier> supplier(p.m_document,
                                                                         UNO_QUERY_THROW);
            Reference<css::presentation::XPresentation2> presentation(supplier->getPresentation(),
                                                                      UNO_QUERY_THROW);
            Reference<css::beans::XPropertySet> properties(presentation, UNO_QUERY_THROW);
            // The show gets a window of its own, which is then placed where
            // the caller wants it; the office starts such a show only while
            // the document has a window, which is shown for the start and
            // hidden again once the show runs.
            properties->setPropertyValue("IsFullScreen", css::uno::Any(true));
            properties->setPropertyValue("IsAlwaysOnTop", css::uno::Any(false));
            properties->setPropertyValue("IsEndless", css::uno::Any(false));
            properties->setPropertyValue("StartWithNavigator", css::uno::Any(false));
            return presentation;
        });
        Guarded(session, kCallLimit, [&] {
            if (Reference<css::awt::XWindow> window = p.ContainerWindow(); window.is())
                window->setVisible(true);
        });
        // The show starts once the document's window is on the screen.
        session.windows->WaitForDocumentWindow();
        Guarded(session, kCallLimit, [&] { show->start(); });
        const auto deadline = Clock::now() + kShowLimit;
        while (!p.m_controller.is()) {
            if (Clock::now() >= deadline) throw AutomationError("the show did not start");
            p.m_controller = Guarded(session, kCallLimit, [&] { return show->getController(); });
            if (!p.m_controller.is()) std::this_thread::sleep_for(milliseconds(50));
        }
        // The document's window goes once the show's own window is there, and
        // only from the screen: hidden through the office, it takes the show
        // with it.
        session.showWindow = session.windows->FindTopLevelWindow(kShowWindowClass);
        session.windows->WithdrawDocumentWindows();
        Guarded(session, kCallLimit, [&] {
            p.m_listener = new ShowListener(session.hub, &p);
            p.m_controller->addSlideShowListener(p.m_listener);
        });
        session.hub->running.insert(&p);
        p.m_show = show;
        EventHub::WatchShow(session.hub, &p);
        return std::make_shared<ImpressShowWindow>(m_presentation);
    }

private:
    std::shared_ptr<ImpressPresentation> m_presentation;
};

std::shared_ptr<ISlideShowSettings> ImpressPresentation::GetSlideShowSettings() {
    return std::make_shared<ImpressSettings>(shared_from_this());
}

class ImpressPresentations : public IPresentations {
public:
    explicit ImpressPresentations(std::shared_ptr<OfficeSession> session)
        : m_session(std::move(session)) {}

    std::shared_ptr<IPresentation> Open(const std::string& path, int readOnly, int /*untitled*/,
                                        int withWindow) override {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        struct stat info {};
        if (error || ::stat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            throw AutomationError("no presentation file at " + path);
        OUString url;
        if (osl::FileBase::getFileURLFromSystemPath(ToOUString(absolute.string()), url) !=
            osl::FileBase::E_None)
            throw AutomationError("the path has no URL");
        Reference<css::lang::XComponent> document = Guarded(*m_session, kLoadLimit, [&] {
            // A presentation from elsewhere runs no macros and fetches no links.
            css::uno::Sequence<css::beans::PropertyValue> arguments(4);
            css::beans::PropertyValue* argument = arguments.getArray();
            argument[0] = Property("Hidden", css::uno::Any(withWindow == 0));
            argument[1] = Property("ReadOnly", css::uno::Any(readOnly != 0));
            argument[2] = Property("MacroExecutionMode", css::uno::Any(sal_Int16(0)));  // never run
            argument[3] = Property("UpdateDocMode", css::uno::Any(sal_Int16(0)));       // no update
            return m_session->desktop->loadComponentFromURL(url, "_blank", 0, arguments);
        });
        if (!document.is()) {
            V7_LOG_ERROR("slidebridge", "the office opened nothing from %s", path.c_str());
            return nullptr;
        }
        Reference<css::presentation::XPresentationSupplier> supplier(document, UNO_QUERY);
        if (!supplier.is()) {
            try {
                Guarded(*m_session, kCallLimit, [&] { document->dispose(); });
            } catch (const AutomationError& error) {
                V7_LOG_WARN("slidebridge", "the opened file was not let go: %s", error.what());
            }
            throw AutomationError("the file is no presentation: " + path);
        }
        return std::make_shared<ImpressPresentation>(m_session, document);
    }

private:
    std::shared_ptr<OfficeSession> m_session;
};

class ImpressApplication : public IPresentationApplication {
public:
    explicit ImpressApplication(std::shared_ptr<OfficeSession> session)
        : m_session(std::move(session)) {}
    ~ImpressApplication() override { m_session->hub->sink = nullptr; }

    bool HasEventSource() override { return true; }
    bool Advise(IPresentationEventSink* sink, std::uint32_t* cookie) override {
        m_session->hub->sink = sink;
        *cookie = 1;
        return true;
    }
    void Unadvise(std::uint32_t /*cookie*/) override { m_session->hub->sink = nullptr; }
    std::shared_ptr<IPresentations> GetPresentations() override {
        return std::make_shared<ImpressPresentations>(m_session);
    }

private:
    std::shared_ptr<OfficeSession> m_session;
};

class ImpressHost : public IAutomationHost {
public:
    ImpressHost() : m_windows(std::make_shared<X11ShowWindows>()) {}

    std::shared_ptr<IPresentationApplication> CreateObject(const std::string& programId) override {
        if (programId != kPresentationProgramId) return nullptr;
        auto session = std::make_shared<OfficeSession>(m_windows);
        try {
            if (!session->Start()) return nullptr;
        } catch (const std::exception& error) {
            V7_LOG_ERROR("slidebridge", "the office did not start: %s", error.what());
            return nullptr;
        } catch (const css::uno::Exception& error) {
            V7_LOG_ERROR("slidebridge", "the office did not start: %s",
                         ToUtf8(error.Message).c_str());
            return nullptr;
        }
        return std::make_shared<ImpressApplication>(session);
    }
    IShowWindowSystem& Windows() override { return *m_windows; }

private:
    std::shared_ptr<X11ShowWindows> m_windows;
};

}  // namespace

std::shared_ptr<IAutomationHost> MakeImpressAutomationHost() {
    return std::make_shared<ImpressHost>();
}

}  // namespace v7::slidebridge

/*
 * Plays the presentation program and its window system from one shared script. The host hands out
 * an application, and from it come the presentations, settings, show window and view, each holding
 * the same script. Their calls pass through one helper that records the call, then throws or
 * answers empty as the script asks. Objects also record their own release, so one list shows calls
 * and releases in their true order. The sink stored on connecting is the way back: a close or a
 * fired event reports the end of a show through it.
 */
#include "fake_presentation_automation.h"

#include <cstdio>
#include <sstream>

namespace v7test {

using namespace v7::slidebridge;

namespace {

using Script = std::shared_ptr<FakeAutomationScript>;

// The name ends at the first space or equals sign: "Top=37.5" gives "Top" and "Open /talks/a.odp 0
// 0 0" gives "Open". A record with neither is returned whole.
std::string FirstWord(const std::string& call) { return call.substr(0, call.find_first_of(" =")); }

// Records the call; raises or reports empty as scripted.
bool Call(const Script& script, const std::string& call) {
    // Recorded before anything is thrown, so a call that fails by script still appears in the
    // list.
    script->calls.push_back(call);
    const std::string word = FirstWord(call);
    // Raising wins when a name is in both sets.
    if (script->raiseAt.count(word) != 0) throw AutomationError("scripted failure at " + word);
    // Only callers that hand out an object or a bool use this result. For setters and plain
    // numbers a name in emptyAt changes nothing, while raiseAt still works.
    return script->emptyAt.count(word) == 0;
}

// Stream formatting drops trailing zeros, so 37.5 is recorded as "37.5" and 540 as "540";
// std::to_string would give "37.500000".
std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Each object counts itself and records its release.
class Counted {
public:
    Counted(Script script, std::string name)
        : m_script(std::move(script)), m_strName(std::move(name)) {
        // The parameter has been moved from by now, so the count goes through the member.
        ++m_script->liveObjects;
    }
    // Writes to the list directly instead of through Call, because an exception leaving a
    // destructor would end the program.
    ~Counted() {
        --m_script->liveObjects;
        m_script->calls.push_back("Release " + m_strName);
    }

protected:
    Script m_script;
    std::string m_strName;
};

// Counted is a private base without a virtual destructor. That works because make_shared remembers
// the full type and destroys it even when the last holder has only the interface.
class FakeView : public IShowView, Counted {
public:
    explicit FakeView(Script script) : Counted(std::move(script), "View") {}
    int GetZoom() override {
        Call(m_script, "Zoom");
        return m_script->zoom;
    }
};

class FakePageSetup : public IPageSetup, Counted {
public:
    explicit FakePageSetup(Script script) : Counted(std::move(script), "PageSetup") {}
    float GetSlideWidth() override {
        Call(m_script, "SlideWidth");
        return m_script->slideWidth;
    }
    float GetSlideHeight() override {
        Call(m_script, "SlideHeight");
        return m_script->slideHeight;
    }
};

class FakeShowWindow : public ISlideShowWindow, Counted {
public:
    explicit FakeShowWindow(Script script) : Counted(std::move(script), "SlideShowWindow") {}
    void SetTop(float points) override { Call(m_script, "Top=" + Number(points)); }
    void SetLeft(float points) override { Call(m_script, "Left=" + Number(points)); }
    void SetWidth(float points) override { Call(m_script, "Width=" + Number(points)); }
    void SetHeight(float points) override { Call(m_script, "Height=" + Number(points)); }
    std::shared_ptr<IShowView> GetView() override {
        if (!Call(m_script, "View")) return nullptr;
        return std::make_shared<FakeView>(m_script);
    }
};

class FakeSettings : public ISlideShowSettings, Counted {
public:
    explicit FakeSettings(Script script) : Counted(std::move(script), "SlideShowSettings") {}
    void SetShowType(int type) override { Call(m_script, "ShowType=" + std::to_string(type)); }
    std::shared_ptr<ISlideShowWindow> Run() override {
        if (!Call(m_script, "Run")) return nullptr;
        return std::make_shared<FakeShowWindow>(m_script);
    }
};

class FakePresentation : public IPresentation, Counted {
public:
    FakePresentation(Script script, std::string name)
        : Counted(std::move(script), std::move(name)) {}
    std::shared_ptr<ISlideShowSettings> GetSlideShowSettings() override {
        if (!Call(m_script, "SlideShowSettings")) return nullptr;
        return std::make_shared<FakeSettings>(m_script);
    }
    std::shared_ptr<IPageSetup> GetPageSetup() override {
        if (!Call(m_script, "PageSetup")) return nullptr;
        return std::make_shared<FakePageSetup>(m_script);
    }
    std::string GetPath() override {
        Call(m_script, "Path");
        return m_script->path;
    }
    int GetSaved() override {
        Call(m_script, "Saved");
        return m_script->saved;
    }
    void Save() override { Call(m_script, "Save"); }
    void Close() override {
        Call(m_script, "Close");
        // The event arrives inside Close, before it returns, so the caller meets it while still in
        // its own closing code. After Unadvise there is no sink and nothing is reported.
        if (m_script->endOnClose && m_script->sink != nullptr) m_script->sink->OnSlideShowEnd(this);
    }
};

class FakePresentations : public IPresentations, Counted {
public:
    explicit FakePresentations(Script script) : Counted(std::move(script), "Presentations") {}
    std::shared_ptr<IPresentation> Open(const std::string& path, int readOnly, int untitled,
                                        int withWindow) override {
        if (!Call(m_script, "Open " + path + " " + std::to_string(readOnly) + " " +
                                std::to_string(untitled) + " " + std::to_string(withWindow)))
            return nullptr;
        auto presentation = std::make_shared<FakePresentation>(m_script, "Presentation");
        // A plain pointer, since an owning one would make a cycle with the script and the release
        // would never be recorded.
        m_script->opened = presentation.get();
        return presentation;
    }
};

class FakeApplication : public IPresentationApplication, Counted {
public:
    explicit FakeApplication(Script script) : Counted(std::move(script), "Application") {}
    bool HasEventSource() override { return Call(m_script, "EventSource"); }
    bool Advise(IPresentationEventSink* sink, std::uint32_t* cookie) override {
        if (!Call(m_script, "Advise")) return false;
        // Reached only when the call succeeds, so a scripted failure at Advise leaves no new sink
        // connected.
        m_script->sink = sink;
        *cookie = 41;
        return true;
    }
    void Unadvise(std::uint32_t cookie) override {
        // The record carries the cookie, so "Unadvise 41" shows that the value given out by Advise
        // came back. If this call raises, the sink stays connected.
        Call(m_script, "Unadvise " + std::to_string(cookie));
        m_script->sink = nullptr;
    }
    std::shared_ptr<IPresentations> GetPresentations() override {
        if (!Call(m_script, "Presentations")) return nullptr;
        return std::make_shared<FakePresentations>(m_script);
    }
};

// Not a Counted object: it lives as long as the host, so it neither adds to liveObjects nor
// records a release.
class FakeWindows : public IShowWindowSystem {
public:
    explicit FakeWindows(Script script) : m_script(std::move(script)) {}
    unsigned long FindTopLevelWindow(const std::string& windowClass) override {
        Call(m_script, "FindWindow " + windowClass);
        return m_script->showWindow;
    }
    long GetStyle(unsigned long /*window*/) override {
        Call(m_script, "GetStyle");
        return m_script->style;
    }
    void SetStyle(unsigned long /*window*/, long style) override {
        char text[32];
        // Padded to eight hex digits, so style 0x16CF0000 is recorded as "SetStyle 0x16CF0000".
        std::snprintf(text, sizeof text, "SetStyle 0x%08lX", static_cast<unsigned long>(style));
        Call(m_script, text);
        // Kept so that the next GetStyle answers with the style just set.
        m_script->style = style;
    }
    void PlaceAtTop(unsigned long /*window*/, int x, int y, int width, int height) override {
        Call(m_script, "Place " + std::to_string(x) + " " + std::to_string(y) + " " +
                           std::to_string(width) + " " + std::to_string(height));
    }
    void Minimise(unsigned long /*window*/) override { Call(m_script, "Minimise"); }
    void Restore(unsigned long /*window*/) override { Call(m_script, "Restore"); }
    // The screen measures are answered without a record and cannot be made to fail.
    int ScreenWidth() override { return m_script->screenWidth; }
    int ScreenHeight() override { return m_script->screenHeight; }
    int PixelsPerInchX() override { return m_script->pixelsPerInchX; }
    int PixelsPerInchY() override { return m_script->pixelsPerInchY; }
    void DebugOutput(const std::string& line) override {
        m_script->calls.push_back("Debug " + line);
    }

private:
    Script m_script;
};

}  // namespace

std::vector<std::string> FakeAutomationScript::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    // Compares from the start of each record; an empty prefix matches them all.
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
}

int FakeAutomationScript::Count(const std::string& call) const {
    int count = 0;
    // The whole record must match: "Top" does not count "Top=37.5".
    for (const std::string& c : calls) count += c == call ? 1 : 0;
    return count;
}

// The windows take the member, not the moved-from parameter, which relies on m_script being
// declared before m_windows.
FakeAutomationHost::FakeAutomationHost(std::shared_ptr<FakeAutomationScript> script)
    : m_script(std::move(script)), m_windows(std::make_unique<FakeWindows>(m_script)) {}

FakeAutomationHost::~FakeAutomationHost() = default;

std::shared_ptr<IPresentationApplication> FakeAutomationHost::CreateObject(
    const std::string& programId) {
    if (!Call(m_script, "CreateObject " + programId)) return nullptr;
    return std::make_shared<FakeApplication>(m_script);
}

IShowWindowSystem& FakeAutomationHost::Windows() { return *m_windows; }

void FakeAutomationHost::FireSlideShowEnd(bool own) {
    if (m_script->sink == nullptr) return;
    if (own) {
        m_script->sink->OnSlideShowEnd(m_script->opened);
        return;
    }
    // Lives only for this call, yet it is counted like the others and leaves "Release
    // OtherPresentation" in the list after the event.
    FakePresentation other(m_script, "OtherPresentation");
    m_script->sink->OnSlideShowEnd(&other);
}

}  // namespace v7test

#pragma once
// A scriptable presentation program for the controller's tests: it records
// every call in order ("Open /talks/a.odp 0 0 0", "Top=37.5", "Release
// Presentation"), raises an automation error or answers empty at any call
// chosen by name, reports the slide size, zoom and pixels per inch it is
// given, and fires the end of a show of its own presentation or of another.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "presentation_automation.h"

namespace v7test {

struct FakeAutomationScript {
    std::vector<std::string> calls;
    // Calls, by the first word of their record, that raise AutomationError...
    std::set<std::string> raiseAt;
    // ...or answer empty (null object, false).
    std::set<std::string> emptyAt;

    float slideWidth = 720.0f;
    float slideHeight = 540.0f;
    int zoom = 100;
    int pixelsPerInchX = 96;
    int pixelsPerInchY = 96;
    int screenWidth = 1920;
    int screenHeight = 1080;
    unsigned long showWindow = 0x2a00007;  // what FindTopLevelWindow finds; 0 none
    long style = 0x16CF0000;               // the show window's style
    std::string path = "/home/presenter/talks";
    int saved = -1;           // -1 saved, 0 changed
    bool endOnClose = false;  // Close reports the end of the show first

    v7::slidebridge::IPresentationEventSink* sink = nullptr;
    v7::slidebridge::IPresentation* opened = nullptr;  // the last presentation opened
    int liveObjects = 0;                               // objects handed out and not released

    // The calls recorded so far whose record starts with `prefix`.
    [[nodiscard]] std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    [[nodiscard]] int Count(const std::string& call) const;
};

class FakeAutomationHost : public v7::slidebridge::IAutomationHost {
public:
    explicit FakeAutomationHost(std::shared_ptr<FakeAutomationScript> script);
    ~FakeAutomationHost() override;
    std::shared_ptr<v7::slidebridge::IPresentationApplication> CreateObject(
        const std::string& programId) override;
    v7::slidebridge::IShowWindowSystem& Windows() override;

    // The program reports the end of the show of the presentation it opened
    // last (own) or of another one, through the connected sink.
    void FireSlideShowEnd(bool own);

private:
    std::shared_ptr<FakeAutomationScript> m_script;
    std::unique_ptr<v7::slidebridge::IShowWindowSystem> m_windows;
};

}  // namespace v7test

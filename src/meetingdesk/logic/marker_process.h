#pragma once
// The screen marker: an outside tool ("marker" in the program folder) on
// which the user draws over the shared screen. The misc panel's model starts
// it, stops it with SIGTERM and learns from MarkerProcess when it ended by
// itself. GUI thread only; the end notice comes through the event loop.

#include <wx/process.h>

#include <memory>

class MiscPanelModel;

class MarkerProcess : public wxProcess {
public:
    explicit MarkerProcess(MiscPanelModel* model) : wxProcess(nullptr, -1), m_pModel(model) {}

    // Tells the model's panel, once, that the tool ended; the object is not
    // deleted here: its holder releases it.
    void OnTerminate(int pid, int status) override;

    // No notice reaches the model from now on.
    void ForgetModel() { m_pModel = nullptr; }
    // The toolkit reports the tool's end to this object: one whose holder goes
    // first keeps itself (through self) until then.
    void KeepAliveUntilEnd(std::shared_ptr<MarkerProcess> self) { m_pSelf = std::move(self); }
    bool IsEnded() const { return m_bEnded; }

private:
    MiscPanelModel* m_pModel;
    bool m_bEnded = false;
    std::shared_ptr<MarkerProcess> m_pSelf;
};

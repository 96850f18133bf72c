#pragma once
// What the logic-layer tests share: a console application object (the event
// queues need one), a home folder of their own for the log, the debug
// assertions recorded instead of shown, and a sink that collects the
// conference messages the receiver posts.

#include <gtest/gtest.h>
#include <wx/event.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logic/core/conferece_notification_receiver.h"
#include "logic/view_model.h"

namespace conference_engine {
class SimulatedEngine;
}

namespace logic_test {

// The conditions of the debug assertions reported since the last call, in order.
std::vector<std::string> TakeAssertions();

class TestSink : public wxEvtHandler {
public:
    TestSink();
    // Runs the queued events' handlers on this (the main) thread and returns
    // the records that arrived, oldest first.
    std::vector<std::shared_ptr<IMessageArgs>> Drain();
    int TestAudioEvents() const { return m_nTestAudio; }
    int LastTestAudioResult() const { return m_nTestAudioResult; }
    float LastTestAudioValue() const { return m_fTestAudioValue; }

private:
    bool Pending();
    std::vector<std::shared_ptr<IMessageArgs>> m_records;
    int m_nTestAudio = 0;
    int m_nTestAudioResult = 0;
    float m_fTestAudioValue = 0;
};

// A model that takes every cooperation command and does nothing with it.
struct SilentModel : AbsViewModel {
    void DoCooperation(ICmdArgs* /*args*/) override {}
};

// Starts the engine stand-in through the mediator and enters its conference as
// the local host and presenter 9 ("C9||Local User"). `misc` stands in for the
// misc panel model, which brings the session's video options and the
// participant list; the caller unregisters it.
conference_engine::SimulatedEngine& EnterAsLocalHost(IViewModel* misc);

// The record as its class; a failed test when it is another.
template <typename Record>
const Record& As(const std::shared_ptr<IMessageArgs>& record) {
    const auto* typed = dynamic_cast<const Record*>(record.get());
    if (typed == nullptr)
        throw std::runtime_error("record of another class, id " + std::to_string(record->GetId()));
    return *typed;
}

}  // namespace logic_test

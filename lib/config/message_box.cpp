/*
 * Keeps one process-wide presenter pointer and falls back to an object that writes to the trace
 * while it is null.
 */
#include "config/message_box.h"

#include <atomic>

#include "platform/core/debug_trace.h"

namespace {

class CTraceMessageBox : public IMessageBox {
public:
    void ShowMessage(const std::string& text, const std::string& caption) override {
        v7::platform::DebugTrace(caption + ": " + text);
    }
};

CTraceMessageBox g_traceMessageBox;
std::atomic<IMessageBox*> g_pMessageBox{nullptr};

}  // namespace

IMessageBox& GetMessageBox() {
    // One load serves both the test and the dereference, so a concurrent SetMessageBox(nullptr)
    // cannot fall between them.
    IMessageBox* presenter = g_pMessageBox.load(std::memory_order_acquire);
    return presenter != nullptr ? *presenter : g_traceMessageBox;
}

void SetMessageBox(IMessageBox* presenter) {
    g_pMessageBox.store(presenter, std::memory_order_release);
}

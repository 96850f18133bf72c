#pragma once
// The script engine for proxy script evaluations: started once per process, and
// one context per evaluating thread, kept between that thread's evaluations.
// Making a context costs milliseconds; every evaluation still runs on a global
// object of its own (see pac_evaluate.cpp), so nothing a script does is seen by
// the next one. Internal to the transfer library.

#include "net/pac/script_engine_headers.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "net/pac/pac_memory_budget.h"

// One script as a thread compiled it: the script itself and the call of its
// FindProxyForURL. Compiled code is independent of any global, so each
// evaluation instantiates it into its own.
struct PacCompiledScript {
    std::string text;  // as the caller gave it
    RefPtr<JS::Stencil> script;
    RefPtr<JS::Stencil> call;
};

// Scripts a thread keeps compiled, the last used first.
inline constexpr std::size_t kPacCompiledScripts = 4;

// What one thread keeps for its evaluations.
struct PacThreadEngine {
    JSContext* cx = nullptr;
    PacMemoryBudget budget;
    std::size_t heapLimit = 0;  // the engine heap's bound as last set
    std::list<PacCompiledScript> compiled;
    // An empty global kept for the context's life: every evaluation's global is
    // made in its zone, which costs a tenth of making a zone each time. Each
    // global still has a realm and built-in objects of its own.
    std::unique_ptr<JS::PersistentRootedObject> zoneAnchor;
};

// The class of every global the evaluations make.
extern const JSClass kPacGlobalClass;

// Counts one evaluation for the exit handler; refused once the process is ending.
class PacEngineUse {
public:
    PacEngineUse();
    ~PacEngineUse();
    PacEngineUse(const PacEngineUse&) = delete;
    PacEngineUse& operator=(const PacEngineUse&) = delete;
    [[nodiscard]] bool Admitted() const { return m_bAdmitted; }

private:
    bool m_bAdmitted = false;
};

// The calling thread's engine, made on first use with `onInterrupt` as its
// context's interrupt callback. Null on failure, with `error` set to "JS Runtime
// create failed" (no engine, or no context) or "JS Contest create failed" (the
// context could not be readied).
PacThreadEngine* PacEngineForThisThread(JSInterruptCallback onInterrupt, std::string& error);

// Drops the calling thread's context, for example after a script that was
// stopped part-way; the next evaluation makes a new one.
void DropPacEngineForThisThread();

// A byte count as the engine's heap bound takes it.
[[nodiscard]] std::uint32_t PacHeapParameter(std::size_t bytes);

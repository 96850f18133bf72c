#include "net/pac/pac_engine.h"

#include "net/pac/script_engine_headers.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "net/pac/pac_limits.h"
#include "net/pac/pac_script_functions.h"
#include "platform/core/log.h"

namespace {

// ---------------------------------------------------------------------------
// The engine's process-wide start. It is set up once and shut down only when the
// process ends: the engine can be shut down once per process, and evaluations
// on other threads may be running at any other time.
//
// The first context is made alone, as the engine asks, on a thread of its own
// that keeps it until the process ends. Every thread's context names it as its
// parent and so shares its parsed built-in (self-hosted) code, which is read
// only, instead of parsing that code again; heap, limits and globals stay each
// thread's own.

struct ContextDeleter {
    void operator()(JSContext* cx) const { JS_DestroyContext(cx); }
};
using ContextPtr = std::unique_ptr<JSContext, ContextDeleter>;

std::once_flag g_engineOnce;

enum class Parent { Starting, Ready, Failed, Released };

// Evaluations running now, the threads' contexts alive now, whether the process
// is ending, and the parent's state as its keeper thread reports it; all
// guarded by `lock`. Never destroyed: a forked child would otherwise wait at
// exit for the parent's keeper, which is not there, in the destructor of
// `changed`.
struct EngineState {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int contexts = 0;
    bool ending = false;
    Parent parent = Parent::Starting;
    JSRuntime* parentRuntime = nullptr;  // set before Ready, then only read
    pid_t pid = 0;                       // the process that started the engine
};

EngineState& Engine() {
    static EngineState* const state = new EngineState();
    return *state;
}

// At exit the engine's own static objects are destroyed; its helper threads and
// locks must be stopped first, which only the shutdown does, after every context
// is gone. The exiting thread's own context has gone already (thread-local
// objects go before exit handlers run); an evaluation still running, or a
// context still kept by a thread that has not ended, keeps the engine up. A
// forked child that exits has no keeper thread (nor helper threads): it leaves
// the engine alone.
void ShutDownAtExit() {
    EngineState& engine = Engine();
    if (getpid() != engine.pid) return;
    std::unique_lock<std::mutex> hold(engine.lock);
    engine.ending = true;
    if (engine.running != 0 || engine.contexts != 0) return;
    engine.changed.notify_all();  // the keeper releases the parent context
    if (!engine.changed.wait_for(hold, std::chrono::seconds(5),
                                 [&] { return engine.parent != Parent::Ready; })) {
        return;
    }
    JS_ShutDown();
}

// The keeper thread: makes the parent context, holds it until the process ends.
void KeepParent() {
    EngineState& engine = Engine();
    ContextPtr parent(JS_NewContext(PacMemoryLimit()));
    const bool ready = parent && JS::InitSelfHostedCode(parent.get());
    if (!ready) parent.reset();
    std::unique_lock<std::mutex> hold(engine.lock);
    if (!ready) {
        engine.parent = Parent::Failed;
        engine.changed.notify_all();
        return;
    }
    engine.parentRuntime = JS_GetRuntime(parent.get());
    engine.parent = Parent::Ready;
    engine.changed.notify_all();
    engine.changed.wait(
        hold, [&] { return engine.ending && engine.running == 0 && engine.contexts == 0; });
    parent.reset();
    engine.parent = Parent::Released;
    engine.changed.notify_all();
}

void StartEngine() {
    EngineState& engine = Engine();
    // Before the engine's first allocation, so that every block it hands back
    // later was counted when it was taken.
    StartPacAllocationCounting("libmozjs");
    // Scripts are small and run once per global: compiled machine code would
    // hardly pay for itself, and the interpreter needs no executable memory.
    JS::DisableJitBackend();
    if (!JS_Init()) {
        engine.parent = Parent::Failed;
        return;
    }
    engine.pid = getpid();
    std::atexit(&ShutDownAtExit);
    try {
        std::thread(&KeepParent).detach();
    } catch (const std::exception& e) {
        V7_LOG_ERROR("pac", "no thread for the script engine: %s", e.what());
        engine.parent = Parent::Failed;
        return;
    }
    std::unique_lock<std::mutex> hold(engine.lock);
    engine.changed.wait(hold, [&] { return engine.parent != Parent::Starting; });
}

JSRuntime* EngineParent() {
    std::call_once(g_engineOnce, &StartEngine);
    std::lock_guard<std::mutex> hold(Engine().lock);
    return Engine().parent == Parent::Ready ? Engine().parentRuntime : nullptr;
}

// Lets the engine's recursion check stop a runaway script well before the end of
// the calling thread's stack, whatever its size.
void SetStackQuota(JSContext* cx) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* low = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
    pthread_attr_destroy(&attr);
    if (!known || size == 0) return;
    const auto lowEnd = reinterpret_cast<std::uintptr_t>(low);
    const auto highEnd = lowEnd + size;
    const auto here = reinterpret_cast<std::uintptr_t>(&attr);
    if (here <= lowEnd || here >= highEnd) return;
    const std::size_t used = highEnd - here;
    const std::size_t left = here - lowEnd;
    // Keep a reserve for native code that runs after the engine's last check.
    const std::size_t reserve =
        std::min<std::size_t>(std::max<std::size_t>(left / 4, 128 * 1024), 1024 * 1024);
    if (left <= reserve) return;
    JS_SetNativeStackQuota(cx, used + left - reserve);
}

// Garbage collections, full and nursery, never see a refused request. A full
// collection is marked slice by slice: between the slices of an incremental one
// the script runs, and its requests count as always.
void OnCollectionSlice(JSContext*, JS::GCProgress progress, const JS::GCDescription&) {
    if (progress == JS::GC_SLICE_BEGIN) PacMarkCollecting(true);
    if (progress == JS::GC_SLICE_END) PacMarkCollecting(false);
}

void OnNurseryCollection(JSContext*, JS::GCNurseryProgress progress, JS::GCReason) {
    PacMarkCollecting(progress == JS::GCNurseryProgress::GC_NURSERY_COLLECTION_START);
}

// Owns the thread's engine; its context goes when the thread ends.
struct ThreadEngineOwner {
    std::unique_ptr<PacThreadEngine> engine;

    void Drop() {
        if (!engine) return;
        EngineState& state = Engine();
        // A forked child must not touch what other threads of its parent held.
        if (getpid() == state.pid) {
            engine->compiled.clear();
            engine->zoneAnchor.reset();
            JS_DestroyContext(engine->cx);
            std::lock_guard<std::mutex> hold(state.lock);
            --state.contexts;
            state.changed.notify_all();
            engine.reset();
        } else {
            engine.release();  // left as it is: the child has no engine to give it back to
        }
    }

    ~ThreadEngineOwner() { Drop(); }
};

thread_local ThreadEngineOwner t_owner;

// The engine's standard classes and the PAC functions, each defined on a global
// as a script first names it.
bool ResolveGlobal(JSContext* cx, JS::HandleObject global, JS::HandleId id, bool* resolved) {
    if (!JS_ResolveStandardClass(cx, global, id, resolved)) return false;
    return *resolved || ResolvePacFunction(cx, global, id, resolved);
}

bool MayResolveGlobal(const JSAtomState& names, jsid id, JSObject* global) {
    return id.isAtom() || JS_MayResolveStandardClass(names, id, global);
}

bool ListGlobal(JSContext* cx, JS::HandleObject global, JS::MutableHandleIdVector properties,
                bool enumerableOnly) {
    if (!JS_NewEnumerateStandardClasses(cx, global, properties, enumerableOnly)) return false;
    return enumerableOnly || ListPacFunctions(cx, global, properties);
}

const JSClassOps kPacGlobalClassOps = {
    nullptr,        // addProperty
    nullptr,        // delProperty
    nullptr,        // enumerate
    ListGlobal,     // newEnumerate
    ResolveGlobal,  // resolve
    MayResolveGlobal,
    nullptr,  // finalize
    nullptr,  // call
    nullptr,  // construct
    JS_GlobalObjectTraceHook,
};

}  // namespace

const JSClass kPacGlobalClass = {
    "global", JSCLASS_GLOBAL_FLAGS, &kPacGlobalClassOps, nullptr, nullptr, nullptr};

PacEngineUse::PacEngineUse() {
    std::lock_guard<std::mutex> hold(Engine().lock);
    m_bAdmitted = !Engine().ending;
    if (m_bAdmitted) ++Engine().running;
}

PacEngineUse::~PacEngineUse() {
    if (!m_bAdmitted) return;
    std::lock_guard<std::mutex> hold(Engine().lock);
    --Engine().running;
}

PacThreadEngine* PacEngineForThisThread(JSInterruptCallback onInterrupt, std::string& error) {
    if (t_owner.engine) return t_owner.engine.get();
    JSRuntime* parent = EngineParent();
    if (parent == nullptr) {
        error = "JS Runtime create failed";
        return nullptr;
    }
    auto engine = std::make_unique<PacThreadEngine>();
    engine->heapLimit = PacMemoryLimit();
    engine->cx = JS_NewContext(PacHeapParameter(engine->heapLimit), parent);
    if (engine->cx == nullptr) {
        error = "JS Runtime create failed";
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(Engine().lock);
        ++Engine().contexts;
    }
    t_owner.engine = std::move(engine);
    JSContext* cx = t_owner.engine->cx;
    SetStackQuota(cx);
    JS::SetGCSliceCallback(cx, &OnCollectionSlice);
    JS::SetGCNurseryCollectionCallback(cx, &OnNurseryCollection);
    if (!JS_AddInterruptCallback(cx, onInterrupt) || !JS::InitSelfHostedCode(cx)) {
        t_owner.Drop();
        error = "JS Contest create failed";
        return nullptr;
    }
    JS::RealmOptions options;
    t_owner.engine->zoneAnchor = std::make_unique<JS::PersistentRootedObject>(
        cx,
        JS_NewGlobalObject(cx, &kPacGlobalClass, nullptr, JS::DontFireOnNewGlobalHook, options));
    if (!*t_owner.engine->zoneAnchor) {
        JS_ClearPendingException(cx);
        t_owner.Drop();
        error = "JS Contest create failed";
        return nullptr;
    }
    return t_owner.engine.get();
}

void DropPacEngineForThisThread() { t_owner.Drop(); }

std::uint32_t PacHeapParameter(std::size_t bytes) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(bytes, UINT32_MAX));
}

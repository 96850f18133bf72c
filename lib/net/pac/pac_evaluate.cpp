#include "net/pac/pac_evaluate.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/Context.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <jsapi.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/pac/pac_limits.h"
#include "net/pac/pac_script_functions.h"
#include "net/http/url_check.h"

namespace {

constexpr std::uint32_t kMemoryLimit = 8388608;  // bytes of the engine's heap
constexpr const char* kScriptName = "script";

std::atomic<long long> g_timeLimitMs{kPacDefaultTimeLimit.count()};

// ---------------------------------------------------------------------------
// The engine's process-wide start. It is set up once and shut down only when the
// process ends: the engine can be shut down once per process, and evaluations
// on other threads may be running at any other time.
//
// The first context is made alone, as the engine asks, on a thread of its own
// that keeps it until the process ends. Every evaluation's context names it as
// its parent and so shares its parsed built-in (self-hosted) code, which is read
// only, instead of parsing that code again; heap, limits and globals stay each
// evaluation's own.

struct ContextDeleter {
    void operator()(JSContext* cx) const { JS_DestroyContext(cx); }
};
using ContextPtr = std::unique_ptr<JSContext, ContextDeleter>;

std::once_flag g_engineOnce;

enum class Parent { Starting, Ready, Failed, Released };

// Evaluations running now, whether the process is ending, and the parent's state
// as its keeper thread reports it; all guarded by `lock`. Never destroyed: a
// forked child would otherwise wait at exit for the parent's keeper, which is not
// there, in the destructor of `changed`.
struct EngineState {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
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
// is gone. An evaluation still running on another thread keeps the engine up.
// A forked child that exits has no keeper thread (nor helper threads): it leaves
// the engine alone.
void ShutDownAtExit() {
    EngineState& engine = Engine();
    if (getpid() != engine.pid) return;
    std::unique_lock<std::mutex> hold(engine.lock);
    engine.ending = true;
    if (engine.running != 0) return;
    engine.changed.notify_all();  // the keeper releases the parent context
    if (!engine.changed.wait_for(hold, std::chrono::seconds(5), [&] { return engine.parent != Parent::Ready; })) {
        return;
    }
    JS_ShutDown();
}

// Counts one evaluation for the exit handler; refused once the process is ending.
class RunningEvaluation {
public:
    RunningEvaluation() {
        std::lock_guard<std::mutex> hold(Engine().lock);
        m_bAdmitted = !Engine().ending;
        if (m_bAdmitted) ++Engine().running;
    }
    ~RunningEvaluation() {
        if (!m_bAdmitted) return;
        std::lock_guard<std::mutex> hold(Engine().lock);
        --Engine().running;
    }
    RunningEvaluation(const RunningEvaluation&) = delete;
    RunningEvaluation& operator=(const RunningEvaluation&) = delete;
    [[nodiscard]] bool Admitted() const { return m_bAdmitted; }

private:
    bool m_bAdmitted = false;
};

// The keeper thread: makes the parent context, holds it until the process ends.
void KeepParent() {
    EngineState& engine = Engine();
    ContextPtr parent(JS_NewContext(kMemoryLimit));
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
    engine.changed.wait(hold, [&] { return engine.ending && engine.running == 0; });
    parent.reset();
    engine.parent = Parent::Released;
    engine.changed.notify_all();
}

void StartEngine() {
    EngineState& engine = Engine();
    // Scripts are small and every context is new: compiled code would never pay
    // for itself, and the interpreter needs no executable memory.
    JS::DisableJitBackend();
    if (!JS_Init()) {
        engine.parent = Parent::Failed;
        return;
    }
    engine.pid = getpid();
    std::atexit(&ShutDownAtExit);
    try {
        std::thread(&KeepParent).detach();
    } catch (const std::exception&) {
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
    const std::size_t reserve = std::min<std::size_t>(std::max<std::size_t>(left / 4, 128 * 1024), 1024 * 1024);
    if (left <= reserve) return;
    JS_SetNativeStackQuota(cx, used + left - reserve);
}

// ---------------------------------------------------------------------------
// The bound on running time: a watchdog thread asks the engine to interrupt the
// script once the time is up, and the interrupt callback then ends it.

class Watchdog {
public:
    Watchdog(JSContext* cx, std::chrono::milliseconds limit) : m_pContext(cx), m_limit(limit) {
        JS_SetContextPrivate(cx, this);
        m_thread = std::thread([this] { Watch(); });
    }

    ~Watchdog() {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_bDone = true;
        }
        m_wake.notify_all();
        m_thread.join();
        JS_SetContextPrivate(m_pContext, nullptr);
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    [[nodiscard]] bool Expired() const { return m_bExpired.load(); }
    [[nodiscard]] std::chrono::milliseconds Limit() const { return m_limit; }

    static bool OnInterrupt(JSContext* cx) {
        const auto* dog = static_cast<const Watchdog*>(JS_GetContextPrivate(cx));
        return dog == nullptr || !dog->Expired();  // false ends the script
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> hold(m_mutex);
        if (m_wake.wait_for(hold, m_limit, [this] { return m_bDone; })) return;
        m_bExpired = true;
        // The engine looks at the request only at its own check points: ask again
        // until the evaluation has ended.
        while (!m_bDone) {
            JS_RequestInterruptCallback(m_pContext);
            m_wake.wait_for(hold, std::chrono::milliseconds(50), [this] { return m_bDone; });
        }
    }

    JSContext* m_pContext;
    std::chrono::milliseconds m_limit;
    std::atomic<bool> m_bExpired{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDone = false;  // guarded by m_mutex
    std::thread m_thread;
};

// ---------------------------------------------------------------------------

void PrintJsError(const char* message, const char* file, unsigned line) {
    std::printf("JS Error: %s\nFile: %s:%u\n", message, file, line);
    std::fflush(stdout);
}

// Prints what made the last engine call fail (the pending exception, or the end
// of an interrupted script) and clears it.
void PacErrorReporter(JSContext* cx, const Watchdog& dog) {
    if (!JS_IsExceptionPending(cx)) {
        if (dog.Expired()) {
            const std::string text = "script stopped after running " + std::to_string(dog.Limit().count()) + " ms";
            PrintJsError(text.c_str(), kScriptName, 0);
        } else {
            PrintJsError("uncatchable error (out of memory or stack)", kScriptName, 0);
        }
        return;
    }
    JS::ExceptionStack exception(cx);
    if (!JS::StealPendingExceptionStack(cx, &exception)) {
        JS_ClearPendingException(cx);
        PrintJsError("unknown error", kScriptName, 0);
        return;
    }
    JS::ErrorReportBuilder report(cx);
    if (!report.init(cx, exception, JS::ErrorReportBuilder::NoSideEffects) || report.report() == nullptr) {
        JS_ClearPendingException(cx);
        PrintJsError("unknown error", kScriptName, 0);
        return;
    }
    const JSErrorReport* details = report.report();
    const char* message = details->message().c_str();
    if (message == nullptr || *message == '\0') message = report.toStringResult().c_str();
    PrintJsError(message ? message : "", details->filename ? details->filename : kScriptName, details->lineno);
    JS_ClearPendingException(cx);
}

// The engine reads sources as UTF-8; a script saved in a single-byte encoding
// is read as Latin-1 instead of being refused.
bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
        } else if (c >= 0xE0) {
            extra = c <= 0xEF ? 2 : 99;
        } else if (c >= 0xC2) {
            extra = 1;
        } else if (c >= 0x80) {
            return false;  // a continuation byte or an overlong lead byte
        }
        if (extra == 99 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;  // bad or cut short
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A script text from the URL's bytes: UTF-8 when they are, otherwise one
// character per byte.
JSString* NewText(JSContext* cx, const std::string& bytes) {
    if (IsUtf8(bytes)) return JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(bytes.data(), bytes.size()));
    return JS_NewStringCopyN(cx, bytes.data(), bytes.size());
}

// The host part of a normalised URL: after the first "://" up to the next "/",
// with any port and user information; empty when there is no "://".
std::string HostOfUrl(const std::string& url) {
    const auto separator = url.find("://");
    if (separator == std::string::npos) return {};
    const auto start = separator + 3;
    const auto slash = url.find('/', start);
    return url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
}

unsigned LineAfter(const std::string& script) {
    unsigned lines = 1;
    for (const char c : script) lines += c == '\n' ? 1 : 0;
    return lines + 1;
}

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

// Runs the script, then calls its FindProxyForURL with the URL and the host as
// string values (never as source text), from a wrapper compiled in the global
// scope so that the name is found however the script declared it.
bool RunScript(JSContext* cx, const std::string& url, const std::string& host, const std::string& script,
               std::string& result, std::string& error) {
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) return false;
    JSAutoRealm realm(cx, global);
    // The global's default class operations install each standard class when a
    // script first names it (and list them all when it enumerates the global):
    // the same classes as installing them all at once, without building the ones
    // a script never touches.
    if (!DefinePacFunctions(cx, global)) return false;

    std::unique_ptr<Watchdog> dog;
    try {
        dog = std::make_unique<Watchdog>(cx, PacTimeLimit());
    } catch (const std::exception&) {
        error = "Evaluate JS script error";  // without a watchdog the script would be unbounded
        return false;
    }

    const auto fail = [&] {
        PacErrorReporter(cx, *dog);
        error = "Evaluate JS script error";
        return false;
    };

    const std::string source = IsUtf8(script) ? script : Latin1ToUtf8(script);
    JS::CompileOptions scriptOptions(cx);
    scriptOptions.setFileAndLine(kScriptName, 1);
    JS::SourceText<mozilla::Utf8Unit> scriptText;
    JS::RootedValue ignored(cx);
    if (!scriptText.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx, scriptOptions, scriptText, &ignored)) {
        return fail();
    }

    // Line numbers of errors in the call follow the script, as if the call were its
    // last line; the engine puts the body one line below the function's header.
    static const char kCall[] = "return FindProxyForURL(url, host);";
    static const char* const kArgNames[] = {"url", "host"};
    JS::CompileOptions callOptions(cx);
    callOptions.setFileAndLine(kScriptName, LineAfter(source) - 1);
    JS::SourceText<mozilla::Utf8Unit> callText;
    if (!callText.init(cx, kCall, sizeof kCall - 1, JS::SourceOwnership::Borrowed)) return fail();
    JS::RootedObjectVector scope(cx);
    JS::RootedFunction call(cx, JS::CompileFunction(cx, scope, callOptions, "FindProxyForURLCall", 2, kArgNames, callText));
    if (!call) return fail();

    JS::RootedValueArray<2> args(cx);
    JSString* urlText = NewText(cx, url);
    if (!urlText) return fail();
    args[0].setString(urlText);
    JSString* hostText = NewText(cx, host);
    if (!hostText) return fail();
    args[1].setString(hostText);

    JS::RootedValue callee(cx, JS::ObjectValue(*JS_GetFunctionObject(call)));
    JS::RootedValue answer(cx);
    if (!JS::Call(cx, JS::UndefinedHandleValue, callee, JS::HandleValueArray(args), &answer)) return fail();

    JS::RootedString text(cx, JS::ToString(cx, answer));
    if (!text) return fail();
    JS::UniqueChars bytes = JS_EncodeStringToUTF8(cx, text);
    if (!bytes) return fail();
    result = bytes.get();
    return true;
}

bool Evaluate(std::string url, const std::string& script, std::string& result, std::string& error) {
    CheckUrl(url);  // only the normal form is wanted here, not the verdict on the scheme
    const std::string host = HostOfUrl(url);

    // The engine has one structure for what older versions split into a runtime
    // and a context: making it is the runtime step, readying its built-in code the
    // context step. Its stack needs no chunk size any more.
    const RunningEvaluation running;
    JSRuntime* parent = running.Admitted() ? EngineParent() : nullptr;
    if (parent == nullptr) {
        error = "JS Runtime create failed";
        return false;
    }
    ContextPtr cx(JS_NewContext(kMemoryLimit, parent));
    if (!cx) {
        error = "JS Runtime create failed";
        return false;
    }
    SetStackQuota(cx.get());
    if (!JS_AddInterruptCallback(cx.get(), &Watchdog::OnInterrupt) ||
        !JS::InitSelfHostedCode(cx.get())) {
        error = "JS Contest create failed";
        return false;
    }
    return RunScript(cx.get(), url, host, script, result, error);
}

}  // namespace

void SetPacTimeLimit(std::chrono::milliseconds limit) {
    g_timeLimitMs = limit.count() > 0 ? limit.count() : kPacDefaultTimeLimit.count();
}

std::chrono::milliseconds PacTimeLimit() { return std::chrono::milliseconds(g_timeLimitMs.load()); }

bool EvaluatePacScript(std::string url, std::string script, std::string& result, std::string& error) {
    if (url.empty() || script.empty()) return false;
    try {
        return Evaluate(std::move(url), script, result, error);
    } catch (const std::exception&) {
        error = "Evaluate JS script error";  // out of memory outside the engine
        return false;
    }
}

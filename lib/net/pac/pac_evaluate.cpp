#include "net/pac/pac_evaluate.h"

#include "net/pac/script_engine_headers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

#include "net/http/url_check.h"
#include "net/pac/pac_engine.h"
#include "net/pac/pac_host_lookup.h"
#include "net/pac/pac_limits.h"
#include "net/pac/pac_script_functions.h"
#include "net/pac/pac_text.h"
#include "net/pac/pac_watchdog.h"
#include "platform/core/text_encoding.h"

namespace {

constexpr const char* kScriptName = "script";
constexpr const char* kEvaluateError = "Evaluate JS script error";

std::atomic<long long> g_timeLimitMs{kPacDefaultTimeLimit.count()};
std::atomic<std::size_t> g_memoryLimit{kPacDefaultMemoryLimit};

// What one evaluation keeps on its context for the interrupt callback and the
// error reporter.
struct Evaluation {
    const PacWatchedRun* watch = nullptr;
    const PacMemoryBudget* budget = nullptr;
    std::chrono::milliseconds limit{};
    bool uncatchable = false;  // the script was ended, not failed with an exception
};

// False ends the script: its time is up or it has taken too much memory.
bool OnInterrupt(JSContext* cx) {
    const auto* evaluation = static_cast<const Evaluation*>(JS_GetContextPrivate(cx));
    if (evaluation == nullptr) return true;
    return !evaluation->watch->Expired() && !evaluation->budget->exceeded;
}

// From the watchdog thread.
void AskToStop(void* cx) { JS_RequestInterruptCallback(static_cast<JSContext*>(cx)); }

// From inside an allocation on the evaluating thread: only flags the context.
void AskToStopSoon(void* cx) { JS_RequestInterruptCallbackCanWait(static_cast<JSContext*>(cx)); }

void PrintJsError(const char* message, const char* file, unsigned line) {
    std::printf("JS Error: %s\nFile: %s:%u\n", message, file, line);
    std::fflush(stdout);
}

// Why a script was ended without an exception, in the reporter's words.
std::string StopReason(const Evaluation& evaluation) {
    if (evaluation.budget->exceeded) {
        return "script stopped: it needed more than the " +
               std::to_string(evaluation.budget->limit >> 20) + " MiB of memory it may use";
    }
    if (PacLookupTimedOut()) {
        return "script stopped: a host look-up was still running after " +
               std::to_string(evaluation.limit.count()) + " ms";
    }
    if (evaluation.watch->Expired()) {
        return "script stopped after running " + std::to_string(evaluation.limit.count()) + " ms";
    }
    return "uncatchable error (out of memory or stack)";
}

// Prints what made the last engine call fail (the pending exception, or the end
// of a stopped script) and clears it.
void PacErrorReporter(JSContext* cx, Evaluation& evaluation) {
    // Past its memory bound the engine's own word is a bare "out of memory".
    if (!JS_IsExceptionPending(cx) || evaluation.budget->exceeded) {
        evaluation.uncatchable = true;
        JS_ClearPendingException(cx);
        PrintJsError(StopReason(evaluation).c_str(), kScriptName, 0);
        return;
    }
    JS::ExceptionStack exception(cx);
    if (!JS::StealPendingExceptionStack(cx, &exception)) {
        JS_ClearPendingException(cx);
        PrintJsError("unknown error", kScriptName, 0);
        return;
    }
    JS::ErrorReportBuilder report(cx);
    if (!report.init(cx, exception, JS::ErrorReportBuilder::NoSideEffects) ||
        report.report() == nullptr) {
        JS_ClearPendingException(cx);
        PrintJsError("unknown error", kScriptName, 0);
        return;
    }
    const JSErrorReport* details = report.report();
    const char* message = details->message().c_str();
    if (message == nullptr || *message == '\0') message = report.toStringResult().c_str();
    const char* file = details->filename != nullptr && *details->filename != '\0'
                           ? details->filename
                           : kScriptName;
    PrintJsError(message ? message : "", file, details->lineno);
    JS_ClearPendingException(cx);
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

// The call of the script's FindProxyForURL, as a function of the URL and the host
// so that both reach it as string values (never as source text); it is compiled
// in the global scope, so the name is found however the script declared it.
// Line numbers of errors in the call follow the script, as if the call were its
// last line.
constexpr char kCall[] = "(function (url, host) { return FindProxyForURL(url, host); })";

// Scripts up to this length are compiled whole, their functions included: every
// evaluation instantiates the script into a fresh global, where a function left
// to be compiled on its first call would be compiled again on each evaluation
// that calls it. A longer script keeps the engine's lazy compile, whose parse
// takes less memory, for the functions it may never call.
constexpr std::size_t kPacEagerCompileBytes = std::size_t{1} << 20;

// The script is compiled without a file name: instantiating a compiled script
// that names its file costs a fresh global about as much as all the rest of an
// evaluation (a fifth of a million instructions). The reports name the file
// themselves (see PacErrorReporter); only the script's own error objects show
// an empty file name in their stacks.
bool Compile(JSContext* cx, unsigned line, const std::u16string& text, RefPtr<JS::Stencil>& out) {
    JS::CompileOptions options(cx);
    options.setLine(line);
    if (text.size() <= kPacEagerCompileBytes) options.setForceFullParse();
    JS::SourceText<char16_t> sourceText;
    if (!sourceText.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed)) return false;
    out = JS::CompileGlobalScriptToStencil(cx, options, sourceText);
    return out != nullptr;
}

// The thread's compiled form of the script, compiled now when it has none. The
// engine compiles the UTF-16 form: its UTF-8 reader can spin for minutes on a
// number cut off by a character outside ASCII ("10_" and one such character),
// and no stop request reaches a compile.
const PacCompiledScript* CompiledScript(JSContext* cx, PacThreadEngine& engine,
                                        const std::string& script) {
    auto& kept = engine.compiled;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->text != script) continue;
        kept.splice(kept.begin(), kept, it);
        return &kept.front();
    }
    PacCompiledScript compiled;
    const std::string source = IsUtf8(script) ? script : Latin1ToUtf8(script);
    if (!Compile(cx, 1, v7::platform::Utf8ToUtf16(source), compiled.script) ||
        !Compile(cx, LineAfter(source), v7::platform::Utf8ToUtf16(kCall), compiled.call)) {
        return nullptr;
    }
    compiled.text = script;
    kept.push_front(std::move(compiled));
    if (kept.size() > kPacCompiledScripts) kept.pop_back();
    return &kept.front();
}

bool RunStencil(JSContext* cx, JS::Stencil* stencil, JS::MutableHandleValue value) {
    JS::CompileOptions options(cx);
    JS::InstantiateOptions instantiate(options);
    JS::RootedScript script(cx, JS::InstantiateGlobalStencil(cx, instantiate, stencil));
    return script && JS_ExecuteScript(cx, script, value);
}

// Runs the script on a global object of its own (in the thread's one zone), then calls its
// FindProxyForURL. The script is compiled once per thread while it is among the last few used.
bool RunScript(JSContext* cx, PacThreadEngine& engine, Evaluation& evaluation,
               const std::string& url, const std::string& host, const std::string& script,
               std::string& result, std::string& error) {
    JS::RealmOptions options;
    options.creationOptions().setNewCompartmentInExistingZone(*engine.zoneAnchor);
    JS::RootedObject global(
        cx, JS_NewGlobalObject(cx, &kPacGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) return false;
    JSAutoRealm realm(cx, global);
    // The global's class installs each standard class and each PAC function when
    // a script first names it (and lists them all when it lists the global's
    // properties): the same global as installing them all at once, without
    // building the ones a script never touches.

    const auto fail = [&] {
        PacErrorReporter(cx, evaluation);
        error = kEvaluateError;
        return false;
    };

    if (script.size() > kPacMaxScriptBytes) {
        PrintJsError(("script refused: it is longer than the " +
                      std::to_string(kPacMaxScriptBytes >> 20) + " MiB a proxy script may be")
                         .c_str(),
                     kScriptName, 0);
        error = kEvaluateError;
        return false;
    }
    const PacCompiledScript* compiled = CompiledScript(cx, engine, script);
    if (compiled == nullptr) return fail();
    JS::RootedValue ignored(cx);
    if (!RunStencil(cx, compiled->script, &ignored)) return fail();
    JS::RootedValue callee(cx);
    if (!RunStencil(cx, compiled->call, &callee)) return fail();

    JS::RootedValueArray<2> args(cx);
    JSString* urlText = NewText(cx, url);
    if (!urlText) return fail();
    args[0].setString(urlText);
    JSString* hostText = NewText(cx, host);
    if (!hostText) return fail();
    args[1].setString(hostText);

    JS::RootedValue answer(cx);
    if (!JS::Call(cx, JS::UndefinedHandleValue, callee, JS::HandleValueArray(args), &answer))
        return fail();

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

    const PacEngineUse use;
    if (!use.Admitted()) {
        error = "JS Runtime create failed";
        return false;
    }
    PacThreadEngine* engine = PacEngineForThisThread(&OnInterrupt, error);
    if (engine == nullptr) return false;
    JSContext* cx = engine->cx;

    const std::size_t memoryLimit = PacMemoryLimit();
    if (engine->heapLimit != memoryLimit) {
        JS_SetGCParameter(cx, JSGC_MAX_BYTES, PacHeapParameter(memoryLimit));
        engine->heapLimit = memoryLimit;
    }
    PacMemoryBudget& budget = engine->budget;
    budget.limit = memoryLimit;
    budget.used = 0;
    budget.exceeded = false;
    budget.collecting = 0;
    budget.onExceeded = &AskToStopSoon;
    budget.data = cx;

    Evaluation evaluation;
    evaluation.limit = PacTimeLimit();
    const PacClock::time_point deadline = PacClock::now() + evaluation.limit;
    bool ok = false;
    {
        const PacWatchedRun watch(deadline, &AskToStop, cx);
        if (!watch.Watched()) {
            error = kEvaluateError;  // without a watchdog the script would be unbounded
            return false;
        }
        evaluation.watch = &watch;
        evaluation.budget = &budget;
        JS_SetContextPrivate(cx, &evaluation);
        ResetPacLookupTimedOut();
        {
            const PacBudgetScope counting(budget);
            const PacLookupDeadline lookups(deadline);
            ok = RunScript(cx, *engine, evaluation, url, host, script, result, error);
        }
        JS_SetContextPrivate(cx, nullptr);
    }

    // A script that was ended part-way may have left the context in any state
    // (and a heap full of its garbage): the next evaluation starts on a new one.
    if (evaluation.uncatchable || budget.exceeded) {
        DropPacEngineForThisThread();
        return ok;
    }
    // The garbage of a script that took much memory goes at once; the rest waits
    // for the engine's own schedule.
    if (budget.used > static_cast<std::int64_t>(memoryLimit / 4)) {
        JS_GC(cx);
    } else {
        JS_MaybeGC(cx);
    }
    return ok;
}

}  // namespace

void SetPacTimeLimit(std::chrono::milliseconds limit) {
    g_timeLimitMs = limit.count() > 0 ? limit.count() : kPacDefaultTimeLimit.count();
}

std::chrono::milliseconds PacTimeLimit() { return std::chrono::milliseconds(g_timeLimitMs.load()); }

void SetPacMemoryLimit(std::size_t bytes) {
    g_memoryLimit = bytes == 0 ? kPacDefaultMemoryLimit : std::max(bytes, kPacMinimumMemoryLimit);
}

std::size_t PacMemoryLimit() { return g_memoryLimit.load(); }

bool EvaluatePacScript(std::string url, std::string script, std::string& result,
                       std::string& error) {
    if (url.empty() || script.empty()) return false;
    try {
        return Evaluate(std::move(url), script, result, error);
    } catch (const std::exception&) {
        error = kEvaluateError;  // out of memory outside the engine
        return false;
    }
}

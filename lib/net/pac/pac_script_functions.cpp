#include "net/pac/pac_script_functions.h"

#include "net/pac/script_engine_headers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "net/pac/pac_functions.h"
#include "net/pac/pac_host_lookup.h"
#include "net/pac/pac_time.h"

namespace {

// Texts longer than this reach the functions as "not a text": no host name, URL
// or pattern comes near it, and copying one costs memory outside the engine's limit.
constexpr std::size_t kMaxTextArgument = std::size_t{1} << 20;

// Converts one engine value; false only when the engine cannot give the text (out
// of memory), which stops the script.
bool ToPacValue(JSContext* cx, JS::HandleValue value, PacValue& out) {
    if (value.isString()) {
        JS::RootedString text(cx, value.toString());
        if (JS_GetStringLength(text) > kMaxTextArgument) {
            out = PacValue::Other();
            return true;
        }
        JS::UniqueChars bytes = JS_EncodeStringToUTF8(cx, text);
        if (!bytes) return false;
        out = PacValue::Text(bytes.get());
        return true;
    }
    if (value.isInt32()) {
        out = PacValue::Number(value.toInt32());
        return true;
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number)) {
            out = PacValue::Other();
            return true;
        }
        // Fractions are cut toward zero; values beyond 64 bits keep their sign.
        constexpr double kLimit = 9.0e18;
        out = PacValue::Number(
            static_cast<std::int64_t>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, number)))));
        return true;
    }
    out = PacValue::Other();
    return true;
}

bool ToPacArgs(JSContext* cx, const JS::CallArgs& args, PacArgs& out) {
    out.resize(args.length());
    for (unsigned i = 0; i < args.length(); ++i) {
        if (!ToPacValue(cx, args[i], out[i])) return false;
    }
    return true;
}

bool SetText(JSContext* cx, const JS::CallArgs& args, const std::optional<std::string>& text) {
    if (!text) {
        args.rval().setNull();
        return true;
    }
    JSString* str = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text->data(), text->size()));
    if (!str) return false;
    args.rval().setString(str);
    return true;
}

thread_local bool t_lookupTimedOut = false;

// Runs one function body; running out of memory on our side stops the script as
// the engine's own out-of-memory does, and so does a look-up that is still
// running when the evaluation's time is up. No exception reaches the engine.
template <typename Body>
bool Guarded(JSContext* cx, unsigned argc, JS::Value* vp, Body body) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    try {
        PacArgs values;
        if (!ToPacArgs(cx, args, values)) return false;
        return body(args, values);
    } catch (const std::bad_alloc&) {
        JS_ReportOutOfMemory(cx);
        return false;
    } catch (const PacLookupTimeout&) {
        t_lookupTimedOut = true;
        return false;  // no pending exception: the script cannot catch it
    }
}

template <bool (*Rule)(const PacArgs&)>
bool BooleanNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    return Guarded(cx, argc, vp, [](const JS::CallArgs& args, const PacArgs& values) {
        args.rval().setBoolean(Rule(values));
        return true;
    });
}

bool DnsDomainLevels(JSContext* cx, unsigned argc, JS::Value* vp) {
    return Guarded(cx, argc, vp, [](const JS::CallArgs& args, const PacArgs& values) {
        args.rval().setInt32(PacDnsDomainLevels(values));
        return true;
    });
}

bool DnsResolve(JSContext* cx, unsigned argc, JS::Value* vp) {
    return Guarded(cx, argc, vp, [cx](const JS::CallArgs& args, const PacArgs& values) {
        return SetText(cx, args, PacDnsResolve(values));
    });
}

bool MyIpAddress(JSContext* cx, unsigned argc, JS::Value* vp) {
    return Guarded(cx, argc, vp, [cx](const JS::CallArgs& args, const PacArgs&) {
        return SetText(cx, args, PacMyIpAddress());
    });
}

// Declared argument counts are what scripts see as each function's length.
struct PacNative {
    const char* name;
    JSNative call;
    unsigned nargs;
};

const PacNative kPacFunctions[] = {
    {"weekdayRange", BooleanNative<PacWeekdayRange>, 3},
    {"dateRange", BooleanNative<PacDateRange>, 7},
    {"timeRange", BooleanNative<PacTimeRange>, 7},
    {"isPlainHostName", BooleanNative<PacIsPlainHostName>, 1},
    {"dnsDomainLevels", DnsDomainLevels, 1},
    {"dnsDomainIs", BooleanNative<PacDnsDomainIs>, 2},
    {"localHostOrDomainIs", BooleanNative<PacLocalHostOrDomainIs>, 2},
    {"isResolvable", BooleanNative<PacIsResolvable>, 1},
    {"dnsResolve", DnsResolve, 1},
    {"isInNet", BooleanNative<PacIsInNet>, 3},
    {"myIpAddress", MyIpAddress, 0},
    {"regExpMatch", BooleanNative<PacShExpMatch>, 2},
    {"shExpMatch", BooleanNative<PacShExpMatch>, 2},
};
constexpr std::size_t kPacFunctionCount = sizeof kPacFunctions / sizeof kPacFunctions[0];

// The global's slot (one of those its class keeps for the embedding) that holds
// one bit per function above once the global has defined it: a function is
// defined at most once, so one the script deleted stays deleted.
constexpr std::uint32_t kDefinedSlot = 0;

std::uint32_t DefinedFunctions(JSObject* global) {
    const JS::Value bits = JS::GetReservedSlot(global, kDefinedSlot);
    return bits.isInt32() ? static_cast<std::uint32_t>(bits.toInt32()) : 0;
}

}  // namespace

bool ResolvePacFunction(JSContext* cx, JS::HandleObject global, JS::HandleId id, bool* resolved) {
    *resolved = false;
    if (!id.isAtom()) return true;
    JSLinearString* name = id.toLinearString();
    for (std::size_t i = 0; i < kPacFunctionCount; ++i) {
        if (!JS_LinearStringEqualsAscii(name, kPacFunctions[i].name)) continue;
        const std::uint32_t defined = DefinedFunctions(global);
        const std::uint32_t bit = std::uint32_t{1} << i;
        if ((defined & bit) != 0) return true;
        JS_SetReservedSlot(global, kDefinedSlot,
                           JS::Int32Value(static_cast<std::int32_t>(defined | bit)));
        const PacNative& native = kPacFunctions[i];
        if (JS_DefineFunction(cx, global, native.name, native.call, native.nargs, 0) == nullptr)
            return false;
        *resolved = true;
        return true;
    }
    return true;
}

bool ListPacFunctions(JSContext* cx, JS::HandleObject global,
                      JS::MutableHandleIdVector properties) {
    const std::uint32_t defined = DefinedFunctions(global);
    for (std::size_t i = 0; i < kPacFunctionCount; ++i) {
        if ((defined & (std::uint32_t{1} << i)) != 0) continue;
        JS::RootedString name(cx, JS_AtomizeString(cx, kPacFunctions[i].name));
        JS::RootedId id(cx);
        if (!name || !JS_StringToId(cx, name, &id) || !properties.append(id)) return false;
    }
    return true;
}

bool PacLookupTimedOut() { return t_lookupTimedOut; }

void ResetPacLookupTimedOut() { t_lookupTimedOut = false; }

#include "net/pac/pac_memory_budget.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

thread_local PacMemoryBudget* t_budget = nullptr;

// The allocator as the rest of the process sees it (a sanitizer's, where one is
// loaded), looked up once before any slot is rewritten.
struct Allocator {
    void* (*malloc)(std::size_t) = nullptr;
    void* (*calloc)(std::size_t, std::size_t) = nullptr;
    void* (*realloc)(void*, std::size_t) = nullptr;
    void (*free)(void*) = nullptr;
    int (*posixMemalign)(void**, std::size_t, std::size_t) = nullptr;
    void* (*memalign)(std::size_t, std::size_t) = nullptr;
    void* (*alignedAlloc)(std::size_t, std::size_t) = nullptr;
};
Allocator g_next;

std::int64_t Usable(void* p) { return p ? static_cast<std::int64_t>(malloc_usable_size(p)) : 0; }

void MarkExceeded(PacMemoryBudget& budget) {
    if (budget.exceeded) return;
    budget.exceeded = true;
    if (budget.onExceeded != nullptr) budget.onExceeded(budget.data);
}

// Whether a new request of `bytes` may go ahead.
bool Admit(PacMemoryBudget& budget, std::size_t bytes, std::int64_t givenBack = 0) {
    const std::int64_t after = budget.used - givenBack + static_cast<std::int64_t>(bytes);
    if (after <= static_cast<std::int64_t>(budget.limit)) return true;
    if (bytes < kPacLargeAllocation || budget.collecting > 0) return true;
    MarkExceeded(budget);
    return false;
}

void Count(PacMemoryBudget& budget, std::int64_t delta) {
    budget.used += delta;
    if (budget.used > static_cast<std::int64_t>(budget.limit)) MarkExceeded(budget);
}

void* HookMalloc(std::size_t bytes) {
    PacMemoryBudget* budget = t_budget;
    if (budget == nullptr) return g_next.malloc(bytes);
    if (!Admit(*budget, bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = g_next.malloc(bytes);
    Count(*budget, Usable(p));
    return p;
}

void* HookCalloc(std::size_t count, std::size_t size) {
    PacMemoryBudget* budget = t_budget;
    if (budget == nullptr) return g_next.calloc(count, size);
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes) || !Admit(*budget, bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = g_next.calloc(count, size);
    Count(*budget, Usable(p));
    return p;
}

void* HookRealloc(void* old, std::size_t bytes) {
    PacMemoryBudget* budget = t_budget;
    if (budget == nullptr) return g_next.realloc(old, bytes);
    const std::int64_t before = Usable(old);
    if (!Admit(*budget, bytes, before)) {
        errno = ENOMEM;
        return nullptr;  // the old block stays as it was
    }
    void* p = g_next.realloc(old, bytes);
    if (p != nullptr || bytes == 0) Count(*budget, Usable(p) - before);
    return p;
}

void HookFree(void* p) {
    PacMemoryBudget* budget = t_budget;
    if (budget != nullptr && p != nullptr) budget->used -= Usable(p);
    g_next.free(p);
}

int HookPosixMemalign(void** out, std::size_t alignment, std::size_t bytes) {
    PacMemoryBudget* budget = t_budget;
    if (budget == nullptr) return g_next.posixMemalign(out, alignment, bytes);
    if (!Admit(*budget, bytes)) return ENOMEM;
    const int result = g_next.posixMemalign(out, alignment, bytes);
    if (result == 0) Count(*budget, Usable(*out));
    return result;
}

void* HookMemalign(std::size_t alignment, std::size_t bytes) {
    PacMemoryBudget* budget = t_budget;
    if (budget == nullptr) return g_next.memalign(alignment, bytes);
    if (!Admit(*budget, bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = g_next.memalign(alignment, bytes);
    Count(*budget, Usable(p));
    return p;
}

void* HookAlignedAlloc(std::size_t alignment, std::size_t bytes) {
    PacMemoryBudget* budget = t_budget;
    if (budget == nullptr) return g_next.alignedAlloc(alignment, bytes);
    if (!Admit(*budget, bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = g_next.alignedAlloc(alignment, bytes);
    Count(*budget, Usable(p));
    return p;
}

struct Hook {
    const char* name;
    void* wrapper;
};

const Hook kHooks[] = {
    {"malloc", reinterpret_cast<void*>(&HookMalloc)},
    {"calloc", reinterpret_cast<void*>(&HookCalloc)},
    {"realloc", reinterpret_cast<void*>(&HookRealloc)},
    {"free", reinterpret_cast<void*>(&HookFree)},
    {"posix_memalign", reinterpret_cast<void*>(&HookPosixMemalign)},
    {"memalign", reinterpret_cast<void*>(&HookMemalign)},
    {"aligned_alloc", reinterpret_cast<void*>(&HookAlignedAlloc)},
};

template <typename Fn>
bool Lookup(Fn& out, const char* name) {
    out = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
    return out != nullptr;
}

bool LoadNext() {
    return Lookup(g_next.malloc, "malloc") && Lookup(g_next.calloc, "calloc") &&
           Lookup(g_next.realloc, "realloc") && Lookup(g_next.free, "free") &&
           Lookup(g_next.posixMemalign, "posix_memalign") && Lookup(g_next.memalign, "memalign") &&
           Lookup(g_next.alignedAlloc, "aligned_alloc");
}

#if defined(__x86_64__)
constexpr unsigned kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr unsigned kGlobalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr unsigned kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr unsigned kGlobalData = R_AARCH64_GLOB_DAT;
#endif

#if defined(__x86_64__) || defined(__aarch64__)

struct Search {
    const char* namePart;
    int rewritten = 0;
    bool found = false;
};

// The loader keeps some dynamic entries as offsets and turns others into addresses.
ElfW(Addr) Absolute(ElfW(Addr) base, ElfW(Addr) value) {
    return value < base ? base + value : value;
}

// Writes one import slot; slots in the read-only-after-start range are opened
// for the write and closed again.
bool WriteSlot(void** slot, void* value, ElfW(Addr) relroStart, ElfW(Addr) relroEnd) {
    const auto address = reinterpret_cast<ElfW(Addr)>(slot);
    const bool readOnly = address >= relroStart && address < relroEnd;
    const auto page = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
    void* pageStart = reinterpret_cast<void*>(address & ~(page - 1));
    if (readOnly && mprotect(pageStart, page, PROT_READ | PROT_WRITE) != 0) return false;
    __atomic_store_n(slot, value, __ATOMIC_RELEASE);
    if (readOnly) mprotect(pageStart, page, PROT_READ);
    return true;
}

void RewriteRelocations(const ElfW(Rela) * rela, std::size_t bytes, ElfW(Addr) base,
                        const ElfW(Sym) * symbols, const char* names, ElfW(Addr) relroStart,
                        ElfW(Addr) relroEnd, Search& search) {
    if (rela == nullptr) return;
    for (std::size_t i = 0; i < bytes / sizeof(ElfW(Rela)); ++i) {
        const unsigned type = ELF64_R_TYPE(rela[i].r_info);
        if (type != kJumpSlot && type != kGlobalData) continue;
        const char* name = names + symbols[ELF64_R_SYM(rela[i].r_info)].st_name;
        for (const Hook& hook : kHooks) {
            if (std::strcmp(name, hook.name) != 0) continue;
            auto** slot = reinterpret_cast<void**>(base + rela[i].r_offset);
            if (WriteSlot(slot, hook.wrapper, relroStart, relroEnd)) ++search.rewritten;
        }
    }
}

int RewriteLibrary(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, search.namePart) == nullptr)
        return 0;
    search.found = true;
    const ElfW(Addr) base = info->dlpi_addr;
    const ElfW(Dyn)* dynamic = nullptr;
    ElfW(Addr) relroStart = 0;
    ElfW(Addr) relroEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(base + header.p_vaddr);
        if (header.p_type == PT_GNU_RELRO) {
            relroStart = base + header.p_vaddr;
            relroEnd = relroStart + header.p_memsz;
        }
    }
    if (dynamic == nullptr) return 1;
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* plt = nullptr;
    std::size_t pltBytes = 0;
    const ElfW(Rela)* rela = nullptr;
    std::size_t relaBytes = 0;
    bool pltIsRela = true;
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
            case DT_SYMTAB:
                symbols = reinterpret_cast<const ElfW(Sym)*>(Absolute(base, d->d_un.d_ptr));
                break;
            case DT_STRTAB:
                names = reinterpret_cast<const char*>(Absolute(base, d->d_un.d_ptr));
                break;
            case DT_JMPREL:
                plt = reinterpret_cast<const ElfW(Rela)*>(Absolute(base, d->d_un.d_ptr));
                break;
            case DT_PLTRELSZ:
                pltBytes = d->d_un.d_val;
                break;
            case DT_PLTREL:
                pltIsRela = d->d_un.d_val == DT_RELA;
                break;
            case DT_RELA:
                rela = reinterpret_cast<const ElfW(Rela)*>(Absolute(base, d->d_un.d_ptr));
                break;
            case DT_RELASZ:
                relaBytes = d->d_un.d_val;
                break;
            default:
                break;
        }
    }
    if (symbols == nullptr || names == nullptr || !pltIsRela) return 1;
    RewriteRelocations(plt, pltBytes, base, symbols, names, relroStart, relroEnd, search);
    RewriteRelocations(rela, relaBytes, base, symbols, names, relroStart, relroEnd, search);
    return 1;
}

#endif

}  // namespace

bool StartPacAllocationCounting(const char* libraryNamePart) {
#if defined(__x86_64__) || defined(__aarch64__)
    if (libraryNamePart == nullptr || !LoadNext()) return false;
    Search search{libraryNamePart};
    dl_iterate_phdr(&RewriteLibrary, &search);
    return search.found && search.rewritten > 0;
#else
    (void)libraryNamePart;
    return false;
#endif
}

void PacMarkCollecting(bool starting) {
    PacMemoryBudget* budget = t_budget;
    if (budget != nullptr) budget->collecting += starting ? 1 : (budget->collecting > 0 ? -1 : 0);
}

PacBudgetScope::PacBudgetScope(PacMemoryBudget& budget) : m_pPrevious(t_budget) {
    t_budget = &budget;
}

PacBudgetScope::~PacBudgetScope() { t_budget = m_pPrevious; }

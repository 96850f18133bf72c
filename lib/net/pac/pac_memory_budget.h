#pragma once
// Counts what the script engine's library allocates with the C allocator on the
// thread of an evaluation, and refuses its large requests past the evaluation's
// bound. The engine limits its heap of script objects itself, but the texts,
// array elements and tables of a script live outside that heap; without this a
// script that doubles a string reaches any size before its time is up.
//
// The engine library's calls of malloc, calloc, realloc, free and the aligned
// forms are routed through counting wrappers once per process by rewriting that
// library's own import slots; other code of the process is not touched. Where
// that cannot be done (another platform, a statically linked engine) the count
// stays zero and only the engine's heap limit applies.
//
// Requests of at least kPacLargeAllocation bytes that would take the count past
// the limit fail, as when memory runs out, which the engine reports as a script
// error. Smaller ones are never refused (the engine does not expect every small
// request to fail); past the limit they mark the budget as exceeded and call its
// `onExceeded` once, on the evaluating thread inside the allocation, which asks
// the engine to stop the script at its next check.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kPacLargeAllocation = std::size_t{64} << 10;

struct PacMemoryBudget {
    std::size_t limit = 0;
    // Bytes taken minus bytes given back on this thread while the budget was active.
    std::int64_t used = 0;
    // Set (never cleared by the wrappers) once the count has gone past the limit
    // or a request was refused.
    bool exceeded = false;
    // Called when `exceeded` becomes true; it must not allocate nor take locks.
    void (*onExceeded)(void* data) = nullptr;
    void* data = nullptr;
    // While the engine collects garbage (a count, as a full collection starts
    // with a nursery one) nothing is refused: it cannot always recover from a
    // failed request there.
    int collecting = 0;
};

// Routes the engine library's allocations through the counters; whether that
// worked. Call once before the engine allocates, from one thread.
bool StartPacAllocationCounting(const char* libraryNamePart);

// Marks the start (true) and end (false) of a garbage collection for the budget
// active on this thread, if any.
void PacMarkCollecting(bool starting);

// Makes `budget` the one that counts on this thread for the scope's life.
class PacBudgetScope {
public:
    explicit PacBudgetScope(PacMemoryBudget& budget);
    ~PacBudgetScope();
    PacBudgetScope(const PacBudgetScope&) = delete;
    PacBudgetScope& operator=(const PacBudgetScope&) = delete;

private:
    PacMemoryBudget* m_pPrevious;
};

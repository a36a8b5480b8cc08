// Creation when memory runs out: null, and everything obtained is given back.
#include "engine_internal.h"

#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace
{
// Counts blocks outstanding in the whole program, since the operators below replace the global
// ones, so the tests compare it with a snapshot and not with zero.
long live_allocations = 0;
// A positive value counts down once per request. At 0 each further request fails until a test sets
// it back.
long allocations_left = -1; // -1: no limit

void* counted_allocate (std::size_t size)
{
    if (allocations_left == 0)
        return nullptr;
    if (allocations_left > 0)
        --allocations_left;
    // A request for zero bytes must still give a non-null pointer, and malloc (0) may return null.
    void* p = std::malloc (size == 0 ? 1 : size);
    if (p != nullptr)
        ++live_allocations;
    return p;
}

void counted_free (void* p)
{
    // Deleting null is legal and must not lower the count.
    if (p == nullptr)
        return;
    --live_allocations;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size)
{
    if (void* p = counted_allocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return counted_allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return counted_allocate (size); }
void operator delete (void* p) noexcept { counted_free (p); }
void operator delete[] (void* p) noexcept { counted_free (p); }
void operator delete (void* p, std::size_t) noexcept { counted_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { counted_free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { counted_free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { counted_free (p); }

TEST (EngineAllocation, FailureAtAnyPointReturnsNullAndReleasesEverything)
{
    // the record plus the 28 delay buffers
    const long before = live_allocations;
    ReverbEngine* e = reverb_engine_create (48000.0);
    ASSERT_NE (e, nullptr);
    // One record plus 2 pre-delay, 2 early, 8 diffuser and 16 network buffers make 29.
    const long needed = live_allocations - before;
    EXPECT_EQ (needed, 29);
    reverb_engine_free (e);
    EXPECT_EQ (live_allocations, before);

    // Each pass fails at a different allocation: with allowed = 5 the sixth request gets null and
    // the five blocks already held must come back.
    for (long allowed = 0; allowed < needed; ++allowed)
    {
        allocations_left = allowed;
        ReverbEngine* failed = reverb_engine_create (48000.0);
        // The limit is lifted before the checks because a failing expectation allocates its
        // message.
        allocations_left = -1;
        EXPECT_EQ (failed, nullptr) << allowed;
        EXPECT_EQ (live_allocations, before) << allowed;
    }

    // a refused rate obtains nothing
    reverb_engine_create (1000.0);
    EXPECT_EQ (live_allocations, before);
}

TEST (EngineAllocation, ProcessingObtainsNothing)
{
    ReverbEngine* e = reverb_engine_create (48000.0);
    ASSERT_NE (e, nullptr);
    static float buffer[4096];
    for (int i = 0; i < 4096; ++i)
        buffer[i] = (i % 97) * 0.01f - 0.5f;

    allocations_left = 0; // any allocation now fails and would be noticed
    const long before = live_allocations;
    ReverbParams p = vesperin_engine::DEFAULT_PARAMS;
    for (int block = 0; block < 40; ++block)
    {
        // Cycling the modes keeps the coefficients changing, and from block 30 on decay_s is above
        // its 30 s limit.
        p.mode = static_cast<float> (block % 6);
        p.decay_s = 0.5f + block;
        reverb_engine_process (e, buffer, nullptr, buffer, nullptr, 4096, &p);
        float analysis[386];
        reverb_engine_copy_analysis (e, analysis);
        if (block == 20)
            reverb_engine_reset (e);
    }
    EXPECT_EQ (live_allocations, before);
    allocations_left = -1;
    reverb_engine_free (e);
}

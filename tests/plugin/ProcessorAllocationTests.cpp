// The audio callback must not touch the heap: every global allocation function
// is replaced here and counts while the counter is armed.
#include "VesperinProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Atomic because operator new runs on whatever thread allocates; a heap request from another
// thread while the flag is set is counted too.
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };

void* allocate (std::size_t size)
{
    if (counting.load())
        allocations.fetch_add (1);
    // malloc may answer a request for zero bytes with null, which would look like a failure here,
    // while operator new has to return a non-null pointer. So one byte is requested instead.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting.load())
        allocations.fetch_add (1);
    const auto a = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128.
    if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// Failure must come back as null here; an exception leaving this noexcept function would end the
// program.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// Both helpers take memory from the C allocator, so free suits each form of delete and needs
// neither size nor alignment.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
// Arms the counter for one scope. The count survives the end of the scope, so a test can read it
// once counting is off.
struct ScopedCount
{
    ScopedCount()
    {
        allocations = 0;
        counting = true;
    }
    ~ScopedCount() { counting = false; }
};

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
}
} // namespace

TEST (ProcessorAllocation, AudioCallbackAllocatesNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VesperinProcessor processor;
    processor.prepareToPlay (48000.0, 4096);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::AudioBuffer<float> wide (4, 512);
    juce::MidiBuffer midi;
    juce::Random random (7);
    auto* bypass = processor.parameters.getParameter ("bypass");
    auto* decay = processor.parameters.getParameter ("decay");

    int counted = 0;
    for (int round = 0; round < 40; ++round)
    {
        // The lengths scatter over 1 to 4096 and so stay within the prepared size: round 0 gives
        // 1, round 1 gives 998, round 5 gives 1 + 4985 % 4096 = 890.
        const int numSamples = 1 + (round * 997) % 4096;
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
        fillNoise (block, random);
        fillNoise (wide, random);
        // Parameter changes from the host arrive between blocks.
        decay->setValueNotifyingHost (random.nextFloat());
        bypass->setValueNotifyingHost (round % 5 == 0 ? 1.0f : 0.0f);

        {
            const ScopedCount scope;
            // The VST3 wrapper asks for the bypass parameter before every block.
            EXPECT_NE (processor.getBypassParameter(), nullptr);
            processor.processBlock (block, midi);
            processor.processBlockBypassed (block, midi);
            processor.processBlock (wide, midi);
        }
        // Each new scope sets the counter back to zero, so the rounds have to be added up here.
        counted += allocations.load();
    }
    EXPECT_EQ (counted, 0);

    // Also without an engine (a refused rate): the block is only cleared.
    processor.prepareToPlay (1000.0, 512);
    {
        const ScopedCount scope;
        processor.processBlock (wide, midi);
    }
    EXPECT_EQ (allocations.load(), 0);
}

// Proves that the replaced operators are in use; without that, a count of zero in the test above
// would mean nothing.
TEST (ProcessorAllocation, CounterSeesAllocations)
{
    const ScopedCount scope;
    auto* p = new int (3);
    delete p;
    EXPECT_GT (allocations.load(), 0);
}

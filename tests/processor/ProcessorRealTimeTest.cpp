/*
 * Replaces the global operator new and delete for the whole test program so that heap use inside
 * the processing calls can be counted. The replaced forms of new end in allocate or
 * allocateAligned, which raise one shared counter while the calling thread's flag is up.
 * CountedRig::run raises that flag around a single processing call at a time and adds the
 * counter's growth to its own total. That total is never reset, so an allocation in an early phase
 * also fails the later checks of the same test.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Heap allocations are counted while the calling thread's flag is set, so that only what the audio
// thread does inside processBlock is seen; every other thread and every other test allocates as usual.
namespace
{
thread_local bool countingAllocations = false;
std::atomic<long> allocationCount{0};

void* allocate (std::size_t size)
{
    if (countingAllocations)
        allocationCount.fetch_add (1, std::memory_order_relaxed);

    // malloc may answer a zero-size request with null, which would look like exhausted memory
    // here; asking for one byte keeps the non-null result operator new must give.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    // Running out of memory ends the program instead of throwing, so the noexcept nothrow forms
    // can share this function.
    std::abort();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingAllocations)
        allocationCount.fetch_add (1, std::memory_order_relaxed);

    void* p = nullptr;
    // posix_memalign accepts only powers of two that are multiples of the pointer size, so with
    // 8-byte pointers a request for 4 is raised to 8.
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));

    if (posix_memalign (&p, align, size == 0 ? 1 : size) == 0)
        return p;

    std::abort();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
// Memory from malloc and from posix_memalign may both go back through free, which lets the sized
// and aligned forms of delete share one body.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

namespace
{
using namespace kolvaray::processortest;

struct CountedRig : ProcessorRig
{
    long counted = 0;
    juce::AudioBuffer<float> buffer = uniformNoiseBuffer (2, 4096, 0.3f, 21);

    void run (int samples, int hostBlock = 512, bool bypassed = false)
    {
        for (int done = 0; done < samples; done += hostBlock)
        {
            // The last block takes what is left: 48000 samples in blocks of 512 make 93 full
            // blocks and one of 384. The buffer's 4096 samples cap the length, so hostBlock must
            // not exceed that, or done would run ahead of what was processed.
            const int length = std::min ({hostBlock, samples - done, buffer.getNumSamples()});
            // Refers to the rig's own samples and is built before the flag goes up, so setting up
            // the block is not counted.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, length);

            const long before = allocationCount.load();
            countingAllocations = true;

            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            countingAllocations = false;
            counted += allocationCount.load() - before;

            // Keep feeding sound, not the processed output.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    block.setSample (c, i, 0.3f * (float) std::sin (0.031 * (done + i) + c));
        }
    }
};

// Guards the zero counts of the next test: were the replaced operators or the flag not working,
// this would read 0 instead of 1.
TEST (ProcessorRealTime, CountingSeesAnAllocation)
{
    const long before = allocationCount.load();
    countingAllocations = true;
    auto* p = new int (3);
    countingAllocations = false;
    delete p;
    EXPECT_EQ (allocationCount.load() - before, 1);
}

// Parameter moves, new configurations with and without a switch fade, oversampling and limiter-mode
// switches, bypass and odd host block sizes: processBlock never touches the heap.
TEST (ProcessorRealTime, ProcessBlockNeverAllocates)
{
    CountedRig rig;
    rig.coresOff();

    for (int scene = 0; scene < 2; ++scene)
    {
        rig.master (scene).setProperty ("order", "", nullptr);
        rig.addDistort (scene, 24.0f);
    }

    rig.setParameter ("reactor", -70.0f);
    rig.setParameter ("levelMatch", 1.0f);
    rig.prepare();
    rig.run (48000);
    EXPECT_EQ (rig.counted, 0) << "steady processing";

    const std::pair<const char*, float> moves[] = {
        {"reactor", 70.0f}, {"mix", 40.0f},    {"inGain", 6.0f},     {"outGain", -3.0f},  {"macro1", 0.8f},
        {"macro8", 0.3f},   {"reactor", 0.0f}, {"levelMatch", 0.0f}, {"reactor", -55.0f}, {"outCeiling", -2.0f},
    };

    for (const auto& [id, value] : moves)
    {
        rig.setParameter (id, value);
        rig.run (6000);
    }

    EXPECT_EQ (rig.counted, 0) << "parameter moves";

    // A new configuration, then one with the switch fade a preset load asks for.
    rig.addDistort (0, 12.0f, 30);
    rig.sync();
    rig.run (12000);
    // Set before the sync, since the next sync produces generation + 1; read afterwards, the same
    // expression would name a generation still to come.
    rig.processor.requestedSwitchGeneration.store (rig.processor.getGeneration() + 1);
    rig.master (0).setProperty ("gain", -3.0, nullptr);
    rig.sync();
    rig.run (24000, 256);
    EXPECT_EQ (rig.counted, 0) << "configuration switches";

    for (const int factor : {2, 3, 0, 1})
    {
        rig.setParameter ("oversample", (float) factor);
        // Runs with the flag down, so whatever the sync allocates stays out of the count. The
        // 24000 samples after it, half a second, let the fade end before the active index is
        // checked.
        rig.sync();
        rig.run (24000);
        EXPECT_EQ (rig.processor.activeOversamplingIndex.load(), factor);
    }

    EXPECT_EQ (rig.counted, 0) << "oversampling switches";

    rig.markState ("v13lim");
    rig.markState ("v144out");
    rig.sync();
    rig.run (24000);
    EXPECT_EQ (rig.latency() - rig.processor.getReportedLatency(), 0);
    rig.run (4800, 512, true);
    rig.run (4800, 17);
    // Blocks of 3000 samples exceed the prepared 512, while the run before used 17.
    rig.run (9000, 3000);
    EXPECT_EQ (rig.counted, 0) << "limiter mode, bypass and host blocks";
}
} // namespace

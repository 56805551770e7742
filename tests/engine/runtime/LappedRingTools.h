#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace laptest
{

// A capture ring with its writer, as the lapping run drives it.
struct LappedRing
{
    virtual ~LappedRing() = default;
    virtual int laneCount() const = 0;
    virtual std::uint32_t ringSize() const = 0;
    virtual std::uint32_t published() const = 0;
    // One block that completes frame `frame`, its signal a function of the frame's number.
    virtual void writeFrame (std::uint32_t frame) = 0;
    virtual bool readFrame (std::uint32_t frame, float* out) const = 0;
};

// readFrame of a tap with numLanes values a frame, into a plain array.
template <typename Tap> bool readInto (const Tap& tap, std::uint32_t frame, float* out)
{
    float values[Tap::numLanes];
    if (!tap.readFrame (frame, values))
        return false;
    std::copy (std::begin (values), std::end (values), out);
    return true;
}

// Level of frame f's signal: differs between frames a ring apart, so a frame mixed with its
// successor in the same place cannot pass for either.
inline float levelOf (std::uint32_t frame)
{
    return (float) (1 + frame % 1021) / 2048.0f;
}

// The writer runs `frames` frames on a thread of its own while this thread sweeps the whole ring again
// and again, from the frame being overwritten to one not yet published, and reads the oldest frame
// over and over, so the writer laps it all the time. Every frame the reader accepts must equal that
// frame as a writer running alone published it.
inline void expectWholeFramesWhileLapped (const std::function<std::unique_ptr<LappedRing>()>& make,
                                          std::uint32_t frames)
{
    const auto alone = make();
    const int lanes = alone->laneCount();
    std::vector<float> reference ((size_t) frames * (size_t) lanes);
    for (std::uint32_t f = 0; f < frames; ++f)
    {
        alone->writeFrame (f);
        ASSERT_EQ (alone->published(), f + 1);
        ASSERT_TRUE (alone->readFrame (f, &reference[(size_t) f * (size_t) lanes])) << f;
    }

    const auto ring = make();
    const std::uint32_t size = ring->ringSize();
    std::atomic<bool> done{false};
    std::thread writer (
        [&]
        {
            for (std::uint32_t f = 0; f < frames; ++f)
                ring->writeFrame (f);
            done.store (true, std::memory_order_release);
        });

    std::uint64_t accepted = 0, refused = 0, wrong = 0;
    std::uint32_t firstWrong = 0;
    std::vector<float> copy ((size_t) lanes);
    auto attempt = [&] (std::uint32_t f)
    {
        if (!ring->readFrame (f, copy.data()))
        {
            ++refused;
            return;
        }
        ++accepted;
        // Frames before the first, asked for early on, are the ring's initial silence.
        const bool beforeTheFirst = (std::int32_t) f < 0;
        bool same = beforeTheFirst || f < frames;
        for (int k = 0; same && k < lanes; ++k)
            same = copy[(size_t) k] == (beforeTheFirst ? 0.0f : reference[(size_t) f * (size_t) lanes + (size_t) k]);
        if (!same && wrong++ == 0)
            firstWrong = f;
    };

    bool last = false;
    while (!last)
    {
        last = done.load (std::memory_order_acquire);
        const std::uint32_t now = ring->published();
        for (std::uint32_t f = now - size; f != now + 1; ++f)
            attempt (f);
        // The oldest frame the ring holds is the next the writer rewrites.
        for (std::uint32_t k = 0; k < size; ++k)
            attempt (ring->published() - (size - 1));
    }
    writer.join();

    EXPECT_EQ (ring->published(), frames);
    EXPECT_EQ (wrong, 0u) << "first at frame " << firstWrong;
    EXPECT_GE (accepted, (std::uint64_t) size - 1) << "the last sweep alone finds all the ring holds";
    EXPECT_GT (refused, 0u);
}

} // namespace laptest

#pragma once

#include "dsp/base/AlignedFft.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolvaray
{

// Zero-latency non-uniformly partitioned convolver for the cabinets' long responses (rooms, springs), for
// one or two channels. The first 128 taps run directly; then come levels of partitions of 128, 1024, 8192
// and 65536 samples, each transformed at twice its size on FFTW (AlignedFft). A
// level of partition B starts 2B taps in (the 128 level at 128), so its transforms and products for one
// block are spread over the following block: the cost per audio block stays even.
//
// Engines (one response each) are built on the message thread and handed to the audio thread through
// three slots and one atomic state word, as in CabConvolver; every engine shares the one input history,
// so a new engine starts complete and cross-fades in over 50 ms. The first engine of a convolver that has
// none takes over at once, with no fade: the first blocks after a load never wait for anything.
class CabLongConvolver
{
public:
    static constexpr std::uint32_t none = 3;
    static constexpr int headSize = 128;
    static constexpr int maxLevels = 4;

    // One response prepared for this convolver.
    struct Engine
    {
        std::array<int, maxLevels> partitions{};
        float head[headSize]{}; // the first taps, reversed
        // Per level, partition after partition: 2B spectrum values, real and imaginary parts apart.
        std::array<std::vector<float>, maxLevels> re, im;
    };

    CabLongConvolver();
    ~CabLongConvolver();
    CabLongConvolver (const CabLongConvolver&) = delete;
    CabLongConvolver& operator= (const CabLongConvolver&) = delete;

    // Message thread: sets the fade time and the vector path, forgets the engines and, when the capacity
    // or the rate changed, the input history. Allocates nothing until the first engine is made.
    void prepare (double sampleRate, int capacityTaps, bool allowAvx = true);

    // Message thread: the response as an engine for this convolver (the taps beyond the capacity are
    // dropped). Sizes the input history on first use, so call it only while the audio thread is not
    // running this convolver or after an earlier engine has been made since prepare.
    std::unique_ptr<Engine> makeEngine (const float* taps, int length);

    // Message thread: installs an engine in a slot the audio thread is not using and marks it pending.
    void publish (std::unique_ptr<Engine> engine);

    // Audio thread (or the message thread while audio is stopped).
    void reset() noexcept;
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    bool isReady() const noexcept { return ready.load (std::memory_order_acquire); }
    bool hasEngine() const noexcept { return field (state.load (std::memory_order_acquire), 0) != none; }
    bool isFading() const noexcept { return field (state.load (std::memory_order_acquire), 2) != none; }
    int getCapacity() const noexcept { return capacity; }

private:
    struct Level
    {
        int block = 0;      // partition size B
        int offset = 0;     // first tap
        int partitions = 0; // at most, for the capacity
        int steps = 0;      // base blocks per level block
        int step = 0;       // base blocks of the running level block already done
        int newest = 0;     // history slot of the newest input spectrum
        int valid = 0;      // input spectra written since reset
        std::unique_ptr<AlignedFft> fft;
        AlignedFloats window; // 2B complex interleaved: channel 0 real, channel 1 imaginary
        std::vector<float> historyRe, historyIm;
    };

    // What one engine accumulates per level: the sum of products for the coming output block and the
    // output blocks of both channels.
    struct Lane
    {
        std::vector<float> accRe, accIm;
        std::vector<float> out, next; // 2 x B each
    };

    struct EngineLanes
    {
        std::array<Lane, maxLevels> lanes;
    };

    static std::uint32_t field (std::uint32_t s, int shift) noexcept { return (s >> shift) & 3u; }
    static std::uint32_t withField (std::uint32_t s, int shift, std::uint32_t v) noexcept
    {
        return (s & ~(3u << shift)) | (v << shift);
    }

    void buildLevels();
    void sizeLanes (EngineLanes& lanes) const;
    void takePending (bool allowWhileFading) noexcept;
    void endFade() noexcept;
    void baseBlockDone (const Engine* current, EngineLanes* currentLanes, const Engine* previous,
                        EngineLanes* previousLanes) noexcept;
    void runStep (Level& level, int index, const Engine& engine, Lane& lane) noexcept;
    void accumulate (const Level& level, int index, const Engine& engine, Lane& lane, int first, int last,
                     int age) noexcept;
    void finishLane (Level& level, Lane& lane) noexcept;
    void catchUp (const Engine& engine, EngineLanes& lanes) noexcept;
    void clearLanes (EngineLanes& lanes) noexcept;
    int firstPartitionOfStep (const Level& level, int step, int count) const noexcept;

    std::unique_ptr<Engine> engines[3];
    EngineLanes engineLanes[3];
    std::atomic<std::uint32_t> state{63};
    std::atomic<bool> ready{false};

    std::array<Level, maxLevels> levels;
    int levelCount = 0;
    int capacity = 0;
    double rate = 0.0;

    float fade = 1.0f;
    float fadeStep = 0.0002f;
    bool useAvx = false;

    float headRing[2][2 * headSize]{};
    int headPos = 0;
    int basePos = 0;
    AlignedFloats scratchA, scratchB; // 2B complex interleaved, the largest level's
};

} // namespace kolvaray

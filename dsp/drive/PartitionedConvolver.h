#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolvaray
{

// Sizes of the zero-latency convolver: a 128-tap direct head and 128-sample partitions
// transformed at 256 points.
constexpr int cabPartitionSize = 128;
constexpr int cabFftSize = 256;
constexpr int cabMaxPartitions = 127;
constexpr int cabMaxTaps = 16384;
constexpr int cabDelaySlots = 128;
constexpr int cabDelayLineSize = cabDelaySlots * cabFftSize + 4;

// True when the processor offers AVX and the operating system saves its registers
// (CPUID OSXSAVE and AVX, XCR0 bits 1 and 2). Read once; false off x86.
bool cabCpuHasAvx() noexcept;

// cos (-pi k / n) and sin (-pi k / n) for n = 1, 2, 4, ..., 128 and k < n, entry n - 1 + k.
// Built once on first use; call it from the message thread before audio runs.
struct CabTwiddles
{
    float re[cabFftSize - 1];
    float im[cabFftSize - 1];
};
const CabTwiddles& getCabTwiddles();

// 256-point complex transforms on separate real and imaginary arrays. The forward one leaves
// its output in bit-reversed order; the inverse one reads bit-reversed input and, called with
// the two arrays exchanged, is the unscaled inverse transform.
void cabFftForward (float* re, float* im) noexcept;
void cabFftInverse (float* re, float* im) noexcept;

// One impulse response prepared for the convolver: the first 128 taps reversed for the direct
// head, the rest as partition spectra with the inverse transform's 1/256 folded in.
struct CabEngine
{
    CabEngine (const float* taps, int length);

    std::int32_t partitions = 0;
    float head[cabPartitionSize]{};
    std::vector<float> spectraRe;
    std::vector<float> spectraIm;
};

// Zero-latency uniformly partitioned convolver for one or two channels. Engines are built and
// destroyed on the message thread and handed to the audio thread through three slots and one
// atomic state word; a new engine cross-fades in over 50 ms.
class CabConvolver
{
public:
    static constexpr std::uint32_t none = 3;

    CabConvolver() = default;
    CabConvolver (const CabConvolver&) = delete;
    CabConvolver& operator= (const CabConvolver&) = delete;

    // Message thread: sizes the delay lines, sets the fade time and the vector path, builds the
    // twiddles and resets. allowAvx false keeps the scalar path.
    void prepare (double sampleRate, bool allowAvx = true);

    void reset() noexcept;

    // Audio thread; in place. Does nothing until prepared.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Audio thread: makes the pending engine current, the current one fading out.
    void takePending (bool allowWhileFading) noexcept;

    // Message thread: installs an engine in a slot the audio thread is not using and marks it
    // pending, replacing any engine still pending. A null engine is ignored.
    void publish (std::unique_ptr<CabEngine> engine);

    void computeTail (const CabEngine& engine, float* out0, float* out1) noexcept;

    bool isPrepared() const noexcept { return !delayRe.empty(); }
    bool usesAvx() const noexcept { return useAvx != 0; }
    bool isFading() const noexcept { return field (state.load (std::memory_order_acquire), 2) != none; }
    bool hasPending() const noexcept { return field (state.load (std::memory_order_acquire), 4) != none; }
    bool hasEngine() const noexcept { return field (state.load (std::memory_order_acquire), 0) != none; }

private:
    static std::uint32_t field (std::uint32_t s, int shift) noexcept { return (s >> shift) & 3u; }
    static std::uint32_t withField (std::uint32_t s, int shift, std::uint32_t v) noexcept
    {
        return (s & ~(3u << shift)) | (v << shift);
    }

    void endFade() noexcept;
    void finishBlock (const CabEngine* current, const CabEngine* previous) noexcept;
    void processScalar (float* const* channels, int numChannels, int numSamples) noexcept;
    void processAvxStereo (float* const* channels, int numSamples) noexcept;

    std::unique_ptr<CabEngine> engines[3];
    std::atomic<std::uint32_t> state{63};

    float fade = 1.0f;
    float fadeStep = 0.0002f;
    std::uint8_t useAvx = 0;

    // Each channel's last 128 inputs stored twice in a row, so 128 consecutive taps are contiguous.
    float headRing[2][2 * cabPartitionSize]{};
    // The previous 128 input samples followed by the current block's.
    float window[2][cabFftSize]{};
    float accumulatorRe[cabFftSize]{};
    float accumulatorIm[cabFftSize]{};
    float tailCurrent[2][cabPartitionSize]{};
    float tailPrevious[2][cabPartitionSize]{};

    // Spectra of the last 128 input windows: channel 0 as the real part, channel 1 as the imaginary.
    std::vector<float> delayRe;
    std::vector<float> delayIm;

    std::int32_t blockPos = 0;
    std::int32_t spectrumIndex = 0;
    std::int32_t headPos = 0;
    std::int32_t spectraValid = 0;
};

} // namespace kolvaray

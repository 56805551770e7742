/*
 * Convolves one or two channels with a long impulse response without adding latency. The first
 * partition of taps runs directly on recent input, while later taps are applied as spectra at the
 * end of each block, in time for the next one. publish hands over a new CabEngine from another
 * thread through the atomic state word; process takes it at the start of a call and crossfades
 * from the old one. Input history is independent of the engine, so a new response can use what was
 * already played.
 */
#include "PartitionedConvolver.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KOLVARAY_CAB_X86 1
#include <immintrin.h>
#else
#define KOLVARAY_CAB_X86 0
#endif

namespace kolvaray
{
namespace
{
    // Wraps the ring position with a mask, which needs a partition size that is a power of two.
    constexpr int blockMask = cabPartitionSize - 1;

    // Four separate sums let the compiler use vector lanes without reordering float additions. The
    // partition size must be a multiple of four.
    float dot128 (const float* a, const float* b) noexcept
    {
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (int i = 0; i < cabPartitionSize; i += 4)
        {
            s0 += a[i] * b[i];
            s1 += a[i + 1] * b[i + 1];
            s2 += a[i + 2] * b[i + 2];
            s3 += a[i + 3] * b[i + 3];
        }
        return (s0 + s1) + (s2 + s3);
    }

    // Adds x * h to the accumulator bin by bin. Bin order does not matter as long as both spectra
    // use the same one.
    void complexMultiplyAdd (float* accRe, float* accIm, const float* xRe, const float* xIm, const float* hRe,
                             const float* hIm) noexcept
    {
        for (int i = 0; i < cabFftSize; ++i)
        {
            accRe[i] += xRe[i] * hRe[i] - xIm[i] * hIm[i];
            accIm[i] += xRe[i] * hIm[i] + xIm[i] * hRe[i];
        }
    }

#if KOLVARAY_CAB_X86
    // The target attribute permits AVX instructions in this function alone, so it may run only
    // after the CPU check behind useAvx. Folds eight lanes to four, then two, then one.
    __attribute__ ((target ("avx"))) float horizontalSum (__m256 v) noexcept
    {
        const __m128 low = _mm256_castps256_ps128 (v);
        const __m128 high = _mm256_extractf128_ps (v, 1);
        __m128 s = _mm_add_ps (low, high);
        s = _mm_add_ps (s, _mm_movehl_ps (s, s));
        s = _mm_add_ss (s, _mm_shuffle_ps (s, s, 1));
        return _mm_cvtss_f32 (s);
    }

    // The head taps against both channels' last 128 inputs at once.
    __attribute__ ((target ("avx"))) void dot128Stereo (const float* taps, const float* a, const float* b, float& outA,
                                                        float& outB) noexcept
    {
        __m256 sa0 = _mm256_setzero_ps(), sa1 = _mm256_setzero_ps();
        __m256 sb0 = _mm256_setzero_ps(), sb1 = _mm256_setzero_ps();
        // Two registers per channel take 16 taps a step. Unaligned loads are needed because the
        // history starts at a moving ring position. The additions run in another order than in
        // dot128, so the last bits can differ between the two.
        for (int i = 0; i < cabPartitionSize; i += 16)
        {
            const __m256 t0 = _mm256_loadu_ps (taps + i);
            const __m256 t1 = _mm256_loadu_ps (taps + i + 8);
            sa0 = _mm256_add_ps (sa0, _mm256_mul_ps (t0, _mm256_loadu_ps (a + i)));
            sa1 = _mm256_add_ps (sa1, _mm256_mul_ps (t1, _mm256_loadu_ps (a + i + 8)));
            sb0 = _mm256_add_ps (sb0, _mm256_mul_ps (t0, _mm256_loadu_ps (b + i)));
            sb1 = _mm256_add_ps (sb1, _mm256_mul_ps (t1, _mm256_loadu_ps (b + i + 8)));
        }
        outA = horizontalSum (_mm256_add_ps (sa0, sa1));
        outB = horizontalSum (_mm256_add_ps (sb0, sb1));
    }

    __attribute__ ((target ("avx"))) void complexMultiplyAddAvx (float* accRe, float* accIm, const float* xRe,
                                                                 const float* xIm, const float* hRe,
                                                                 const float* hIm) noexcept
    {
        for (int i = 0; i < cabFftSize; i += 8)
        {
            const __m256 xr = _mm256_loadu_ps (xRe + i);
            const __m256 xi = _mm256_loadu_ps (xIm + i);
            const __m256 hr = _mm256_loadu_ps (hRe + i);
            const __m256 hi = _mm256_loadu_ps (hIm + i);
            const __m256 re = _mm256_sub_ps (_mm256_mul_ps (xr, hr), _mm256_mul_ps (xi, hi));
            const __m256 im = _mm256_add_ps (_mm256_mul_ps (xr, hi), _mm256_mul_ps (xi, hr));
            _mm256_storeu_ps (accRe + i, _mm256_add_ps (_mm256_loadu_ps (accRe + i), re));
            _mm256_storeu_ps (accIm + i, _mm256_add_ps (_mm256_loadu_ps (accIm + i), im));
        }
    }
#endif
} // namespace

bool cabCpuHasAvx() noexcept
{
    return cpuHasAvx();
}

const CabTwiddles& getCabTwiddles()
{
    // Built once, on the first call; prepare makes that call so that the audio thread finds the
    // table ready.
    static const CabTwiddles table = []
    {
        CabTwiddles t{};
        for (int n = 1; n <= cabPartitionSize; n <<= 1)
            for (int k = 0; k < n; ++k)
            {
                // Tables for the sizes 1, 2, 4 and so on lie end to end, the one for n starting at
                // n - 1: size 4 takes entries 3 to 6 and size 8 starts at 7. Both transforms find
                // their stage by the same offset.
                t.re[n - 1 + k] = (float) std::cos (-pi * k / n);
                t.im[n - 1 + k] = (float) std::sin (-pi * k / n);
            }
        return t;
    }();
    return table;
}

// Runs from the widest butterflies to the narrowest, taking natural order and leaving the bins
// bit-reversed. They are not sorted, because cabFftInverse expects that order.
void cabFftForward (float* re, float* im) noexcept
{
    const auto& t = getCabTwiddles();
    for (int half = cabFftSize / 2; half >= 1; half >>= 1)
    {
        const float* wr = t.re + half - 1;
        const float* wi = t.im + half - 1;
        for (int start = 0; start < cabFftSize; start += 2 * half)
            for (int k = 0; k < half; ++k)
            {
                const int i = start + k;
                const int j = i + half;
                const float ar = re[i], ai = im[i], br = re[j], bi = im[j];
                re[i] = ar + br;
                im[i] = ai + bi;
                const float dr = ar - br, di = ai - bi;
                re[j] = dr * wr[k] - di * wi[k];
                im[j] = dr * wi[k] + di * wr[k];
            }
    }
}

// Takes bit-reversed bins back to natural order with the forward twiddles. On its own this is a
// forward transform; it becomes the inverse when the caller swaps the real and imaginary arrays,
// as computeTail does. It does not scale.
void cabFftInverse (float* re, float* im) noexcept
{
    const auto& t = getCabTwiddles();
    for (int half = 1; half <= cabFftSize / 2; half <<= 1)
    {
        const float* wr = t.re + half - 1;
        const float* wi = t.im + half - 1;
        for (int start = 0; start < cabFftSize; start += 2 * half)
            for (int k = 0; k < half; ++k)
            {
                const int i = start + k;
                const int j = i + half;
                const float tr = re[j] * wr[k] - im[j] * wi[k];
                const float ti = re[j] * wi[k] + im[j] * wr[k];
                re[j] = re[i] - tr;
                im[j] = im[i] - ti;
                re[i] += tr;
                im[i] += ti;
            }
    }
}

// Prepares a response of at most cabMaxTaps taps; a null pointer or a length below one gives an
// engine with no taps, whose output is silence.
CabEngine::CabEngine (const float* taps, int length)
{
    const int n = taps != nullptr ? std::clamp (length, 0, cabMaxTaps) : 0;
    const int headTaps = std::min (n, cabPartitionSize);
    // Stored backwards, so a plain dot product with history ordered oldest to newest is the
    // convolution: tap 0 meets the newest sample.
    for (int i = 0; i < headTaps; ++i)
        head[cabPartitionSize - 1 - i] = taps[i];

    // Counts the partitions after the head, rounding up: with 128 taps each, 128 taps give 0, 129
    // give 1, and 300 give 2, the last one partly filled.
    partitions = n > cabPartitionSize ? (n - 1) / cabPartitionSize : 0;
    spectraRe.assign ((std::size_t) partitions * cabFftSize + 4, 0.0f);
    spectraIm.assign ((std::size_t) partitions * cabFftSize + 4, 0.0f);

    for (int p = 0; p < partitions; ++p)
    {
        float* re = spectraRe.data() + (std::size_t) p * cabFftSize;
        float* im = spectraIm.data() + (std::size_t) p * cabFftSize;
        const int first = cabPartitionSize * (p + 1);
        // The second half of the frame stays zero, which leaves room for the overlap that
        // computeTail discards. The 1 / cabFftSize scale that the inverse transform leaves out is
        // applied here once, instead of for each block.
        for (int j = 0; j < cabPartitionSize && first + j < n; ++j)
            re[j] = taps[first + j] * (1.0f / (float) cabFftSize);
        cabFftForward (re, im);
    }
}

// Allocates the delay lines and builds the twiddles, so process has neither to do.
void CabConvolver::prepare (double sampleRate, bool allowAvx)
{
    if (delayRe.size() != (std::size_t) cabDelayLineSize)
    {
        delayRe.assign ((std::size_t) cabDelayLineSize, 0.0f);
        delayIm.assign ((std::size_t) cabDelayLineSize, 0.0f);
    }
    // One fade lasts 50 ms: at 48000 the step is 1/2400. A rate that is not positive keeps the
    // earlier step.
    if (sampleRate > 0.0)
        fadeStep = (float) (1.0 / (0.05 * sampleRate));
    useAvx = allowAvx && cabCpuHasAvx() ? 1 : 0;
    getCabTwiddles();
    reset();
}

void CabConvolver::reset() noexcept
{
    // Takes a waiting engine even in mid-fade, because the histories are cleared right after it.
    // It must precede the clearing, since taking an engine copies the current tail to the previous
    // one.
    takePending (true);
    std::memset (headRing, 0, sizeof (headRing));
    std::memset (window, 0, sizeof (window));
    std::memset (tailCurrent, 0, sizeof (tailCurrent));
    std::memset (tailPrevious, 0, sizeof (tailPrevious));
    blockPos = 0;
    spectrumIndex = 0;
    headPos = 0;
    // Old spectra stay in the delay lines, but a count of zero keeps computeTail from reading
    // them, which avoids clearing the large arrays.
    spectraValid = 0;
}

// Makes the pending engine current and the current one previous in a single atomic exchange. The
// state word holds slot numbers: current in field 0, previous in field 2 and pending in field 4.
void CabConvolver::takePending (bool allowWhileFading) noexcept
{
    auto s = state.load (std::memory_order_acquire);
    const auto pending = field (s, 4);
    if (pending == none)
        return;
    // Waits for a running fade to finish, because there is just one previous slot to fade from.
    if (!allowWhileFading && field (s, 2) != none)
        return;

    const auto current = field (s, 0);
    const std::uint32_t next = withField (withField (withField (s, 0, pending), 2, current), 4, none);
    // A failure means the message thread is replacing the pending engine; the next block tries again.
    if (!state.compare_exchange_strong (s, next, std::memory_order_acq_rel, std::memory_order_acquire))
        return;

    // The old engine keeps its tail, while the new one has none until the block ends. The fade
    // hides that gap: with blocks of 128 at 48000 it has reached at most 128/2400, about 0.053, by
    // then. With no engine to fade from, the new one starts at full level.
    if (current != none)
    {
        fade = 0.0f;
        std::memcpy (tailPrevious, tailCurrent, sizeof (tailCurrent));
        std::memset (tailCurrent, 0, sizeof (tailCurrent));
    }
    else
    {
        fade = 1.0f;
    }
}

// Releases the previous slot for reuse. The loop is needed because publish may change the pending
// field at the same moment; a failed exchange reloads s, so that change is kept.
void CabConvolver::endFade() noexcept
{
    auto s = state.load (std::memory_order_acquire);
    while (
        !state.compare_exchange_weak (s, withField (s, 2, none), std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
    fade = 1.0f;
}

// Places an engine in a free slot and marks it pending. An earlier engine that was not yet taken
// is withdrawn. The slot search and the store assume one publishing thread at a time.
void CabConvolver::publish (std::unique_ptr<CabEngine> engine)
{
    if (engine == nullptr)
        return;

    // Holding the pending field at none keeps the audio thread from taking an engine meanwhile, so
    // the current and previous slots can only be released, never taken, until the new one is marked.
    auto s = state.load (std::memory_order_acquire);
    std::uint32_t written = withField (s, 4, none);
    while (!state.compare_exchange_weak (s, written, std::memory_order_acq_rel, std::memory_order_acquire))
        written = withField (s, 4, none);

    const auto current = field (written, 0);
    const auto previous = field (written, 2);
    std::uint32_t slot = 0;
    // At most two slots are excluded, so the search ends at 0, 1 or 2: with current 0 and previous
    // 1 it picks 2.
    while (slot == current || slot == previous)
        ++slot;

    // Frees the engine that was in the slot, so the memory is released on the publishing thread
    // and not in process.
    engines[slot] = std::move (engine);

    // The slot is announced after the engine is stored, and the release order of the exchange lets
    // the audio thread see a complete engine when it acquires the state.
    s = state.load (std::memory_order_acquire);
    while (
        !state.compare_exchange_weak (s, withField (s, 4, slot), std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
}

// Computes the part of the next block's output that comes from the taps after the head. Both
// channels share one complex transform, the first as its real part and the second as its imaginary
// part; real taps keep them separate.
void CabConvolver::computeTail (const CabEngine& engine, float* out0, float* out1) noexcept
{
    if (engine.partitions <= 0 || delayRe.empty())
    {
        std::fill (out0, out0 + cabPartitionSize, 0.0f);
        std::fill (out1, out1 + cabPartitionSize, 0.0f);
        return;
    }

    std::fill (std::begin (accumulatorRe), std::end (accumulatorRe), 0.0f);
    std::fill (std::begin (accumulatorIm), std::end (accumulatorIm), 0.0f);

    // Limits the sum to blocks seen since the last reset.
    const int count = std::min ((int) spectraValid, (int) engine.partitions);
    for (int k = 0; k < count; ++k)
    {
        // Partition 0 meets the newest spectrum and partition k the one k blocks older. Adding
        // cabDelaySlots keeps the index positive: at spectrumIndex 0, k = 1 reads the last slot.
        const int slot = (spectrumIndex - k + cabDelaySlots) % cabDelaySlots;
        const float* xRe = delayRe.data() + (std::size_t) slot * cabFftSize;
        const float* xIm = delayIm.data() + (std::size_t) slot * cabFftSize;
        const float* hRe = engine.spectraRe.data() + (std::size_t) k * cabFftSize;
        const float* hIm = engine.spectraIm.data() + (std::size_t) k * cabFftSize;
#if KOLVARAY_CAB_X86
        if (useAvx != 0)
        {
            complexMultiplyAddAvx (accumulatorRe, accumulatorIm, xRe, xIm, hRe, hIm);
            continue;
        }
#endif
        complexMultiplyAdd (accumulatorRe, accumulatorIm, xRe, xIm, hRe, hIm);
    }

    // The swapped arguments turn the forward twiddles into an inverse transform, with the first
    // channel landing in accumulatorRe. The first half of the result has wrapped around, so the
    // second half is the output.
    cabFftInverse (accumulatorIm, accumulatorRe);
    std::memcpy (out0, accumulatorRe + cabPartitionSize, sizeof (float) * cabPartitionSize);
    std::memcpy (out1, accumulatorIm + cabPartitionSize, sizeof (float) * cabPartitionSize);
}

// Turns a full input block into a spectrum and prepares the tails for the next block. Without an
// engine the spectra are still stored, so a later one has its history.
void CabConvolver::finishBlock (const CabEngine* current, const CabEngine* previous) noexcept
{
    float* re = delayRe.data() + (std::size_t) spectrumIndex * cabFftSize;
    float* im = delayIm.data() + (std::size_t) spectrumIndex * cabFftSize;
    std::memcpy (re, window[0], sizeof (window[0]));
    std::memcpy (im, window[1], sizeof (window[1]));
    cabFftForward (re, im);
    spectraValid = std::min ((int) cabDelaySlots, (int) spectraValid + 1);

    // The finished block becomes the older half of the window. This must follow the copy into the
    // transform, which needs both halves.
    for (auto& w : window)
        std::memcpy (w, w + cabPartitionSize, sizeof (float) * cabPartitionSize);

    if (current != nullptr)
        computeTail (*current, tailCurrent[0], tailCurrent[1]);
    if (previous != nullptr)
        computeTail (*previous, tailPrevious[0], tailPrevious[1]);

    // Moves on after the tails are computed, since computeTail treats spectrumIndex as the newest
    // spectrum.
    spectrumIndex = (spectrumIndex + 1) % cabDelaySlots;
    blockPos = 0;
}

void CabConvolver::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (!isPrepared() || channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    // Engines change here and not inside the sample loops, so the pointers read from the state
    // stay good for the call: publish avoids the current and previous slots.
    takePending (false);
    const int nch = std::min (numChannels, 2);

#if KOLVARAY_CAB_X86
    // The vector path has no crossfade, so calls that start with a previous engine go through the
    // scalar path.
    if (useAvx != 0 && nch == 2 && field (state.load (std::memory_order_acquire), 2) == none)
    {
        processAvxStereo (channels, numSamples);
        return;
    }
#endif
    processScalar (channels, nch, numSamples);
}

void CabConvolver::processScalar (float* const* channels, int nch, int numSamples) noexcept
{
    const auto s = state.load (std::memory_order_acquire);
    const auto currentSlot = field (s, 0);
    const auto previousSlot = field (s, 2);
    const CabEngine* current = currentSlot != none ? engines[currentSlot].get() : nullptr;
    const CabEngine* previous = previousSlot != none ? engines[previousSlot].get() : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < nch; ++ch)
        {
            const float x = channels[ch][i];
            // Each sample is written twice, one partition apart, so the latest samples are in one
            // contiguous run. With 128 samples and headPos 5, the run is 6 to 133, and 133 holds
            // the newest.
            headRing[ch][headPos] = x;
            headRing[ch][headPos + cabPartitionSize] = x;
            window[ch][cabPartitionSize + blockPos] = x;

            const float* recent = headRing[ch] + headPos + 1;
            // Without an engine the input passes unchanged, and the first engine's fade value of 1
            // applies from its first sample.
            float y = current != nullptr ? dot128 (current->head, recent) + tailCurrent[ch][blockPos] : x;
            if (previous != nullptr)
            {
                const float o = dot128 (previous->head, recent) + tailPrevious[ch][blockPos];
                y = o + (y - o) * fade;
            }
            channels[ch][i] = y;
        }

        // Advances once per sample, after both channels have used the same value.
        if (previous != nullptr)
        {
            fade += fadeStep;
            if (fade >= 1.0f)
            {
                // Once the slot is released, publish may replace its engine, so the local pointer
                // is dropped at once and finishBlock below does not use it.
                endFade();
                previous = nullptr;
            }
        }

        headPos = (headPos + 1) & blockMask;
        if (++blockPos == cabPartitionSize)
            finishBlock (current, previous);
    }
}

// Does the work of processScalar for two channels with no fade running, using the same histories,
// so calls can switch between the two paths.
void CabConvolver::processAvxStereo (float* const* channels, int numSamples) noexcept
{
#if KOLVARAY_CAB_X86
    const auto currentSlot = field (state.load (std::memory_order_acquire), 0);
    const CabEngine* current = currentSlot != none ? engines[currentSlot].get() : nullptr;
    float* left = channels[0];
    float* right = channels[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right[i];
        headRing[0][headPos] = l;
        headRing[0][headPos + cabPartitionSize] = l;
        headRing[1][headPos] = r;
        headRing[1][headPos + cabPartitionSize] = r;
        window[0][cabPartitionSize + blockPos] = l;
        window[1][cabPartitionSize + blockPos] = r;

        if (current != nullptr)
        {
            float yl = 0.0f, yr = 0.0f;
            dot128Stereo (current->head, headRing[0] + headPos + 1, headRing[1] + headPos + 1, yl, yr);
            left[i] = yl + tailCurrent[0][blockPos];
            right[i] = yr + tailCurrent[1][blockPos];
        }

        headPos = (headPos + 1) & blockMask;
        // The null previous engine matches the condition in process, which sends calls with a fade
        // elsewhere.
        if (++blockPos == cabPartitionSize)
            finishBlock (current, nullptr);
    }
#else
    processScalar (channels, 2, numSamples);
#endif
}

} // namespace kolvaray

/*
 * Convolves up to two channels in place with a long impulse response and no added delay: a direct
 * dot product covers the first taps, FFT levels of growing block size the rest. makeEngine turns
 * taps into spectra, publish hands them over through one atomic word, and process takes them up at
 * its start and crossfades from the old engine. Engines share the levels' input history, but each
 * slot has its own running products and output. Larger levels spread their work over many base
 * blocks. prepare comes first; process returns early until makeEngine has built the levels.
 */
#include "CabLongConvolver.h"

#include "dsp/base/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The AVX functions need the target attribute, hence the compiler test beside the processor test.
#define KOLVARAY_LONG_X86 1
#include <immintrin.h>
#else
#define KOLVARAY_LONG_X86 0
#endif

namespace kolvaray
{

namespace
{
    constexpr int baseBlock = CabLongConvolver::headSize;
    // Each block is eight times the one before and a multiple of baseBlock, which the step count
    // in buildLevels relies on.
    constexpr int levelBlocks[CabLongConvolver::maxLevels] = {128, 1024, 8192, 65536};
    // A level takes over from the one before once that one would need more partitions than this.
    constexpr int partitionsBeforeNextLevel = 32;

    using Complex = juce::dsp::Complex<float>;

    // Reads baseBlock values in groups of four, so that size must divide by 4. The sums are
    // grouped differently from dotAvx, so the two results can differ in the last bits.
    float dotScalar (const float* a, const float* b) noexcept
    {
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (int i = 0; i < baseBlock; i += 4)
        {
            s0 += a[i] * b[i];
            s1 += a[i + 1] * b[i + 1];
            s2 += a[i + 2] * b[i + 2];
            s3 += a[i + 3] * b[i + 3];
        }
        return (s0 + s1) + (s2 + s3);
    }

    // Complex multiply-add on split real and imaginary arrays: acc += x * h for each of n bins.
    void multiplyAddScalar (float* accRe, float* accIm, const float* xRe, const float* xIm, const float* hRe,
                            const float* hIm, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            accRe[i] += xRe[i] * hRe[i] - xIm[i] * hIm[i];
            accIm[i] += xRe[i] * hIm[i] + xIm[i] * hRe[i];
        }
    }

#if KOLVARAY_LONG_X86
    // This function and the two after it are compiled for AVX whatever the rest of the build
    // targets, so they may run only where useAvx is true.
    __attribute__ ((target ("avx"))) float sum8 (__m256 v) noexcept
    {
        __m128 s = _mm_add_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
        s = _mm_add_ps (s, _mm_movehl_ps (s, s));
        s = _mm_add_ss (s, _mm_shuffle_ps (s, s, 1));
        return _mm_cvtss_f32 (s);
    }

    __attribute__ ((target ("avx"))) float dotAvx (const float* a, const float* b) noexcept
    {
        __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
        for (int i = 0; i < baseBlock; i += 16)
        {
            // The loads are unaligned because the ring window moves on by one sample per frame.
            s0 = _mm256_add_ps (s0, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));
            s1 = _mm256_add_ps (s1, _mm256_mul_ps (_mm256_loadu_ps (a + i + 8), _mm256_loadu_ps (b + i + 8)));
        }
        return sum8 (_mm256_add_ps (s0, s1));
    }

    __attribute__ ((target ("avx"))) void multiplyAddAvx (float* accRe, float* accIm, const float* xRe,
                                                          const float* xIm, const float* hRe, const float* hIm,
                                                          int n) noexcept
    {
        // There is no remainder loop, so n must be a multiple of 8, as twice a level's block size
        // is.
        for (int i = 0; i < n; i += 8)
        {
            const __m256 xr = _mm256_loadu_ps (xRe + i), xi = _mm256_loadu_ps (xIm + i);
            const __m256 hr = _mm256_loadu_ps (hRe + i), hi = _mm256_loadu_ps (hIm + i);
            const __m256 re = _mm256_sub_ps (_mm256_mul_ps (xr, hr), _mm256_mul_ps (xi, hi));
            const __m256 im = _mm256_add_ps (_mm256_mul_ps (xr, hi), _mm256_mul_ps (xi, hr));
            _mm256_storeu_ps (accRe + i, _mm256_add_ps (_mm256_loadu_ps (accRe + i), re));
            _mm256_storeu_ps (accIm + i, _mm256_add_ps (_mm256_loadu_ps (accIm + i), im));
        }
    }
#endif

    // Finds the smallest exponent whose power of two reaches size: 256 gives 8.
    int orderOf (int size) noexcept
    {
        int order = 0;
        while ((1 << order) < size)
            ++order;
        return order;
    }
} // namespace

CabLongConvolver::CabLongConvolver() = default;
CabLongConvolver::~CabLongConvolver() = default;

// Must not overlap process, because the engines are destroyed here directly, without the handshake
// that publish uses. A changed capacity or rate only marks the levels as unbuilt; the next
// makeEngine allocates them.
void CabLongConvolver::prepare (double sampleRate, int capacityTaps, bool allowAvx)
{
    const int wanted = std::max (capacityTaps, 1);
    if (wanted != capacity || sampleRate != rate)
    {
        capacity = wanted;
        rate = sampleRate;
        levelCount = 0;
        ready.store (false, std::memory_order_release);
    }

    // A linear crossfade of 50 ms, 2400 samples at 48 kHz. A rate of 0 or less keeps the earlier
    // step.
    if (sampleRate > 0.0)
        fadeStep = (float) (1.0 / (0.05 * sampleRate));
    useAvx = allowAvx && cpuHasAvx();

    for (auto& engine : engines)
        engine.reset();
    // Six set bits: the current, previous and pending fields, two bits each, all read none.
    state.store (63, std::memory_order_release);
    reset();
}

void CabLongConvolver::buildLevels()
{
    levelCount = 0;
    int covered = headSize;
    for (int l = 0; l < maxLevels && covered < capacity; ++l)
    {
        auto& level = levels[(size_t) l];
        level.block = levelBlocks[l];
        // Level 0 is computed at once when its block is full, so its taps can start one block
        // back. A higher level collects one block and computes during the next, so its first tap
        // lies two blocks back.
        level.offset = l == 0 ? headSize : 2 * level.block;
        level.steps = level.block / baseBlock;

        // With 48000 taps, level 0 covers 128 to 2048 in 15 partitions, level 1 covers 2048 to
        // 16384 in 14, and level 2, as the last, takes the remaining 31616 taps in 4. The first
        // test also keeps levelBlocks[l + 1] inside the array.
        const bool last = l + 1 == maxLevels || capacity <= level.offset + partitionsBeforeNextLevel * level.block;
        const int end = last ? capacity : 2 * levelBlocks[l + 1];
        level.partitions = std::max (0, (end - level.offset + level.block - 1) / level.block);
        level.fft = std::make_unique<AlignedFft> (orderOf (2 * level.block));
        level.window.assign ((size_t) 4 * level.block, 0.0f);
        // One slot more than partitions: a new engine's catch-up reads the spectra one block older.
        level.historyRe.assign ((size_t) (level.partitions + 1) * 2 * level.block, 0.0f);
        level.historyIm.assign ((size_t) (level.partitions + 1) * 2 * level.block, 0.0f);
        covered = end;
        levelCount = l + 1;
    }

    const int largest = levelCount > 0 ? levels[(size_t) levelCount - 1].block : baseBlock;
    // Counted in floats: room for 2 * largest complex values, so one pair of buffers serves the
    // levels in turn.
    scratchA.assign ((size_t) 4 * largest, 0.0f);
    scratchB.assign ((size_t) 4 * largest, 0.0f);
    for (auto& lanes : engineLanes)
        sizeLanes (lanes);
}

// accRe and accIm hold 2 * b spectrum bins; out and next hold b samples for each of two channels.
void CabLongConvolver::sizeLanes (EngineLanes& lanes) const
{
    for (int l = 0; l < levelCount; ++l)
    {
        const auto b = (size_t) levels[(size_t) l].block;
        auto& lane = lanes.lanes[(size_t) l];
        lane.accRe.assign (2 * b, 0.0f);
        lane.accIm.assign (2 * b, 0.0f);
        lane.out.assign (2 * b, 0.0f);
        lane.next.assign (2 * b, 0.0f);
    }
}

std::unique_ptr<CabLongConvolver::Engine> CabLongConvolver::makeEngine (const float* taps, int length)
{
    // The first call after a change allocates the shared levels. The release store makes them
    // visible to process before it stops returning early; reset comes after it because reset does
    // nothing while not ready.
    if (!ready.load (std::memory_order_acquire))
    {
        buildLevels();
        ready.store (true, std::memory_order_release);
        reset();
    }

    auto engine = std::make_unique<Engine>();
    const int n = taps != nullptr ? std::clamp (length, 0, capacity) : 0;
    // Stored in reverse, so a plain dot product against samples ordered oldest to newest pairs tap
    // 0 with the newest.
    for (int i = 0; i < std::min (n, headSize); ++i)
        engine->head[headSize - 1 - i] = taps[i];

    std::vector<Complex, AlignedAllocator<Complex>> in, out;
    for (int l = 0; l < levelCount; ++l)
    {
        const auto& level = levels[(size_t) l];
        // The level's own transform: the audio thread may run it at the same time, on other buffers.
        const auto& fft = *level.fft;
        const int b = level.block;
        const int levelEnd = l + 1 < levelCount ? levels[(size_t) l + 1].offset : n;
        // A partly filled partition counts too: 3000 taps give level 0 all 15 and level 1 (3000 -
        // 2048 + 1023) / 1024 = 1. For a level the taps don't reach, the clamp gives 0.
        const int count = std::clamp ((std::min (n, levelEnd) - level.offset + b - 1) / b, 0, level.partitions);
        engine->partitions[(size_t) l] = count;
        engine->re[(size_t) l].assign ((size_t) count * 2 * b, 0.0f);
        engine->im[(size_t) l].assign ((size_t) count * 2 * b, 0.0f);
        in.assign ((size_t) 2 * b, Complex{});
        out.assign ((size_t) 2 * b, Complex{});

        for (int p = 0; p < count; ++p)
        {
            std::fill (in.begin(), in.end(), Complex{});
            const int first = level.offset + p * b;
            // Only the first b of the 2 * b inputs are taps; the zero upper half keeps the second
            // half of the later inverse transform free of wrap-around.
            for (int j = 0; j < b && first + j < std::min (n, levelEnd); ++j)
                in[(size_t) j] = Complex (taps[first + j], 0.0f);
            fft.perform (in.data(), out.data(), false);
            for (int j = 0; j < 2 * b; ++j)
            {
                engine->re[(size_t) l][(size_t) (p * 2 * b + j)] = out[(size_t) j].real();
                engine->im[(size_t) l][(size_t) (p * 2 * b + j)] = out[(size_t) j].imag();
            }
        }
    }
    return engine;
}

void CabLongConvolver::publish (std::unique_ptr<Engine> engine)
{
    if (engine == nullptr)
        return;

    // Holding the pending field at none keeps the audio thread from taking an engine meanwhile.
    auto s = state.load (std::memory_order_acquire);
    std::uint32_t written = withField (s, 4, none);
    while (!state.compare_exchange_weak (s, written, std::memory_order_acq_rel, std::memory_order_acquire))
        written = withField (s, 4, none);

    const auto current = field (written, 0);
    const auto previous = field (written, 2);
    // At most two slots are in use, so the search ends at 2 or sooner. With nothing pending, the
    // audio thread can only end a fade, so a slot found free stays free.
    std::uint32_t slot = 0;
    while (slot == current || slot == previous)
        ++slot;

    // An older engine left in this slot is destroyed here, on the publishing thread, not inside
    // process.
    engines[slot] = std::move (engine);

    s = state.load (std::memory_order_acquire);
    // A failed exchange reloads s, so a fade that ended meanwhile is kept in the new word.
    while (
        !state.compare_exchange_weak (s, withField (s, 4, slot), std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
}

void CabLongConvolver::clearLanes (EngineLanes& lanes) noexcept
{
    for (int l = 0; l < levelCount; ++l)
    {
        auto& lane = lanes.lanes[(size_t) l];
        for (auto* v : {&lane.accRe, &lane.accIm, &lane.out, &lane.next})
            std::fill (v->begin(), v->end(), 0.0f);
    }
}

void CabLongConvolver::reset() noexcept
{
    if (!isReady())
        return;

    // The pending engine is taken even during a fade. This comes before the clearing below, which
    // also wipes what its catch-up wrote.
    takePending (true);
    std::memset (headRing, 0, sizeof (headRing));
    headPos = 0;
    basePos = 0;
    for (int l = 0; l < levelCount; ++l)
    {
        auto& level = levels[(size_t) l];
        std::fill (level.window.begin(), level.window.end(), 0.0f);
        level.step = 0;
        level.newest = 0;
        // The old spectra stay in memory, but a valid count of 0 keeps accumulate from reading
        // them.
        level.valid = 0;
    }
    for (auto& lanes : engineLanes)
        clearLanes (lanes);
}

// Moves pending to current and current to previous in one exchange. Called from process it waits
// for a running fade, since only one outgoing engine can be tracked.
void CabLongConvolver::takePending (bool allowWhileFading) noexcept
{
    auto s = state.load (std::memory_order_acquire);
    const auto pending = field (s, 4);
    if (pending == none || (!allowWhileFading && field (s, 2) != none))
        return;

    const auto current = field (s, 0);
    const std::uint32_t next = withField (withField (withField (s, 0, pending), 2, current), 4, none);
    // A failure means the message thread is replacing the pending engine; the next block tries again.
    if (!state.compare_exchange_strong (s, next, std::memory_order_acq_rel, std::memory_order_acquire))
        return;

    // With no engine before it there is nothing to fade from, so the new one starts at full level.
    fade = current != none ? 0.0f : 1.0f;
    if (engines[pending] != nullptr && levelCount > 0)
        catchUp (*engines[pending], engineLanes[pending]);
}

void CabLongConvolver::endFade() noexcept
{
    auto s = state.load (std::memory_order_acquire);
    while (
        !state.compare_exchange_weak (s, withField (s, 2, none), std::memory_order_acq_rel, std::memory_order_acquire))
    {
    }
    fade = 1.0f;
}

// Splits count partitions over all steps but the last, which is kept for the inverse transform.
// With 8 steps and 10 partitions the bounds run 0, 1, 2, 4, 5, 7, 8, 10.
int CabLongConvolver::firstPartitionOfStep (const Level& level, int step, int count) const noexcept
{
    const int workSteps = std::max (1, level.steps - 1);
    return (std::min (step, workSteps) * count) / workSteps;
}

// Pairs partition k with the input spectrum that is k + age blocks old. An age of 1 gives the
// products of the level block before the newest.
void CabLongConvolver::accumulate (const Level& level, int index, const Engine& engine, Lane& lane, int first, int last,
                                   int age) noexcept
{
    const int n = 2 * level.block;
    const int slots = level.partitions + 1;
    const auto& hRe = engine.re[(size_t) index];
    const auto& hIm = engine.im[(size_t) index];
    for (int k = first; k < last; ++k)
    {
        if (k + age >= level.valid)
            break;
        // The remainder of a negative number is negative in C++: with 16 slots, newest 2 and k 5,
        // -3 % 16 stays -3, and adding 16 gives slot 13.
        const int slot = ((level.newest - k - age) % slots + slots) % slots;
        const float* xRe = level.historyRe.data() + (size_t) slot * n;
        const float* xIm = level.historyIm.data() + (size_t) slot * n;
        const float* pRe = hRe.data() + (size_t) k * n;
        const float* pIm = hIm.data() + (size_t) k * n;
#if KOLVARAY_LONG_X86
        if (useAvx)
        {
            multiplyAddAvx (lane.accRe.data(), lane.accIm.data(), xRe, xIm, pRe, pIm, n);
            continue;
        }
#endif
        multiplyAddScalar (lane.accRe.data(), lane.accIm.data(), xRe, xIm, pRe, pIm, n);
    }
}

// The accumulated products back to time: the second half of the inverse transform is the level's next
// output block, channel 0 in the real part, channel 1 in the imaginary part.
void CabLongConvolver::finishLane (Level& level, Lane& lane) noexcept
{
    const int b = level.block;
    auto* in = reinterpret_cast<Complex*> (scratchA.data());
    auto* out = reinterpret_cast<Complex*> (scratchB.data());
    for (int j = 0; j < 2 * b; ++j)
        in[j] = Complex (lane.accRe[(size_t) j], lane.accIm[(size_t) j]);
    level.fft->perform (in, out, true);

    // A single-step result plays in the very next base block. A larger level parks it in next
    // until the level block ends, because out is still playing.
    auto& target = level.steps == 1 ? lane.out : lane.next;
    for (int j = 0; j < b; ++j)
    {
        target[(size_t) j] = out[b + j].real();
        target[(size_t) (b + j)] = out[b + j].imag();
    }
    std::fill (lane.accRe.begin(), lane.accRe.end(), 0.0f);
    std::fill (lane.accIm.begin(), lane.accIm.end(), 0.0f);
}

void CabLongConvolver::runStep (Level& level, int index, const Engine& engine, Lane& lane) noexcept
{
    const int count = engine.partitions[(size_t) index];
    if (level.steps == 1)
    {
        accumulate (level, index, engine, lane, 0, count, 0);
        finishLane (level, lane);
        return;
    }

    // One step runs per base block: products first, then the inverse transform in the last step,
    // in time for the swap in baseBlockDone.
    if (level.step < level.steps - 1)
        accumulate (level, index, engine, lane, firstPartitionOfStep (level, level.step, count),
                    firstPartitionOfStep (level, level.step + 1, count), 0);
    else
        finishLane (level, lane);
}

// An engine taken up mid-stream computes, from the shared input history, what the engine before it
// has built up: the output blocks now playing and the products of the running level block so far.
void CabLongConvolver::catchUp (const Engine& engine, EngineLanes& lanes) noexcept
{
    clearLanes (lanes);
    for (int l = 0; l < levelCount; ++l)
    {
        auto& level = levels[(size_t) l];
        auto& lane = lanes.lanes[(size_t) l];
        const int count = engine.partitions[(size_t) l];
        if (count == 0)
            continue;

        if (level.steps == 1)
        {
            accumulate (level, l, engine, lane, 0, count, 0);
            finishLane (level, lane);
            continue;
        }

        // The spectra one block older yield the output that is playing now, so the result is
        // swapped from next into out.
        accumulate (level, l, engine, lane, 0, count, 1);
        finishLane (level, lane);
        std::swap (lane.out, lane.next);

        // At the last step the regular path has already run its inverse transform, so next must be
        // complete. Earlier, the sums include the partitions of the current step, and runStep
        // carries on from the following one.
        if (level.step >= level.steps - 1)
        {
            accumulate (level, l, engine, lane, 0, count, 0);
            finishLane (level, lane);
        }
        else
        {
            accumulate (level, l, engine, lane, 0, firstPartitionOfStep (level, level.step + 1, count), 0);
        }
    }
}

void CabLongConvolver::baseBlockDone (const Engine* current, EngineLanes* currentLanes, const Engine* previous,
                                      EngineLanes* previousLanes) noexcept
{
    for (int l = 0; l < levelCount; ++l)
    {
        auto& level = levels[(size_t) l];
        const int b = level.block;

        // The base block just played is in the head rings' lower halves at headPos 0..127.
        auto* window = reinterpret_cast<Complex*> (level.window.data());
        // The lower half of the window holds the previous level block, moved there by the memmove
        // below; new samples fill the upper half.
        const int at = b + level.step * baseBlock;
        for (int i = 0; i < baseBlock; ++i)
            window[at + i] = Complex (headRing[0][i], headRing[1][i]);

        if (++level.step == level.steps)
        {
            auto* out = reinterpret_cast<Complex*> (scratchB.data());
            level.fft->perform (window, out, false);
            const int slots = level.partitions + 1;
            level.newest = (level.newest + 1) % slots;
            level.valid = std::min (slots, level.valid + 1);
            float* re = level.historyRe.data() + (size_t) level.newest * 2 * b;
            float* im = level.historyIm.data() + (size_t) level.newest * 2 * b;
            for (int j = 0; j < 2 * b; ++j)
            {
                re[j] = out[j].real();
                im[j] = out[j].imag();
            }
            std::memmove (window, window + b, sizeof (Complex) * (size_t) b);
            level.step = 0;

            // The block finished in next starts playing now, and the played-out buffer becomes
            // free for the coming result.
            if (level.steps > 1)
                for (auto* lanes : {currentLanes, previousLanes})
                    if (lanes != nullptr)
                        std::swap (lanes->lanes[(size_t) l].out, lanes->lanes[(size_t) l].next);
        }

        // Runs after the forward transform, so step 0 already sees the newest spectrum. That
        // transform's output has been copied to the history, so finishLane may overwrite scratchB.
        if (current != nullptr)
            runStep (level, l, *current, currentLanes->lanes[(size_t) l]);
        if (previous != nullptr)
            runStep (level, l, *previous, previousLanes->lanes[(size_t) l]);
    }
}

void CabLongConvolver::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (!isReady() || channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    // process takes up an engine only here, before the slots are read, and publish avoids both
    // slots in use, so the current pointer holds for the whole call.
    takePending (false);
    const int nch = std::min (numChannels, 2);
    const auto s = state.load (std::memory_order_acquire);
    const auto currentSlot = field (s, 0), previousSlot = field (s, 2);
    const Engine* current = currentSlot != none ? engines[currentSlot].get() : nullptr;
    const Engine* previous = previousSlot != none ? engines[previousSlot].get() : nullptr;
    EngineLanes* currentLanes = currentSlot != none ? &engineLanes[currentSlot] : nullptr;
    EngineLanes* previousLanes = previousSlot != none ? &engineLanes[previousSlot] : nullptr;

    const auto tailAt = [this] (const EngineLanes& lanes, int ch) noexcept
    {
        float sum = 0.0f;
        for (int l = 0; l < levelCount; ++l)
        {
            const auto& level = levels[(size_t) l];
            const int pos = level.step * baseBlock + basePos;
            sum += lanes.lanes[(size_t) l].out[(size_t) (ch * level.block + (level.steps == 1 ? basePos : pos))];
        }
        return sum;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        // Both rings advance even for mono input, with zeros in channel 1, because the levels pack
        // the two channels into one complex window.
        for (int ch = 0; ch < 2; ++ch)
        {
            const float x = ch < nch ? channels[ch][i] : 0.0f;
            headRing[ch][headPos] = x;
            // The second copy keeps the newest headSize samples contiguous, from headPos + 1 to
            // headPos + headSize, wherever headPos stands.
            headRing[ch][headPos + headSize] = x;
        }

        for (int ch = 0; ch < nch; ++ch)
        {
            const float* recent = headRing[ch] + headPos + 1;
#if KOLVARAY_LONG_X86
            const auto dot = [this] (const float* a, const float* b)
            { return useAvx ? dotAvx (a, b) : dotScalar (a, b); };
#else
            const auto dot = [] (const float* a, const float* b) { return dotScalar (a, b); };
#endif
            // Without an engine the input passes through unchanged, while the history keeps
            // filling for a later catch-up.
            float y = current != nullptr ? dot (current->head, recent) + tailAt (*currentLanes, ch) : channels[ch][i];
            if (previous != nullptr)
            {
                const float o = dot (previous->head, recent) + tailAt (*previousLanes, ch);
                y = o + (y - o) * fade;
            }
            channels[ch][i] = y;
        }

        if (previous != nullptr)
        {
            fade += fadeStep;
            if (fade >= 1.0f)
            {
                endFade();
                // publish may replace that engine once endFade has freed the slot, so the pointer
                // must go before baseBlockDone could use it.
                previous = nullptr;
                previousLanes = nullptr;
            }
        }

        // headPos and basePos move in step, so headPos is back at 0 when a base block ends and the
        // ring's lower half holds its samples in order.
        headPos = (headPos + 1) & (headSize - 1);
        if (++basePos == baseBlock)
        {
            basePos = 0;
            baseBlockDone (current, currentLanes, previous, previousLanes);
        }
    }
}

} // namespace kolvaray

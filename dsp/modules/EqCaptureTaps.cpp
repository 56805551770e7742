/*
 * Turns audio blocks into decimated mid and side pairs in a ring, from which a view copies the
 * pairs it has not seen yet. prepare sets the factor, filters and rate that push and poll then
 * work with. The write counter tells a reader how far it may read, and the generation tells it
 * that its position and rate are out of date.
 */
#include "EqCaptureTaps.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // Twice the pole Qs of an eighth-order Butterworth low-pass.
    constexpr double sectionDivisors[EqCaptureTap::numSections] = {1.01959116, 1.20268978, 1.79995244, 5.1258309};
} // namespace

void EqCaptureTap::prepare (double sampleRate) noexcept
{
    // Doubles until one more halving would fall below 44099 Hz: 48000 keeps factor 1, 96000 gets 2
    // and 192000 gets 4, all ending at 48000 Hz.
    int f = 1;
    while (f < 64 && sampleRate / (2.0 * f) >= 44099.0)
        f *= 2;

    factor = f;
    decimatedRate = sampleRate / f;

    // The cutoff is 0.45 of the decimated rate, expressed against the input rate because the
    // filter runs before samples are dropped: 21600 Hz for 96000 Hz input.
    const double w = 2.0 * pi * 0.45 / f;
    const double cw = std::cos (w);
    for (auto& lane : antiAlias)
        for (int i = 0; i < numSections; ++i)
        {
            const double a = std::sin (w) / sectionDivisors[i];
            auto& s = lane[i];
            s.b0 = s.b2 = (1.0 - cw) / 2.0 / (1.0 + a);
            s.b1 = (1.0 - cw) / (1.0 + a);
            s.a1 = -2.0 * cw / (1.0 + a);
            s.a2 = (1.0 - a) / (1.0 + a);
            s.clearState();
        }

    phase = 0;
    // Comes last, so a reader that sees the new generation also sees the new rate.
    generation.fetch_add (1, std::memory_order_acq_rel);
}

void EqCaptureTap::push (const juce::AudioBuffer<float>& block, int length, bool ms) noexcept
{
    const int channels = block.getNumChannels();
    if (readers.load (std::memory_order_acquire) < 1 || channels <= 0)
        return;

    length = std::min (length, block.getNumSamples());
    const float* c0 = block.getReadPointer (0);
    const float* c1 = channels >= 2 ? block.getReadPointer (1) : nullptr;
    const bool direct = ms || c1 == nullptr;

    std::uint32_t counter = writeCounter.load (std::memory_order_relaxed);

    for (int i = 0; i < length; ++i)
    {
        double m, s;
        if (direct)
        {
            m = c0[i];
            s = c1 != nullptr ? c1[i] : 0.0;
        }
        else
        {
            m = ((double) c0[i] + c1[i]) * 0.5;
            s = ((double) c0[i] - c1[i]) * 0.5;
        }

        if (factor > 1)
            for (int k = 0; k < numSections; ++k)
            {
                m = antiAlias[0][k].process (m);
                s = antiAlias[1][k].process (s);
            }

        // phase carries over between blocks, so the spacing of kept samples does not depend on
        // block length.
        if (++phase >= factor)
        {
            phase = 0;
            capture::put (mid[counter & ringMask], (float) m);
            capture::put (side[counter & ringMask], (float) s);
            ++counter;
            writeCounter.store (counter, std::memory_order_release);
        }
    }
}

int EqCaptureReader::poll (const EqCaptureTap& tap, float* midOut, float* sideOut) noexcept
{
    const std::uint32_t g = tap.generation.load (std::memory_order_acquire);
    const std::uint32_t end = tap.written();

    if (!started || g != generation)
    {
        generation = g;
        rate = tap.decimatedRate;
        position = end;
        started = true;
        return 0;
    }

    const CaptureValue* const lanes[2] = {tap.mid, tap.side};
    float* const out[2] = {midOut, sideOut};
    const auto copied =
        capture::readRange (lanes, EqCaptureTap::ringSize, tap.writeCounter, position, EqCaptureTap::maxRead, out);
    // Counted from where the copy really began, which is past the old position if pairs were
    // skipped.
    position = copied.first + (std::uint32_t) copied.length;
    return copied.length;
}

} // namespace kolvaray

#pragma once

#include "dsp/drive/DistDsp.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace kolvaray::disttest
{

constexpr double pi = 3.14159265358979323846;

enum Param
{
    algo = 0,
    drive,
    tone,
    bias,
    character,
    mix,
    out,
    hiss,
    motion
};

// A DISTORT slot as a new chain writes it: every current mark set, default parameters.
inline SlotRecord currentSlot (int algorithm)
{
    SlotRecord slot;
    slot.typeId = 5;
    slot.instance = 1;
    slot.behaviour = slotBehaviourFor (newestSlotMarks);
    const float defaults[9] = {(float) algorithm, 12.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, -90.0f, 0.0f};
    std::copy (std::begin (defaults), std::end (defaults), slot.params);
    return slot;
}

inline SlotRecord legacySlot (int algorithm)
{
    auto slot = currentSlot (algorithm);
    slot.behaviour = {};
    return slot;
}

inline std::vector<float> whiteNoise (int length, double rms, std::uint32_t seed)
{
    std::vector<float> s ((size_t) length);
    const double amplitude = rms * std::sqrt (3.0);

    for (auto& v : s)
    {
        seed = seed * 1664525u + 1013904223u;
        v = (float) (amplitude * ((double) (seed >> 8) * (2.0 / 16777216.0) - 1.0));
    }

    return s;
}

inline std::vector<float> sine (int length, double frequency, double rate, double amplitude)
{
    std::vector<float> s ((size_t) length);

    for (int n = 0; n < length; ++n)
        s[(size_t) n] = (float) (amplitude * std::sin (2.0 * pi * frequency * n / rate));

    return s;
}

// Drives a module the way a chain does: the record copied in, the silent structural step,
// then the block.
struct Rig
{
    DistDsp module;
    ProcessContext ctx;
    int blockSize = 256;

    Rig (double rate, int block = 256, bool midSide = true) : blockSize (block)
    {
        module.prepare (rate, block);
        ctx.midSide = midSide;
    }

    void block (juce::AudioBuffer<float>& buffer, const SlotRecord& slot)
    {
        module.record = slot;
        module.applyStructuralIfSilent (slot);
        module.process (buffer, slot, ctx);
    }

    // Renders channels through the module in blocks of blockSize; one channel vector per
    // buffer channel.
    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& input, const SlotRecord& slot,
                                            bool bypassed = false)
    {
        const int channels = (int) input.size();
        const int length = (int) input[0].size();
        std::vector<std::vector<float>> output = input;

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> buffer (channels, n);

            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);

            if (bypassed)
            {
                module.record = slot;
                module.processBypassed (buffer, ctx);
            }
            else
            {
                block (buffer, slot);
            }

            for (int c = 0; c < channels; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n,
                           output[(size_t) c].begin() + start);
        }

        return output;
    }

    std::vector<float> renderMono (const std::vector<float>& input, const SlotRecord& slot, bool bypassed = false)
    {
        return render ({input}, slot, bypassed)[0];
    }
};

// Lag of the largest cross-correlation between x and y, refined by a parabola.
inline double correlationDelay (const std::vector<float>& x, const std::vector<float>& y, int start, int length,
                                int maxLag)
{
    std::vector<double> c ((size_t) maxLag + 3);

    for (int lag = -1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;

        for (int n = start; n < start + length; ++n)
            sum += (double) x[(size_t) n] * (double) y[(size_t) (n + lag)];

        c[(size_t) (lag + 1)] = sum;
    }

    int best = 0;

    for (int lag = 0; lag <= maxLag; ++lag)
        if (c[(size_t) lag + 1] > c[(size_t) best + 1])
            best = lag;

    const double l = c[(size_t) best], m = c[(size_t) best + 1], r = c[(size_t) best + 2];
    const double curvature = l - 2.0 * m + r;
    return best + (curvature < 0.0 ? 0.5 * (l - r) / curvature : 0.0);
}

// Phase delay in samples from x to y at one frequency, over a window holding whole periods; of the
// values a period apart, the one nearest `near`.
inline double phaseDelay (const std::vector<float>& x, const std::vector<float>& y, double frequency, double rate,
                          int start, int length, double near)
{
    std::complex<double> cx, cy;

    for (int n = start; n < start + length; ++n)
    {
        const auto e = std::polar (1.0, -2.0 * pi * frequency * n / rate);
        cx += (double) x[(size_t) n] * e;
        cy += (double) y[(size_t) n] * e;
    }

    const double period = rate / frequency;
    const double delay = std::arg (cx / cy) * period / (2.0 * pi);
    return delay + std::round ((near - delay) / period) * period;
}

// Magnitude in dB of the transfer from x to y, averaged over Hann-windowed frames, at the
// FFT bins of one frame.
inline std::vector<double> transferDb (const std::vector<float>& x, const std::vector<float>& y, int start, int order)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<std::complex<double>> cross ((size_t) size / 2 + 1), power ((size_t) size / 2 + 1);
    std::vector<std::complex<float>> a ((size_t) size), b ((size_t) size), fa ((size_t) size), fb ((size_t) size);

    for (int frame = start; frame + size <= (int) x.size(); frame += size / 2)
    {
        for (int n = 0; n < size; ++n)
        {
            const float w = (float) (0.5 - 0.5 * std::cos (2.0 * pi * n / size));
            a[(size_t) n] = x[(size_t) (frame + n)] * w;
            b[(size_t) n] = y[(size_t) (frame + n)] * w;
        }

        fft.perform (a.data(), fa.data(), false);
        fft.perform (b.data(), fb.data(), false);

        for (int k = 0; k <= size / 2; ++k)
        {
            const std::complex<double> xa = fa[(size_t) k], yb = fb[(size_t) k];
            cross[(size_t) k] += yb * std::conj (xa);
            power[(size_t) k] += xa * std::conj (xa);
        }
    }

    std::vector<double> db ((size_t) size / 2 + 1);

    for (size_t k = 0; k < db.size(); ++k)
        db[k] = 20.0 * std::log10 (std::abs (cross[k]) / std::max (power[k].real(), 1e-30) + 1e-30);

    return db;
}

inline float largestJump (const std::vector<float>& s, size_t from, size_t to)
{
    float jump = 0.0f;

    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, s.size()); ++i)
        jump = std::max (jump, std::abs (s[i] - s[i - 1]));

    return jump;
}

inline double rms (const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0.0;

    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * (double) s[i];

    return std::sqrt (sum / (double) std::max<size_t> (1, to - from));
}

} // namespace kolvaray::disttest

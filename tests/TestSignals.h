#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// Test signals and the plain measurements taken on them, one copy for every suite. Where suites
// need a signal made a slightly different way (float or double arithmetic, another generator),
// each way has its own name, so a test keeps the exact samples it was written against.
namespace kolvaray::testsig
{
constexpr double pi = 3.14159265358979323846;

// amplitude * sin (2 pi f n / rate + phase), worked in double and rounded once to float.
inline std::vector<float> sine (int length, double frequency, double rate, double amplitude, double phase = 0.0)
{
    std::vector<float> s ((size_t) length);
    for (int n = 0; n < length; ++n)
        s[(size_t) n] = (float) (amplitude * std::sin (2.0 * pi * frequency * n / rate + phase));
    return s;
}

// The sine rounded to float first, then scaled in float.
inline std::vector<float> sineFloatScaled (int length, double frequency, double rate, float amplitude)
{
    std::vector<float> s ((size_t) length);
    for (int n = 0; n < length; ++n)
        s[(size_t) n] = amplitude * (float) std::sin (2.0 * pi * frequency * n / rate);
    return s;
}

// The float-scaled sine on every channel; channel c starts phasePerChannel * c later in phase.
inline juce::AudioBuffer<float> sineBuffer (int channels, int samples, double frequency, double rate, float amplitude,
                                            double phase = 0.0, double phasePerChannel = 0.0)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (
                c, i, amplitude * (float) std::sin (2.0 * pi * frequency * i / rate + phase + phasePerChannel * c));
    return buffer;
}

// Uniform noise in [-amplitude, amplitude) from a 32-bit linear congruential generator, in double.
inline std::vector<float> lcgNoise (int length, double amplitude, std::uint32_t seed)
{
    std::vector<float> s ((size_t) length);
    for (auto& v : s)
    {
        seed = seed * 1664525u + 1013904223u;
        v = (float) (amplitude * ((double) (seed >> 8) * (2.0 / 16777216.0) - 1.0));
    }
    return s;
}

// The same noise scaled to a given RMS.
inline std::vector<float> lcgNoiseRms (int length, double rms, std::uint32_t seed)
{
    return lcgNoise (length, rms * std::sqrt (3.0), seed);
}

// The generator's noise worked in float.
inline std::vector<float> lcgNoiseFloat (int length, float amplitude, std::uint32_t seed)
{
    std::vector<float> s ((size_t) length);
    for (auto& v : s)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    return s;
}

// The float noise channel after channel, one generator running through the whole buffer.
inline juce::AudioBuffer<float> lcgNoiseFloatBuffer (int channels, int samples, std::uint32_t seed, float amplitude)
{
    juce::AudioBuffer<float> block (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            block.setSample (ch, i, amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f));
        }
    return block;
}

// Uniform noise in [-amplitude, amplitude) from std::mt19937 drawn as float.
inline std::vector<float> uniformNoise (int length, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    std::vector<float> s ((size_t) length);
    for (auto& v : s)
        v = d (rng);
    return s;
}

// The same generator drawn as double, then rounded to float.
inline std::vector<float> uniformNoiseDoubleDraws (int length, double amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> d (-amplitude, amplitude);
    std::vector<float> s ((size_t) length);
    for (auto& v : s)
        v = (float) d (rng);
    return s;
}

// Float-drawn mt19937 noise channel after channel, one generator running through the whole buffer.
inline juce::AudioBuffer<float> uniformNoiseBuffer (int channels, int samples, float amplitude, unsigned seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, d (rng));
    return buffer;
}

inline std::vector<float> impulseAt (int length, int position, float height)
{
    std::vector<float> s ((size_t) length, 0.0f);
    s[(size_t) position] = height;
    return s;
}

constexpr size_t toEnd = std::numeric_limits<size_t>::max();

inline double rms (const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * (double) s[i];
    return std::sqrt (sum / (double) std::max<size_t> (1, to - from));
}

inline double peak (const std::vector<float>& s, size_t from = 0, size_t to = toEnd)
{
    double p = 0.0;
    for (size_t i = from; i < std::min (to, s.size()); ++i)
        p = std::max (p, (double) std::abs (s[i]));
    return p;
}

// Index of the sample of largest magnitude (the first, on a tie).
inline int peakIndex (const std::vector<float>& s)
{
    int best = 0;
    for (int i = 1; i < (int) s.size(); ++i)
        if (std::abs (s[(size_t) i]) > std::abs (s[(size_t) best]))
            best = i;
    return best;
}

// Largest sample-to-sample step, where a click shows.
inline float largestJump (const std::vector<float>& s, size_t from = 0, size_t to = toEnd)
{
    float jump = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, s.size()); ++i)
        jump = std::max (jump, std::abs (s[i] - s[i - 1]));
    return jump;
}

inline bool allFinite (const std::vector<float>& s)
{
    return std::all_of (s.begin(), s.end(), [] (float v) { return std::isfinite (v); });
}

// One channel over [start, end); end < 0 means to the end.
inline float peak (const juce::AudioBuffer<float>& b, int channel, int start = 0, int end = -1)
{
    if (end < 0)
        end = b.getNumSamples();
    float p = 0.0f;
    for (int i = start; i < end; ++i)
        p = std::max (p, std::abs (b.getSample (channel, i)));
    return p;
}

// Every channel from `from` on.
inline float peakOf (const juce::AudioBuffer<float>& b, int from = 0)
{
    float p = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < b.getNumSamples(); ++i)
            p = std::max (p, std::abs (b.getSample (ch, i)));
    return p;
}

// Peak between the samples, from `from` on: four times oversampled with a steep linear-phase filter.
inline float truePeak (const juce::AudioBuffer<float>& buffer, int from)
{
    juce::dsp::Oversampling<float> oversampler ((size_t) buffer.getNumChannels(), 2,
                                                juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true);
    oversampler.initProcessing ((size_t) buffer.getNumSamples());

    juce::AudioBuffer<float> copy (buffer);
    juce::dsp::AudioBlock<float> block (copy);
    auto up = oversampler.processSamplesUp (block);

    const int skip = 4 * from + 4 * (int) std::ceil (oversampler.getLatencyInSamples());
    float peak = 0.0f;

    for (size_t c = 0; c < up.getNumChannels(); ++c)
        for (size_t i = (size_t) skip; i < up.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (up.getSample ((int) c, (int) i)));

    return peak;
}

// Every channel over [from, from + length); length < 0 means to the end.
inline double rmsOf (const juce::AudioBuffer<float>& b, int from = 0, int length = -1)
{
    if (length < 0)
        length = b.getNumSamples() - from;
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < from + length; ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    const int count = length * b.getNumChannels();
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

inline double rms (const juce::AudioBuffer<float>& b, int channel, int start = 0, int end = -1)
{
    if (end < 0)
        end = b.getNumSamples();
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (sum / std::max (1, end - start));
}

// One channel over [start, end); end < 0 means to the end.
inline float largestJump (const juce::AudioBuffer<float>& b, int channel, int start = 0, int end = -1)
{
    if (end < 0)
        end = b.getNumSamples();
    float j = 0.0f;
    for (int i = std::max (start, 1); i < end; ++i)
        j = std::max (j, std::abs (b.getSample (channel, i) - b.getSample (channel, i - 1)));
    return j;
}

inline int peakIndex (const juce::AudioBuffer<float>& b, int channel)
{
    int best = 0;
    for (int i = 1; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > std::abs (b.getSample (channel, best)))
            best = i;
    return best;
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite (b.getSample (ch, i)))
                return false;
    return true;
}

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

inline double toDb (double ratio)
{
    return 20.0 * std::log10 (std::max (ratio, 1e-30));
}

inline double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

// The gain rounded to float, for tests that compare against float levels exactly.
inline float dbToFloatGain (double db)
{
    return (float) dbToGain (db);
}
} // namespace kolvaray::testsig

#include "RoomNetwork.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr double twoPi = 6.283185307179586;

    std::complex<double> sectionResponse (const std::array<double, 5>& c, std::complex<double> w) noexcept
    {
        return (c[0] + c[1] * w + c[2] * w * w) / (1.0 + c[3] * w + c[4] * w * w);
    }
} // namespace

float roomSizeScale (float volume) noexcept
{
    return std::clamp (0.85f * std::cbrt (volume / 632.0f), 0.45f, 1.5f);
}

std::array<double, 5> designRbjShelf (bool high, double fs, double f, double gain) noexcept
{
    const double fc = std::min (std::max (f, 10.0), 0.45 * fs);
    const double A = std::sqrt (std::max (gain, 1e-6));
    const double w = twoPi * fc / fs;
    const double cs = std::cos (w);
    const double t = std::sin (w) * 0.5 * std::sqrt (2.0) * 2.0 * std::sqrt (A);

    if (!high)
    {
        const double a0 = (A + 1) + (A - 1) * cs + t;
        return {A * ((A + 1) - (A - 1) * cs + t) / a0, 2 * A * ((A - 1) - (A + 1) * cs) / a0,
                A * ((A + 1) - (A - 1) * cs - t) / a0, -2 * ((A - 1) + (A + 1) * cs) / a0,
                ((A + 1) + (A - 1) * cs - t) / a0};
    }

    const double a0 = (A + 1) - (A - 1) * cs + t;
    return {A * ((A + 1) + (A - 1) * cs + t) / a0, -2 * A * ((A - 1) + (A + 1) * cs) / a0,
            A * ((A + 1) + (A - 1) * cs - t) / a0, 2 * ((A - 1) - (A + 1) * cs) / a0,
            ((A + 1) - (A - 1) * cs - t) / a0};
}

RoomCore::RoomCore() noexcept
{
    for (auto& c : coefficients)
        c = {1.0, 0.0, 0.0, 0.0, 0.0};
}

void RoomCore::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    ratio = (float) (sampleRate / 48000.0);

    for (int k = 0; k < numLines; ++k)
    {
        lines[k].prepare (pow2Size (
            (std::uint32_t) (12.0f * ratio) + (std::uint32_t) (1.5f * (float) reverbLineLength[k] * ratio) + 24u, 16u));

        const int dA = (int) ((float) reverbAllpassLengthA[k] * ratio);
        baseA[k] = dA;
        allpassA[k].line.prepare (pow2Size ((std::uint32_t) dA + 14u));
        allpassA[k].delay = std::max (2, dA);
        allpassA[k].g = 0.6f;

        const int dB = (int) ((float) reverbAllpassLengthB[k] * ratio);
        baseB[k] = dB;
        allpassB[k].line.prepare (pow2Size ((std::uint32_t) dB + 14u));
        allpassB[k].delay = std::max (2, dB);
        allpassB[k].g = 0.6f;

        lfoIncrement[k] = (float) (2.0 * (0.29 * std::pow (1.6180339887, k * 0.25) / sampleRate));
        lfoPhase[k] = 0.17f * (float) k - 1.0f;

        current[k] = target[k] = (float) reverbLineLength[k] * ratio;
    }

    reset();
}

void RoomCore::reset() noexcept
{
    std::fill (std::begin (designInputs), std::end (designInputs), -1.0f);
    for (int k = 0; k < numLines; ++k)
    {
        lines[k].clear();
        allpassA[k].line.clear();
        allpassB[k].line.clear();
        shelves[k].clear();
        shelves[numLines + k].clear();
        current[k] = target[k];
    }
}

float RoomCore::cubicRead (int k, float d) const noexcept
{
    const auto& line = lines[k];
    const auto i = (std::uint32_t) d;
    const float f = d - (float) i;
    const float x0 = line.at (i - 1u);
    const float x1 = line.at (i);
    const float x2 = line.at (i + 1u);
    const float x3 = line.at (i + 2u);
    return (((x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3) + (1.5f * (x1 - x2) + 0.5f * (x3 - x0)) * f) * f +
            0.5f * (x2 - x0)) *
               f +
           x1;
}

RoomCore::Output RoomCore::process (float inL, float inR) noexcept
{
    float t[numLines];
    float o[numLines];
    float y[numLines];

    const float depth = 12.0f * ratio;
    for (int k = 0; k < numLines; ++k)
    {
        current[k] += (target[k] - current[k]) * 0.0004f;
        lfoPhase[k] += lfoIncrement[k];
        if (lfoPhase[k] > 1.0f)
            lfoPhase[k] -= 2.0f;
        modulated[k] = current[k] + 4.0f * lfoPhase[k] * (1.0f - std::abs (lfoPhase[k])) * depth;
        const float top = std::max (1.0f, (float) lines[k].mask - 4.0f);
        t[k] = cubicRead (k, std::clamp (std::max (2.0f, modulated[k]), 1.0f, top));
    }

    const float off = std::max (0.0f, current[0] - (12.0f * ratio + 4.0f));
    for (int k = 0; k < numLines; ++k)
    {
        const float top = std::max (1.0f, (float) lines[k].mask - 4.0f);
        o[k] = cubicRead (k, std::clamp (std::max (1.0f, modulated[k] - off), 1.0f, top));
        y[k] = gain[k] * shelves[numLines + k].process (shelves[k].process (t[k]));
    }

    hadamard8 (y);
    for (int k = 0; k < numLines; ++k)
        y[k] = allpassB[k].step (allpassA[k].step (y[k]));

    lines[0].write (y[0] + inL);
    lines[1].write (y[1] - inR);
    lines[2].write (y[2] + inL);
    lines[3].write (y[3] + inR);
    lines[4].write (y[4] - inL);
    lines[5].write (y[5] + inR);
    lines[6].write (y[6] + inL);
    lines[7].write (y[7] - inR);

    return {(o[0] - o[2] + o[5] - o[7]) * normaliser * 0.5f, (o[1] - o[3] + o[4] - o[6]) * normaliser * 0.5f};
}

void computeRoomDecay (RoomCore& core, float sizeScale, float rt60, float lfHz, float lfRatio, float hfHz,
                       float hfRatio, float density) noexcept
{
    const float inputs[7] = {sizeScale, rt60, lfHz, lfRatio, hfHz, hfRatio, density};
    if (std::equal (std::begin (inputs), std::end (inputs), std::begin (core.designInputs)))
        return;
    std::copy (std::begin (inputs), std::end (inputs), std::begin (core.designInputs));

    const double fs = core.sampleRate;
    const float s = std::clamp (sizeScale, 0.4f, 1.5f);
    const float T = std::clamp (rt60, 0.1f, 12.0f);
    const float TL = T * std::clamp (lfRatio, 0.1f, 2.0f);
    const float TH = T * std::clamp (hfRatio, 0.1f, 2.0f);
    const float ac = std::clamp (density * 0.7f / 0.85f, 0.0f, 0.78f);

    auto loopGain = [fs] (double loop, double seconds)
    { return std::min (0.9995, std::pow (10.0, -3.0 * loop / (fs * seconds))); };

    double loopSum = 0.0;
    for (int k = 0; k < RoomCore::numLines; ++k)
    {
        core.target[k] = s * (float) reverbLineLength[k] * core.ratio;
        const float L = (float) (core.baseA[k] + core.baseB[k]) + core.target[k];
        core.loopLength[k] = L;
        loopSum += L;

        const double gM = loopGain (L, T);

        const double fLow = std::min (std::max ((double) std::clamp (lfHz, 20.0f, 4000.0f), 10.0), 0.45 * fs);
        const double gL = loopGain (L, TL);
        core.coefficients[k] = designRbjShelf (false, fs, fLow, std::max (gL / gM, 1e-6));

        const double fHigh = std::min (std::max ((double) std::clamp (hfHz, 500.0f, 20000.0f), 10.0), 0.45 * fs);
        const double gH = loopGain (L, TH);
        core.coefficients[RoomCore::numLines + k] = designRbjShelf (true, fs, fHigh, std::max (gH / gM, 1e-6));

        core.gain[k] = (float) gM;

        double m = 0.0;
        for (int i = 0; i <= 40; ++i)
        {
            const double f = 10.0 * std::pow (2400.0, i / 40.0);
            if (f >= 0.5 * fs)
                break;
            const double w = -twoPi * f / fs;
            m = std::max (m, std::abs (RoomModel::responseAt (core, k, {std::cos (w), std::sin (w)})));
        }
        if (m > 0.9995)
            core.gain[k] = (float) (core.gain[k] * 0.9995 / m);

        for (int section : {k, RoomCore::numLines + k})
        {
            const auto& c = core.coefficients[section];
            auto& bq = core.shelves[section];
            bq.b0 = (float) c[0];
            bq.b1 = (float) c[1];
            bq.b2 = (float) c[2];
            bq.a1 = (float) c[3];
            bq.a2 = (float) c[4];
        }

        const float apCoefficient = std::clamp (ac, -0.85f, 0.85f);
        core.allpassA[k].delay = std::max (2, core.baseA[k]);
        core.allpassB[k].delay = std::max (2, core.baseB[k]);
        core.allpassA[k].g = apCoefficient;
        core.allpassB[k].g = apCoefficient;
    }

    const double meanLoop = loopSum / RoomCore::numLines;
    const double g = loopGain (meanLoop, T);
    core.normaliser = (float) std::sqrt (std::max ((1.0 - g * g) / (1.0 - 0.5 * g * g), 1e-6));
}

namespace RoomModel
{
    std::complex<double> responseAt (const RoomCore& core, int k, std::complex<double> z) noexcept
    {
        const auto w = 1.0 / z;
        return (double) core.gain[k] * sectionResponse (core.coefficients[RoomCore::numLines + k], w) *
               sectionResponse (core.coefficients[k], w);
    }
} // namespace RoomModel

} // namespace kolvaray

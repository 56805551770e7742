/*
 * Computes what the FILTER plot shows: the level in dB at one frequency for one setting.
 * filterResponseDb() picks the state-variable path for character 0 and characterResponseDb() for
 * the others. Both hold the cutoff in range, build a complex response and pass it to mixedDb(), so
 * phase survives until the dry signal has been added. No state is kept between calls. The two axis
 * helpers at the end turn frequencies into pixels and back.
 */
#include "ui/cards/tone/FilterResponse.h"
#include "dsp/base/DspMath.h"

#include "dsp/modules/FilterCharacters.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kolvaray::ui
{

namespace
{
    using Complex = std::complex<double>;
    constexpr double sqrt2 = (double) 1.41421354f; // the module's single-precision root of two
    constexpr double butterworthDamping = (double) 1.414f;

    // The mix is applied last, so the plot is what the slot outputs.
    double mixedDb (Complex h, float mix) noexcept
    {
        // The dry part is added to the complex response, so phase counts: a full notch (h = 0) at
        // mix 0.5 leaves 0.5, about -6 dB. The 1.0e-15 floor turns silence into -300 dB instead of
        // minus infinity.
        const double m = std::clamp ((double) mix, 0.0, 1.0);
        const auto out = m * h + (1.0 - m);
        return 20.0 * std::log10 (std::max (std::abs (out), 1.0e-15));
    }

    double clampedCutoff (double cutoff, double sampleRate) noexcept
    {
        // At 48 kHz the upper bound is 20000, as 0.45 x 48000 = 21600; at 22050 Hz it is 9922.5.
        // Staying below half the rate keeps the tangent in warpedS() finite and positive.
        return std::clamp (cutoff, 20.0, std::min (0.45 * sampleRate, 20000.0));
    }

    // s = jΩ of the bilinear warp, f first clamped to lowest .. 0.4999 × rate.
    Complex warpedS (double f, double fc, double sampleRate, double lowest) noexcept
    {
        // Dividing by the cutoff's own tangent makes s exactly j at f = fc, so the corner lands on
        // the cutoff despite the warp.
        const double g = std::tan (pi * fc / sampleRate);
        const double fw = std::clamp (f, lowest, 0.4999 * sampleRate);
        return {0.0, std::tan (pi * fw / sampleRate) / g};
    }

    // The numerator of one second-order section by mode; bandScale is the band-pass's s coefficient.
    Complex sectionNumerator (int mode, Complex s, double bandScale) noexcept
    {
        switch (mode)
        {
            case 1:
                return s * s;
            case 2:
                // At the cutoff s * s + 1 vanishes, so a band-pass whose bandScale equals the
                // denominator's damping peaks at exactly 1.
                return bandScale * s;
            case 3:
                return s * s + 1.0;
            default:
                return 1.0;
        }
    }

    Complex ladderResponse (int mode, double f, double fc, float reso, float drive, double sampleRate) noexcept
    {
        const double a = std::exp (-2.0 * pi * fc / sampleRate);
        // With this gain a stage passes DC at 1, because the two weights below add up to 1 and p /
        // (1 - a) = 1. The high-pass tap relies on it: 1 - stage is then 0 at DC.
        const double p = 1.0 - a;
        // b runs from 1.0 without drive to 1.2 at 24 and above.
        const double b = 0.96 + 0.04 * (1.0 + 5.0 * std::clamp ((double) drive / 24.0, 0.0, 1.0));
        const double r = 4.0 * (0.1 + 0.98 * std::clamp ((double) reso, 0.0, 1.0));
        const double k = r / ((0.6103 * std::pow (b, -2.642) + 0.3903) * b);

        const double w = 2.0 * pi * std::clamp (f, 1.0, 0.4999 * sampleRate) / sampleRate;
        const auto zInv = std::polar (1.0, -w);
        const auto stage = p * (0.76923076923 + 0.23076923077 * zInv) / (1.0 - a * zInv);
        const auto stage2 = stage * stage;
        const auto stage4 = stage2 * stage2;

        // The drive compensation reaches only the input path; for small signals the loop gain is r.
        const double passband = mode == 1 ? 0.0 : 0.5;
        // LP and BP feed half of k forward to offset the bass lost to feedback. At reso 0 without
        // drive, r = 0.4 and the LP's DC gain is 1.2 x 1.2 / 1.4, about 1.03; at reso 1 it is
        // about 0.71.
        const auto loop = (1.0 + passband * k) / (1.0 + r * zInv * stage4);

        const auto high = 1.0 - stage;
        Complex tap;
        switch (mode)
        {
            case 1:
                tap = (high * high) * (high * high);
                break;
            case 2:
                tap = stage2 * high * high;
                break;
            default: // a LADDER has no notch: it runs NOTCH as LP
                tap = stage4;
                break;
        }

        return 1.2 * loop * tap;
    }

    Complex ms20Response (int mode, double f, double fc, float reso, double sampleRate) noexcept
    {
        const auto s = warpedS (f, fc, sampleRate, 1.0);
        // The damping 2 - q falls from 1.414 at reso 0 to -0.06 at reso 1, crossing zero near reso
        // 0.92, where the peak is highest.
        const double q = 0.586 + 1.474 * std::sqrt (std::clamp ((double) reso, 0.0, 1.0));
        const auto d = s * s + (2.0 - q) * s + 1.0;

        if (mode == 2)
            return (s * s / (s * s + butterworthDamping * s + 1.0)) / d;

        return sectionNumerator (mode, s, 0.0) / d;
    }

    Complex formantResponse (double f, double cutoff, float reso, double sampleRate) noexcept
    {
        const double v = (double) cutoffToVowelPosition ((float) cutoff);
        // Capped at 3 so that position 4 reads entries 3 and 4 with t = 1 and i + 1 stays in the
        // table.
        const int i = std::min ((int) v, 3);
        const double t = v - (double) i;
        const auto& lo = vowelFormantTable[i];
        const auto& hi = vowelFormantTable[i + 1];
        // Interpolated by ratio, so t = 0.5 gives the geometric mean of the two formants.
        const double f1 = (double) lo.f1 * std::pow ((double) hi.f1 / (double) lo.f1, t);
        const double f2 = (double) lo.f2 * std::pow ((double) hi.f2 / (double) lo.f2, t);
        // The damping goes from 0.25 at reso 0 to 0.03125 at reso 1; each resonator still peaks at
        // 1.
        const double d = 1.0 / (4.0 * std::pow (8.0, std::clamp ((double) reso, 0.0, 1.0)));
        const double warped = std::tan (pi * std::clamp (f, 1.0, 0.4999 * sampleRate) / sampleRate);

        const auto resonator = [&] (double centre)
        {
            const Complex s{0.0, warped / std::tan (pi * std::clamp (centre, 20.0, 0.45 * sampleRate) / sampleRate)};
            return d * s / (s * s + d * s + 1.0);
        };

        return 2.0 * (resonator (f1) + 0.7 * resonator (f2));
    }
} // namespace

double svfResponseDb (int mode, int slope, double f, double cutoff, float reso, float mix, double sampleRate,
                      bool expResonance) noexcept
{
    const double r = std::clamp ((double) reso, 0.0, 1.0);
    // Both laws end at a damping of 0.05. At r = 0.5 the linear one gives 1.0 and the exponential
    // one about 0.27; the linear one reaches its floor at r = 0.975.
    const double k = expResonance ? 1.4142135 * std::pow (0.03535534, r) : std::max (2.0 * (1.0 - r), 0.05);
    const auto s = warpedS (f, clampedCutoff (cutoff, sampleRate), sampleRate, 0.0);

    auto h = sectionNumerator (mode, s, k) / (s * s + k * s + 1.0);
    const auto further = sectionNumerator (mode, s, sqrt2) / (s * s + sqrt2 * s + 1.0);

    // Only the first section carries the resonance. Slope 0 adds nothing and slope 3 multiplies in
    // three more sections.
    for (int i = 0; i < std::clamp (slope, 0, 3); ++i)
        h *= further;

    return mixedDb (h, mix);
}

double characterResponseDb (int character, int mode, double f, double cutoff, float reso, float drive, float mix,
                            double sampleRate) noexcept
{
    const double fc = clampedCutoff (cutoff, sampleRate);

    switch (character)
    {
        case 1:
            return mixedDb (ladderResponse (mode, f, fc, reso, drive, sampleRate), mix);
        case 2:
            return mixedDb (ms20Response (mode, f, fc, reso, sampleRate), mix);
        default:
            return mixedDb (formantResponse (f, fc, reso, sampleRate), mix);
    }
}

double filterResponseDb (int character, int mode, int slope, double f, double cutoff, float reso, float drive,
                         float mix, bool expResonance) noexcept
{
    if (character == 0)
        return svfResponseDb (mode, slope, f, cutoff, reso, mix, filterModelRate, expResonance);

    return characterResponseDb (character, mode, f, cutoff, reso, drive, mix, filterModelRate);
}

double logAxisPixel (const FreqAxis& axis, double value) noexcept
{
    return (double) freqToX (axis, (float) std::clamp (value, (double) axis.loHz, (double) axis.hiHz));
}

double logAxisValue (const FreqAxis& axis, double pixel) noexcept
{
    const double lo = axis.loHz, hi = axis.hiHz;
    // The 0.001 floor avoids a division by zero on an axis without width. Halfway along 20 Hz to
    // 20 kHz, t = 0.5 gives about 632 Hz.
    const double t = std::clamp ((pixel - axis.x0) / std::max ((double) axis.x1 - axis.x0, 0.001), 0.0, 1.0);
    return lo * std::pow (hi / lo, t);
}

} // namespace kolvaray::ui

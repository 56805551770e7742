/*
 * Turns an EQ band's type, frequency, gain, Q and slope into biquad coefficients, scaled so that
 * a0 is 1 and need not be stored. designCascade limits the request, picks the shelf, bell or cut
 * formula and fills the sections from the front. copyCascadeKeepingState then moves such a design
 * into a cascade that is already filtering, whose memories must survive.
 */
#include "BiquadCascade.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };

    // Starts from a fresh section, so the filter memories are zeroed too; the floats are rounded
    // from the same doubles.
    void store (BiquadSection& s, const Coefficients& c) noexcept
    {
        s = makeBiquadSection();
        s.b0d = c.b0;
        s.b1d = c.b1;
        s.b2d = c.b2;
        s.a1d = c.a1;
        s.a2d = c.a2;
        s.b0 = (float) c.b0;
        s.b1 = (float) c.b1;
        s.b2 = (float) c.b2;
        s.a1 = (float) c.a1;
        s.a2 = (float) c.a2;
    }

    // k = 1 gives the low shelf; k = -1 flips the cosine terms and mirrors it into the high shelf.
    // The shelf settles at a gain of A squared.
    Coefficients shelf (double w, double A, double k) noexcept
    {
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / 2.0 * std::sqrt (2.0);
        const double beta = 2.0 * std::sqrt (A) * alpha;
        const double P = (A + 1.0) - (A - 1.0) * k * cw;
        const double Q = (A + 1.0) + (A - 1.0) * k * cw;
        const double n = 1.0 / (Q + beta);
        return {A * (P + beta) * n, 2.0 * k * A * ((A - 1.0) - (A + 1.0) * k * cw) * n, A * (P - beta) * n,
                -2.0 * k * ((A - 1.0) + (A + 1.0) * k * cw) * n, (Q - beta) * n};
    }

    // At the centre frequency the gain is (alpha * A) / (alpha / A), which is A squared. With A =
    // 1 numerator and denominator match, so a 0 dB bell passes its input unchanged.
    Coefficients bell (double w, double A, double q) noexcept
    {
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        const double n = 1.0 / (1.0 + alpha / A);
        return {(1.0 + alpha * A) * n, -2.0 * cw * n, (1.0 - alpha * A) * n, -2.0 * cw * n, (1.0 - alpha / A) * n};
    }

    // The tangent cancels the bilinear transform's frequency warping, so the corner lands on w. At
    // a quarter of the sample rate K is 1, and the low-pass becomes b0 = b1 = 0.5 with a1 = 0.
    Coefficients firstOrder (double w, bool highPass) noexcept
    {
        const double K = std::tan (w / 2.0);
        const double n = 1.0 / (K + 1.0);
        if (highPass)
            return {n, -n, 0.0, (K - 1.0) * n, 0.0};
        return {K * n, K * n, 0.0, (K - 1.0) * n, 0.0};
    }

    Coefficients secondOrder (double w, double q, bool highPass) noexcept
    {
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / (2.0 * q);
        const double n = 1.0 / (1.0 + alpha);
        if (highPass)
            return {(1.0 + cw) / 2.0 * n, -(1.0 + cw) * n, (1.0 + cw) / 2.0 * n, -2.0 * cw * n, (1.0 - alpha) * n};
        return {(1.0 - cw) / 2.0 * n, (1.0 - cw) * n, (1.0 - cw) / 2.0 * n, -2.0 * cw * n, (1.0 - alpha) * n};
    }

    // Butterworth pole Qs in ascending order; 0 marks the leading first-order section of odd orders.
    struct CutLayout
    {
        int order;
        int sections;
        double q[BiquadCascade::maxSections];
    };

    // Each row's sections together are 3 dB down at the corner: for order 4, 0.541 * 1.307 =
    // 0.707. Every order slopeDbPerOctave can yield needs a row here.
    constexpr CutLayout cutLayouts[] = {
        {1, 1, {0.0}},
        {2, 1, {0.70710678}},
        {3, 2, {0.0, 1.0}},
        {4, 2, {0.5411961, 1.30656296}},
        {6, 3, {0.51763809, 0.70710678, 1.93185165}},
        {8, 4, {0.50979558, 0.60134489, 0.89997622, 2.56291545}},
    };
} // namespace

// Out-of-range values count as bells too, matching the fall-through in designCascade.
bool isBellBand (int band) noexcept
{
    return !(band == BandType::lowCut || band == BandType::lowShelf || band == BandType::highShelf ||
             band == BandType::highCut);
}

const char* eqBandShortName (int band) noexcept
{
    static constexpr const char* names[] = {"LC", "LS", "1", "2", "3", "4", "HS", "HC"};
    return names[std::clamp (band, 0, 7)];
}

int slopeDbPerOctave (int slopeIndex) noexcept
{
    static constexpr int slopes[] = {6, 12, 18, 24, 36, 48};
    return slopes[std::clamp (slopeIndex, 0, 5)];
}

BiquadSection makeBiquadSection() noexcept
{
    return {};
}

BiquadCascade initCascade() noexcept
{
    return {};
}

void designCascade (BiquadCascade& cascade, int bandType, const CascadeRequest& request, double sampleRate) noexcept
{
    cascade = initCascade();

    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Staying below half the sample rate keeps w under pi, where the tangent and sine used by the
    // formulas stay finite and positive.
    const double f = request.frequency < 10.0f ? 10.0 : std::min ((double) request.frequency, 0.49 * rate);
    const double w = 2.0 * pi * f / rate;
    // Divided by 40 rather than 20 because the formulas reach A squared: +12 dB gives A = 1.995
    // and a gain of 3.98.
    const double A = std::pow (10.0, (double) request.gainDb / 40.0);

    if (bandType == BandType::lowShelf || bandType == BandType::highShelf)
    {
        store (cascade.sections[0], shelf (w, A, bandType == BandType::lowShelf ? 1.0 : -1.0));
        cascade.count = 1;
        return;
    }

    if (bandType != BandType::lowCut && bandType != BandType::highCut)
    {
        const double q = std::clamp ((double) request.q, 0.1, 18.0);
        store (cascade.sections[0], bell (w, A, q));
        cascade.count = 1;
        return;
    }

    const bool highPass = bandType == BandType::lowCut;
    // Each order adds 6 dB per octave: slope index 3 is 24 dB, so order 4 and two sections.
    const int order = slopeDbPerOctave (request.slope) / 6;

    for (const auto& layout : cutLayouts)
    {
        if (layout.order != order)
            continue;

        for (int i = 0; i < layout.sections; ++i)
            store (cascade.sections[i],
                   layout.q[i] == 0.0 ? firstOrder (w, highPass) : secondOrder (w, layout.q[i], highPass));

        cascade.count = layout.sections;
        return;
    }
}

void copyCascadeKeepingState (BiquadCascade& destination, const BiquadCascade& source) noexcept
{
    // With a different section count the old memories have no matching sections, so everything is
    // taken over, the source's memories included.
    if (destination.count != source.count)
    {
        destination = source;
        return;
    }

    // The double coefficients stay behind, so after this the destination's doubles still describe
    // its earlier design.
    for (int i = 0; i < std::clamp (source.count, 0, BiquadCascade::maxSections); ++i)
    {
        auto& d = destination.sections[i];
        const auto& s = source.sections[i];
        d.b0 = s.b0;
        d.b1 = s.b1;
        d.b2 = s.b2;
        d.a1 = s.a1;
        d.a2 = s.a2;
    }
}

} // namespace kolvaray

/*
 * Computes the frequency response the AMP card plots, along with its grid, labels and live note
 * dot. For each plot frequency, ampResponseCurve adds the model's response in dB, calculated from
 * filter coefficients, to a cabinet curve measured from its impulse response, then shifts the sum
 * so its peak sits at 0 dB. Cabinet curves are cached for the process, while the model part is
 * recalculated on each call. Drawing positions all go through ampFreqToX, so grid, labels and dot
 * share one logarithmic axis.
 */
#include "ui/cards/drive/AmpResponse.h"
#include "dsp/base/DspMath.h"

#include "dsp/drive/AmpVoicing.h"
#include "dsp/drive/CabinetIrs.h"
#include "dsp/drive/DriveTables.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <tuple>

namespace kolvaray::ui
{

namespace
{
    using Complex = std::complex<double>;

    Complex unitDelay (double hz, double sampleRate) noexcept
    {
        // z^-1 on the unit circle.
        return std::polar (1.0, -twoPi * hz / sampleRate);
    }

    // Magnitude of the one-pole smoother y += a * (x - y). It is 1 at DC and a / (2 - a) at
    // Nyquist, so a = 0.5 gives 0.33 there. A coefficient of zero or less counts as a bypassed
    // stage; the formula would give silence for zero.
    double lowPassMagnitude (float a, Complex zInv) noexcept
    {
        if (a <= 0.0f)
            return 1.0;
        return std::abs ((double) a / (1.0 - (1.0 - (double) a) * zInv));
    }

    // The input minus the one-pole low-pass above: 0 at DC, and 0.67 at Nyquist for a = 0.5.
    double highPassMagnitude (float a, Complex zInv) noexcept
    {
        if (a <= 0.0f)
            return 1.0;
        return std::abs (1.0 - (double) a / (1.0 - (1.0 - (double) a) * zInv));
    }

    // Model 0 has its tone bands designed here at fixed frequencies, whereas the other models take
    // theirs from AmpVoicing. The bands run in series, so their magnitudes multiply.
    double toneStackMagnitude (const AmpControls& settings, double hz, double rate) noexcept
    {
        double magnitude = 1.0;

        for (const auto& [type, frequency, gain] :
             {std::tuple{BandType::lowShelf, 120.0f, settings.bass}, std::tuple{BandType::bell1, 650.0f, settings.mid},
              std::tuple{BandType::highShelf, 3200.0f, settings.treble}})
        {
            CascadeRequest request;
            request.frequency = frequency;
            request.gainDb = gain;
            request.q = 0.7f;
            request.slope = 3;
            request.extraA = -30.0f;

            BiquadCascade cascade;
            designCascade (cascade, type, request, rate);
            magnitude *= cascadeMagnitude (cascade, hz, rate);
        }

        return magnitude;
    }

    // One cabinet response measured over the plot's frequencies, at a third of a semitone either side too.
    AmpCurve measureCabinet (int cabinet, bool newerMark)
    {
        // Cabinets from 30 up use the balanced builder whatever the mark says; the mark only
        // decides for those below 30.
        const auto ir = !newerMark && cabinet < 30 ? buildCabinetIr (cabinet, false) : buildCabinetIrBalanced (cabinet);
        std::vector<double> samples ((size_t) ir.getNumSamples());

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (double) ir.getSample (0, (int) i);

        const double step = std::pow (2.0, 1.0 / 24.0);
        AmpCurve curve{};

        for (int i = 0; i < ampResponsePoints; ++i)
        {
            const double f = (double) ampResponseFrequency (i);
            // Averages power, not dB, over three nearby frequencies, which softens narrow notches.
            // The step factor is about 1.029, so the point at 1000 Hz also takes in about 972 and
            // 1029 Hz.
            const double power =
                (cabPowerAt (samples, f / step) + cabPowerAt (samples, f) + cabPowerAt (samples, f * step)) / 3.0;
            const double magnitude = std::sqrt (std::max (power, 0.0));
            curve[(size_t) i] = magnitude > 0.0 ? (float) std::max (20.0 * std::log10 (magnitude), -90.0) : -90.0f;
        }

        return curve;
    }
} // namespace

float ampResponseFrequency (int point) noexcept
{
    // Points are spaced evenly in log frequency: the first is 20 Hz, the last 20000 Hz, and
    // halfway lies about 632 Hz. ampCurveDbAt inverts this formula, so the two have to change
    // together.
    return 20.0f * std::pow (1000.0f, (float) point / (float) (ampResponsePoints - 1));
}

bool sameResponseKey (const AmpResponseKey& a, const AmpResponseKey& b) noexcept
{
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

double cascadeMagnitude (const BiquadCascade& cascade, double hz, double sampleRate) noexcept
{
    const auto z1 = unitDelay (hz, sampleRate);
    const auto z2 = z1 * z1;
    double magnitude = 1.0;

    // The clamp keeps the index inside the sections array whatever count says. An empty cascade
    // leaves the magnitude at 1.
    for (int i = 0; i < std::clamp (cascade.count, 0, BiquadCascade::maxSections); ++i)
    {
        const auto& s = cascade.sections[i];
        const auto numerator = std::abs ((double) s.b0 + (double) s.b1 * z1 + (double) s.b2 * z2);
        const auto denominator = std::abs (1.0 + (double) s.a1 * z1 + (double) s.a2 * z2);
        magnitude *= (double) (float) (numerator / std::max (denominator, 1.0e-30));
    }

    return magnitude;
}

// Returns the model's response without the cabinet, floored at -120 dB. For models other than 0 it
// redesigns the caller's voicing, which is left holding these settings afterwards.
float modelResponseDb (AmpVoicing& voicing, const AmpControls& settings, double hz)
{
    const int m = std::clamp ((int) settings.model, 0, numAmpModels - 1);
    const double fs = voicing.rate;
    double magnitude = 1.0;

    if (m == 0)
    {
        magnitude = toneStackMagnitude (settings, hz, fs);
    }
    else
    {
        // Has to come before the coefficients below are read, or they would belong to an earlier
        // model or setting.
        voicing.design (m, settings);
        const auto zInv = unitDelay (hz, fs);
        // How many coupling high-passes the model has in series. A magnitude of 0.9 counts as 0.81
        // for models 3 and 4, as 0.9 for 1 and 6, and as 1 for the others, since a power of 0
        // gives 1.
        const int couplingPower = (m == 3 || m == 4) ? 2 : ((m == 1 || m == 6) ? 1 : 0);

        magnitude = highPassMagnitude (voicing.inputHighPass, zInv) *
                    std::pow (highPassMagnitude (voicing.coupling, zInv), couplingPower) *
                    lowPassMagnitude (voicing.outputLowPass, zInv);

        if (m == 4)
            magnitude *= std::pow (lowPassMagnitude (voicing.stageLowPass, zInv), 2);

        if (voicing.extraBellOn)
            magnitude *= cascadeMagnitude (voicing.extraBell, hz, fs);

        if (m == 8)
            magnitude *= cascadeMagnitude (voicing.growl, hz, fs);

        for (const auto* cascade : {&voicing.bass, &voicing.mid, &voicing.treble})
            magnitude *= cascadeMagnitude (*cascade, hz, fs);
    }

    // Written as a negated comparison so that NaN takes this exit as well as zero.
    if (!(magnitude > 0.0))
        return -120.0f;
    return (float) std::max (20.0 * std::log10 (magnitude), -120.0);
}

const AmpCurve& cabinetCurve (int cabinet, bool newerMark)
{
    // Two tables for the process, filled entry by entry on first use and released at exit.
    static std::array<std::array<std::unique_ptr<AmpCurve>, numCabinets>, 2> tables;

    // An out-of-range cabinet shares the entry of the nearest valid one.
    const int c = std::clamp (cabinet, 0, numCabinets - 1);
    auto& entry = tables[newerMark ? 1 : 0][(size_t) c];

    // Measuring happens once per cabinet and mark. Filled entries are not replaced, so the
    // returned reference stays valid, but the fill takes no lock and calls have to stay on one
    // thread.
    if (entry == nullptr)
        entry = std::make_unique<AmpCurve> (measureCabinet (c, newerMark));

    return *entry;
}

AmpCurve ampResponseCurve (AmpVoicing& voicing, const AmpControls& settings, int cabinet, bool newerMark)
{
    const auto& cab = cabinetCurve (cabinet, newerMark);
    AmpCurve curve{};
    float largest = -200.0f;

    for (int i = 0; i < ampResponsePoints; ++i)
    {
        const auto value = modelResponseDb (voicing, settings, (double) ampResponseFrequency (i)) + cab[(size_t) i];
        curve[(size_t) i] = value;
        largest = std::max (largest, value);
    }

    // Only the shape is kept: with a peak of 7.5 dB, a point at -2 dB becomes -9.5 dB. Changes in
    // overall gain do not move the curve.
    for (auto& value : curve)
        value -= largest;

    return curve;
}

float ampFreqToX (juce::Rectangle<float> plot, float hz) noexcept
{
    return freqToX ({20.0f, 20000.0f, plot.getX(), plot.getRight()}, std::clamp (hz, 20.0f, 20000.0f));
}

float ampCurveDbAt (const AmpCurve& curve, float hz) noexcept
{
    const auto p = std::clamp (std::log (hz / 20.0f) / std::log (1000.0f) * (float) (ampResponsePoints - 1), 0.0f,
                               (float) (ampResponsePoints - 1));
    // Stops at the second-last point so that i + 1 stays inside the curve. At 20000 Hz t becomes 1
    // and the last point is returned exactly.
    const int i = std::min ((int) p, ampResponsePoints - 2);
    const float t = p - (float) i;
    return curve[(size_t) i] + (curve[(size_t) i + 1] - curve[(size_t) i]) * t;
}

std::vector<GridLine> ampFrequencyGrid (juce::Rectangle<float> plot)
{
    std::vector<GridLine> lines;

    for (const int hz : {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000})
    {
        const bool decade = hz == 100 || hz == 1000 || hz == 10000;
        lines.push_back ({juce::roundToInt (ampFreqToX (plot, (float) hz)), decade ? 0.09f : 0.045f});
    }

    return lines;
}

// Centres each label on its grid line, except the two ends, which are kept inside the plot. In a
// plot 300 pixels wide, "20" ends at 28 and the label for 50 would start near 27, so it is left
// out; the one for 10000 ends near 283 and is removed because the last starts at 274.
std::vector<DbLabel> ampFrequencyLabels (juce::Rectangle<float> plot, juce::Rectangle<float> labelArea)
{
    constexpr float boxWidth = 26.0f;
    std::vector<DbLabel> labels;

    for (const int hz : {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000})
    {
        DbLabel label;
        label.text = formatFreqShort ((float) hz);
        label.value = (float) hz;

        if (hz == 20)
        {
            label.bounds = {plot.getX() + 2.0f, labelArea.getY(), boxWidth, labelArea.getHeight()};
            labels.push_back (label);
            continue;
        }

        if (hz == 20000)
        {
            label.bounds = {plot.getRight() - boxWidth, labelArea.getY(), boxWidth, labelArea.getHeight()};

            // The end label stays; the one before it gives way.
            if (!labels.empty() && labels.back().bounds.getRight() + 4.0f > label.bounds.getX())
                labels.pop_back();

            labels.push_back (label);
            continue;
        }

        label.bounds = {ampFreqToX (plot, (float) hz) - boxWidth * 0.5f, labelArea.getY(), boxWidth,
                        labelArea.getHeight()};

        if (labels.empty() || labels.back().bounds.getRight() <= label.bounds.getX())
            labels.push_back (label);
    }

    return labels;
}

AmpLiveDot ampLiveDot (juce::Rectangle<float> plot, const AmpCurve* curve, bool noteValid, float hz)
{
    AmpLiveDot dot;

    // Without a valid note, a curve or a frequency on the axis, the default dot is returned. The
    // negated range test also rejects NaN.
    if (!noteValid || curve == nullptr || !(hz >= 20.0f && hz <= 20000.0f))
        return dot;

    dot.shown = true;
    dot.hz = hz;
    dot.db = ampCurveDbAt (*curve, hz);

    const DbAxis axis{ampPlotTopDb, ampPlotBottomDb, plot.getY(), plot.getBottom(), 0.0f, 0.0f};
    dot.centre = {ampFreqToX (plot, hz), dbToPixel (axis, dot.db)};
    // The label sits up and to the right of the dot, limited so the 130-pixel box ends 2 pixels
    // before the plot's right edge and never starts above its top. With the edge at 400, a dot at
    // 350 gets its box at 268, not 360.
    dot.labelBox = {std::min (dot.centre.x + 10.0f, plot.getRight() - 132.0f),
                    std::max (dot.centre.y - 22.0f, plot.getY()), 130.0f, 14.0f};

    const auto frequency =
        formatFrequency (hz, {.decimals = 2, .decimalsFrom10k = 2, .singlePrecision = true, .halvesToEven = true});
    dot.label = frequency + "  " + juce::String (dot.db, 1) + " dB";
    return dot;
}

} // namespace kolvaray::ui

/*
 * Computes the notch curve in closed form and without state: one first-order allpass is raised to
 * the stage count, the feedback loop is closed around that chain, and the dry signal is mixed in
 * before the level is taken in dB.
 */
#include "ui/cards/tone/PhaserResponse.h"
#include "dsp/base/DspMath.h"

#include "dsp/modules/PhaserCore.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kolvaray::ui
{

namespace
{
    constexpr float highestCentre = 16000.0f;
} // namespace

double phaserFeedbackGain (float feedback) noexcept
{
    const double b = std::clamp ((double) feedback, -0.95, 0.95);
    // The loop peaks at 1 / (1 - |b|), so this gain holds the wet level to 1.8 or less: at 0.95 it
    // is 0.09 x 20.
    return std::min (1.8 * (1.0 - std::abs (b)), 1.0);
}

double phaserResponseDb (double fc, int stagesIndex, float feedback, float mix, double sampleRate, double f) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // tan reaches infinity at Nyquist; the card's centre never goes near it, but a caller's might.
    const double centre = std::clamp (std::isfinite (fc) ? fc : 1000.0, 1.0, 0.4999 * rate);
    const double t = std::tan (pi * centre / rate);
    const double c = (t - 1.0) / (t + 1.0);
    const auto zInv = std::polar (1.0, -2.0 * pi * (std::isfinite (f) ? f : 0.0) / rate);

    // The magnitude is 1 and the phase at the centre is -90 degrees, so two stages invert there
    // and cancel an equal dry part.
    const auto allpass = (c + zInv) / (1.0 + c * zInv);
    std::complex<double> chain = 1.0;
    for (int i = 0; i < phaserStageTable[std::clamp (stagesIndex, 0, 4)]; ++i)
        chain *= allpass;

    const double b = std::clamp ((double) feedback, -0.95, 0.95);
    const auto h = phaserFeedbackGain (feedback) * chain / (1.0 - b * zInv * zInv * chain);

    const double m = std::clamp ((double) mix, 0.0, 1.0);
    const auto out = m * h + (1.0 - m);
    return 20.0 * std::log10 (std::max (std::abs (out), 0.0001));
}

float phaserShownCentre (float centreHz, float settingHz, double sampleRate) noexcept
{
    const float top = std::min (0.45f * (float) sampleRate, highestCentre);
    const float value = std::isfinite (centreHz) ? centreHz : settingHz;
    // The inner max keeps the bounds in order at very low rates.
    return std::clamp (std::isfinite (value) ? value : 20.0f, 20.0f, std::max (top, 20.0f));
}

} // namespace kolvaray::ui

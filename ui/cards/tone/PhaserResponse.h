#pragma once

// The PHASER card's notch curve: the magnitude response of the phaser's allpass chain at one centre, with its
// feedback and dry/wet mix. Pure; the card evaluates it once per pixel column at every paint.

namespace kolvaray::ui
{

// The level in dB at f Hz: stagesIndex 0..4 picks 2, 4, 6, 8 or 12 first-order allpasses at the centre fc; the
// feedback (-0.95..0.95) closes through two samples of delay. Never below -80 dB, never NaN.
double phaserResponseDb (double fc, int stagesIndex, float feedback, float mix, double sampleRate, double f) noexcept;

// The curve's input gain before the feedback: 1 up to |feedback| 4/9, falling to 0.09 at 0.95.
double phaserFeedbackGain (float feedback) noexcept;

// Where the card shows a centre: within 20 Hz .. min(0.45 x rate, 16 kHz), the setting for a value that is not
// a number. The module's sweep stays in that range; a value beyond it would put the notch past the curve's
// Nyquist.
float phaserShownCentre (float centreHz, float settingHz, double sampleRate) noexcept;

} // namespace kolvaray::ui

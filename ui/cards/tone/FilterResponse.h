#pragma once

// The FILTER card's response model: the magnitude response of the FILTER module's four characters for a
// setting, as the slot outputs it (the module's dry/wet mix included). Analog prototypes through the bilinear
// warp (a discrete one-pole ladder for the LADDER) at a fixed 48 kHz, whatever rate the module runs at, so the
// plot does not move with the host's rate. Pure functions; the card evaluates them on the message thread.

#include "ui/cards/framework/CardAxes.h"

namespace kolvaray::ui
{

// The rate the model is evaluated at.
inline constexpr double filterModelRate = 48000.0;

// The level in dB at f Hz of a setting (character 0 SVF, 1 LADDER, 2 MS-20, 3 FORMANT; mode 0 LP, 1 HP, 2 BP,
// 3 NOTCH; slope 0..3 for 12..48 dB/oct). expResonance selects the SVF's exponential resonance law.
double filterResponseDb (int character, int mode, int slope, double f, double cutoff, float reso, float drive,
                         float mix, bool expResonance) noexcept;

double svfResponseDb (int mode, int slope, double f, double cutoff, float reso, float mix, double sampleRate,
                      bool expResonance) noexcept;

// Characters 1 to 3.
double characterResponseDb (int character, int mode, double f, double cutoff, float reso, float drive, float mix,
                            double sampleRate) noexcept;

// The pixel of a frequency on a logarithmic axis, the value clamped to the axis.
double logAxisPixel (const FreqAxis& axis, double value) noexcept;
// The frequency at a pixel, clamped to the axis.
double logAxisValue (const FreqAxis& axis, double pixel) noexcept;

} // namespace kolvaray::ui

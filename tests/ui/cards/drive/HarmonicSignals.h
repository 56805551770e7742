#pragma once

#include "ui/cards/drive/HarmonicAnalyzer.h"

#include <cmath>
#include <initializer_list>
#include <vector>

// Synthetic notes for the harmonic analyzer: a fundamental and chosen harmonics at chosen levels.
namespace kolvaray::testing
{

struct Partial
{
    int harmonic;
    double levelDb; // dBFS of that harmonic's peak
};

inline std::vector<float> note (double f0, double rate, int length, std::initializer_list<Partial> partials)
{
    std::vector<float> s ((size_t) length, 0.0f);

    for (const auto& p : partials)
    {
        const double amplitude = std::pow (10.0, p.levelDb / 20.0);
        const double phase = 0.7 * p.harmonic; // not in phase, as a real stage's harmonics are not

        for (int n = 0; n < length; ++n)
            s[(size_t) n] += (float) (amplitude * std::sin (6.283185307179586 * p.harmonic * f0 * n / rate + phase));
    }

    return s;
}

inline std::vector<float> scaled (std::vector<float> s, double gain)
{
    for (auto& x : s)
        x = (float) (x * gain);
    return s;
}

// An analyzer at the cards' settings that has run exactly one analysis of input and output.
inline ui::HarmonicResult analyseOnce (ui::HarmonicAnalyzer& analyzer, const std::vector<float>& input,
                                       const std::vector<float>& output, double rate)
{
    analyzer.prepare ({}, rate);
    analyzer.push (input.data(), output.data(), analyzer.getFftSize());
    return analyzer.getResult();
}

} // namespace kolvaray::testing

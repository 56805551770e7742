#include "dsp/drive/HarmonicTap.h"
#include "ui/cards/drive/HarmonicAnalyzer.h"
#include "ui/cards/drive/HarmonicPopup.h"

#include "UiBench.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using kolvaray::HarmonicTap;
using kolvaray::ui::HarmonicAnalyzer;

constexpr double sampleRate = 48000.0;

// A driven note: a fundamental with a train of harmonics, so the search and refinement have work to do.
std::vector<float> drivenNote (int length)
{
    std::vector<float> s ((size_t) length);
    for (int n = 0; n < length; ++n)
    {
        double x = 0.0;
        for (int h = 1; h <= 12; ++h)
            x += std::sin (2.0 * 3.14159265358979 * 220.0 * h * n / sampleRate) / (h * h);
        s[(size_t) n] = (float) (0.5 * x);
    }
    return s;
}

// One analysis: two 8192-point magnitude transforms, the harmonic search and one history frame.
void harmonicAnalysisStep (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto input = drivenNote (8192);
    HarmonicAnalyzer analyzer;
    analyzer.prepare ({}, sampleRate);
    analyzer.push (input.data(), input.data(), (int) input.size());

    for (auto _ : state)
    {
        analyzer.analyseBlock();
        benchmark::DoNotOptimize (analyzer.getResult());
    }
}
BENCHMARK (harmonicAnalysisStep)->Unit (benchmark::kMicrosecond);

// A card's 33 ms share at 48 kHz: pull 1584 new samples from a module's tap, one or two analyses.
void harmonicTapPull33ms (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr int perTick = 1584;
    HarmonicTap tap;
    tap.prepare (sampleRate, perTick);
    tap.readers.store (1);
    const auto note = drivenNote (perTick);
    juce::AudioBuffer<float> block (2, perTick);
    auto play = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, note.data(), perTick);
        tap.captureInput (block, perTick, false);
        tap.captureOutput (block, perTick, false);
    };

    HarmonicAnalyzer analyzer;
    analyzer.prepare ({}, sampleRate);
    analyzer.pull (tap);
    for (int i = 0; i < 8; ++i)
    {
        play();
        analyzer.pull (tap);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        play();
        state.ResumeTiming();
        benchmark::DoNotOptimize (analyzer.pull (tap));
    }
}
BENCHMARK (harmonicTapPull33ms)->Unit (benchmark::kMicrosecond);

// The popup over a DISTORT card with a driven note analysed: built on first use, once JUCE's GUI runs.
struct PopupRig
{
    PopupRig() : popup (&palette, &analyzer)
    {
        analyzer.prepare ({}, sampleRate);
        note = drivenNote (8192 + 255 * 1024);
        analyzer.push (note.data(), note.data(), (int) note.size());
        popup.setBounds (0, 0, 720, 300);
        popup.setResult (analyzer.getResult());
    }

    // One hop more, as a tick brings it: a new analysis, one new spectrogram column.
    void nextAnalysis()
    {
        analyzer.push (note.data(), note.data(), 1024);
        popup.setResult (analyzer.getResult());
    }

    kolvaray::ui::Palette palette;
    HarmonicAnalyzer analyzer;
    std::vector<float> note;
    kolvaray::ui::HarmonicPopup popup;
};

PopupRig& popupRig()
{
    static PopupRig rig;
    return rig;
}

// The popup's paint at its size over a card, and its tick share: a new analysis scrolled in, then the paint.
[[maybe_unused]] const bool registered = kolvaray::bench::registerPainters ({
    {"harmonicPopup", 720, 300,
     [] (juce::Graphics& g, juce::Rectangle<float>) { popupRig().popup.paintEntireComponent (g, false); }},
    {"harmonicPopupTick", 720, 300,
     [] (juce::Graphics& g, juce::Rectangle<float>)
     {
         popupRig().nextAnalysis();
         popupRig().popup.paintEntireComponent (g, false);
     }},
    {"harmonicBars", 320, 140,
     [] (juce::Graphics& g, juce::Rectangle<float> bounds)
     {
         kolvaray::ui::HarmonicBarsLayout layout;
         kolvaray::ui::harmonicBarsLayout (bounds, layout);
         kolvaray::ui::drawHarmonicBars (g, layout, popupRig().analyzer.getResult(),
                                         kolvaray::look::accentShades (juce::Colour (0xFFFF2D3E)));
     }},
});
} // namespace

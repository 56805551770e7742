#include "processor/KolvaRayProcessor.h"

#include "ProcessorInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;
constexpr int loopBlocks = 16;

enum StateKind
{
    newInstance = 0,       // as a new processor starts: the factory "Default" when the table has it
    blankState = 1,        // an empty engine tree with the older output stage, at the clean point
    distortBothMasters = 2 // the blank state with a DISTORT on both MASTER chains and the eye at -70
};

const char* stateLabel (int kind)
{
    switch (kind)
    {
        case newInstance:
            return "new instance at the clean point";
        case blankState:
            return "blank state at the clean point";
        default:
            return "DISTORT on both MASTER chains, eye -70";
    }
}

// The state a new processor had before it started on a factory preset: no modules, no state marks.
void makeBlank (KolvaRayProcessor& processor)
{
    auto& state = processor.parameters.state;
    state.removeChild (state.getChildWithName ("ENGINE"), nullptr);
    state.removeProperty ("v13lim", nullptr);
    state.removeProperty ("v144out", nullptr);
    processor.getEngineTree();
}

// A DISTORT on the MASTER of both scenes whose Drive and Mix do not follow the eye.
void addDistortToBothMasters (KolvaRayProcessor& processor)
{
    for (int scene = 0; scene < 2; ++scene)
    {
        auto master = processor.getScene (scene).getChildWithName ("MASTER");
        const auto order = master.getProperty ("order").toString();
        master.setProperty ("order", order.isEmpty() ? "d1" : order + ",d1", nullptr);
        master.setProperty ("d1Algo", 0, nullptr);
        master.setProperty ("d1Drive", 24.0f, nullptr);
        master.setProperty ("d1Drive_f", 0, nullptr);
        master.setProperty ("d1Mix", 1.0f, nullptr);
        master.setProperty ("d1Mix_f", 0, nullptr);

        for (const char* mark : {"V12", "V13", "V143", "V143b", "V143c"})
            master.setProperty (juce::String ("d1") + mark, 1, nullptr);
    }
}

void setParameter (KolvaRayProcessor& processor, const char* id, float plainValue)
{
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// The whole processor, 48 kHz stereo in 512-sample host blocks, as a host drives it (argument 0: the
// "oversample" choice, 0 "OFF" to 3 "8x"; argument 1: the state, see StateKind). The counter is the
// real-time factor: seconds of audio per CPU second.
void processor48k (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const int oversample = (int) state.range (0);
    const int kind = (int) state.range (1);

    KolvaRayProcessor processor;
    setParameter (processor, "oversample", (float) oversample);

    if (kind != newInstance)
        makeBlank (processor);

    if (kind == distortBothMasters)
    {
        addDistortToBothMasters (processor);
        setParameter (processor, "reactor", -70.0f);
    }

    processor.setRateAndBufferSizeDetails (hostRate, blockSize);
    processor.prepareToPlay (hostRate, blockSize);

    const auto input = makeProcessorBenchInput (blockSize * loopBlocks, hostRate);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, position * blockSize, blockSize);

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        position = (position + 1) % loopBlocks;
    }

    const double audioSeconds = (double) state.iterations() * blockSize / hostRate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel (
        juce::String (oversample == 0 ? "no oversampling" : juce::String (1 << oversample) + "x").toStdString() + ", " +
        stateLabel (kind));
}

BENCHMARK (processor48k)
    ->ArgsProduct ({{0, 1, 2, 3}, {newInstance, blankState, distortBothMasters}})
    ->ArgNames ({"oversample", "state"})
    ->Unit (benchmark::kMicrosecond);

} // namespace

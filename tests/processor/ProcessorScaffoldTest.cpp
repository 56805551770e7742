/*
 * Checks what a host meets first: the processor's name, its bus names, the channel layouts it
 * accepts and how a mono input reaches a stereo output. Both tests build their layouts with
 * makeLayout, one bus each way. The JUCE initialiser is declared before the processor in each, so
 * it also outlives it.
 */
#include "processor/KolvaRayProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorScaffold, AcceptsTheThreeLayoutsOnly)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_EQ (processor.getName(), "Kolva Ray");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.checkBusesLayoutSupported (makeLayout (mono, mono)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (makeLayout (stereo, stereo)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (makeLayout (mono, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (stereo, mono)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (makeLayout (juce::AudioChannelSet::create5point1(), stereo)));
}

TEST (ProcessorScaffold, MonoInputFeedsBothOutputs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    // The layout is set before prepareToPlay, and a refusal ends the test, as the rest assumes one
    // input channel and two outputs.
    ASSERT_TRUE (processor.setBusesLayout (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    // Only channel 0 gets the sine, so channel 1 can match it afterwards only through what
    // processBlock writes.
    buffer.clear();
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, std::sin (0.1f * (float) i));

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
}

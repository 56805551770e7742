#pragma once

#include "TestSignals.h"
#include "processor/KolvaRayProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kolvaray::processortest
{
using testsig::allFinite;
using testsig::peakIndex;
using testsig::pi;
using testsig::rmsOf;
using testsig::sineBuffer;
using testsig::uniformNoiseBuffer;

// One processor as a host drives it: parameters set through the host interface, edits of the state
// tree followed by the engine sync the message loop would run, and audio in blocks of the host's size.
struct ProcessorRig
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    double rate;
    int blockSize;
    juce::MidiBuffer midi;

    // The rig's tests are about the engine and the output stage themselves, so the rig leaves the factory
    // "Default" a new instance starts on and returns to the blank start (see returnToBlankStart).
    explicit ProcessorRig (double rateToUse = 48000.0, int blockSizeToUse = 512)
        : rate (rateToUse), blockSize (blockSizeToUse)
    {
        returnToBlankStart();
    }

    // Every host parameter at its default, an empty ENGINE tree normalised again, no output-stage marks and
    // no preset name: the older output stage without lookahead, then the sync the message loop would run.
    void returnToBlankStart()
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getValue() != ranged->getDefaultValue())
                    ranged->setValueNotifyingHost (ranged->getDefaultValue());

        auto engine = processor.getEngineTree();
        engine.removeAllProperties (nullptr);
        engine.removeAllChildren (nullptr);

        for (const char* mark : {"v144out", "v13lim", "presetName"})
            processor.parameters.state.removeProperty (mark, nullptr);

        processor.getEngineTree();
        sync();
    }

    // As hosts do: the rate and block size first, then prepare.
    void prepare()
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void setParameter (const char* id, float plainValue)
    {
        if (auto* parameter = processor.parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // What the message loop does after a change of the state tree or of "oversample" and "multi".
    void sync() { processor.syncEngine (true); }

    void markState (const char* mark) { processor.parameters.state.setProperty (mark, 1, nullptr); }

    juce::ValueTree master (int scene) { return processor.getScene (scene).getChildWithName ("MASTER"); }

    // No character cores on either scene, so that a scene at full depth is its chains.
    void coresOff()
    {
        for (int scene = 0; scene < 2; ++scene)
            processor.getScene (scene).setProperty ("core", 0.0, nullptr);
    }

    // A DISTORT in the latency-compensated form whose Drive and Mix do not follow the eye.
    void addDistort (int scene, float drive, int algorithm = 0)
    {
        auto channel = master (scene);
        const juce::String id = "d1";
        auto order = channel.getProperty ("order").toString();
        channel.setProperty ("order", order.isEmpty() ? id : order + "," + id, nullptr);
        channel.setProperty (id + "Algo", algorithm, nullptr);
        channel.setProperty (id + "Drive", drive, nullptr);
        channel.setProperty (id + "Drive_f", 0, nullptr);
        channel.setProperty (id + "Mix", 1.0f, nullptr);
        channel.setProperty (id + "Mix_f", 0, nullptr);

        for (const char* mark : {"V12", "V13", "V143", "V143b", "V143c"})
            channel.setProperty (id + mark, 1, nullptr);
    }

    // Renders in place in host blocks; a block may be longer than the prepared size.
    void render (juce::AudioBuffer<float>& buffer, bool bypassed = false, int hostBlock = 0)
    {
        const int step = hostBlock > 0 ? hostBlock : blockSize;

        for (int start = 0; start < buffer.getNumSamples(); start += step)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            std::min (step, buffer.getNumSamples() - start));

            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
    }

    // Long enough for every fade, settle countdown and latency crossfade to have run out.
    void settle (double seconds = 0.25)
    {
        juce::AudioBuffer<float> quiet (2, (int) (seconds * rate));
        quiet.clear();
        render (quiet);
    }

    int latency() const { return processor.getLatencySamples(); }
};

inline juce::AudioBuffer<float> impulse (int channels, int samples, int at, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();

    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, at, amplitude);

    return buffer;
}

// Amplitude of one frequency over a span, by correlation with a sine and a cosine.
inline double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int from, int length, double frequency,
                           double rate)
{
    double re = 0.0, im = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * i / length); // Hann, so nearby tones do not leak
        const double x = buffer.getSample (channel, from + i) * w;
        re += x * std::cos (2.0 * pi * frequency * (from + i) / rate);
        im += x * std::sin (2.0 * pi * frequency * (from + i) / rate);
    }

    return 4.0 * std::sqrt (re * re + im * im) / length;
}
} // namespace kolvaray::processortest

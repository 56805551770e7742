#pragma once

#include "processor/BlockGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The effect's processor. For now it passes audio through unchanged and shows JUCE's generic
// editor; the engine, parameters and state arrive with the processor host.
class KolvaRayProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    KolvaRayProcessor();
    ~KolvaRayProcessor() override = default;

    const juce::String getName() const override { return "Kolva Ray"; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** obj) override
    {
        return blockGuard->queryIAudioProcessor (iid, obj);
    }

private:
    std::unique_ptr<juce::VST3ClientExtensions> blockGuard = kolvaray::createBlockGuard (*this);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KolvaRayProcessor)
};

#pragma once

#include "processor/KolvaRayProcessor.h"
#include "ui/editor/presets/UserPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The three roads by which a host or a user hands the program text, each driven as they drive it, with the
// checks that hold for any input. The libFuzzer entry points (tests/fuzz/entry/) and the replay of the stored
// inputs (ReplayTest.cpp) both run them; the sanitizers catch what the checks cannot see.
namespace kolvaray::fuzz
{

// Empty when the input was handled soundly, else what went wrong.
using Verdict = std::string;

// A host restoring a state blob: setStateInformation, one processed block, getStateInformation. A block the reader
// refuses must leave the saved state as it was; any output must be finite; what the processor saves must read
// back.
class StateBlobTarget
{
public:
    StateBlobTarget();
    Verdict run (const std::uint8_t* data, size_t size);

private:
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    juce::MemoryBlock startState, savedAtStart;
    bool atStart = false;
    juce::AudioBuffer<float> buffer;
};

// A user preset file loaded as the preset bar loads it. A file the reader refuses changes nothing: neither the
// state nor the undo history; a loaded one is one undo step; the output stays finite and the state reads back.
class PresetFileTarget
{
public:
    PresetFileTarget();
    ~PresetFileTarget();
    Verdict run (const std::uint8_t* data, size_t size);

private:
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    presets::PresetLoader loader{processor, true};
    juce::MemoryBlock startState, savedAtStart;
    bool atStart = false;
    juce::File folder, file;
    juce::AudioBuffer<float> buffer;
};

// An ENGINE tree as the model takes it in: normalised at either end of the eye (a second run changes nothing),
// upgraded, and built into an engine configuration.
Verdict runEngineTree (const std::uint8_t* data, size_t size);

} // namespace kolvaray::fuzz

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kolvaray
{
// The processor's VST3 client extensions. When a VST3 host asks for the audio processor interface,
// the guard answers with an interface that forwards everything to JUCE's wrapper but cuts any block
// longer than the announced maximum into pieces the wrapper was prepared for: JUCE's wrapper sizes
// its scratch buffers by that maximum and would run past them otherwise.
//
// The owner's play head must be JUCE's VST3 component for the guard to engage (the wrapper installs
// itself there); anywhere else the guard answers no interface and changes nothing.
std::unique_ptr<juce::VST3ClientExtensions> createBlockGuard (juce::AudioProcessor& owner);
} // namespace kolvaray

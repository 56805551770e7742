#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kolvaray
{

// The ids of the host parameters, in the host's order. Module parameters are not host parameters: they
// live in the ENGINE tree.
namespace HostParamIds
{
    inline constexpr const char* reactor = "reactor";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* inGain = "inGain";
    inline constexpr const char* outGain = "outGain";
    inline constexpr const char* msMode = "msMode";
    inline constexpr const char* levelMatch = "levelMatch";
    inline constexpr const char* multi = "multi";
    inline constexpr const char* oversample = "oversample";
    inline constexpr const char* outCeiling = "outCeiling";
    inline constexpr const char* outCeilingOn = "outCeilingOn";
} // namespace HostParamIds

inline constexpr int kNumHostParameters = 18;
inline constexpr int kNumHostMacros = 8;

// "macro" followed by index + 1.
juce::String macroParameterId (int index);

// The 18 host parameters with their version hints, ranges, defaults and texts.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Macro index + 1, 0..1, shown as a whole percentage without unit.
void addMacroParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, int index, int versionHint);

// "outCeiling" and "outCeilingOn".
void createCeilingParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

// The macros' texts: value x 100 to the nearest whole number (ties to even), and back.
juce::String macroValueToText (float value);
float macroTextToValue (const juce::String& text);

} // namespace kolvaray

/*
 * Builds the parameter list that the processor hands to its value tree state, and converts between
 * host text and values. createParameterLayout adds the parameters in a fixed order through small
 * helpers for toggles, floats, choices and macros. Toggles, floats and macros each carry a text
 * reader that goes through the checked conversions here, while choices keep JUCE's own. The
 * conversion functions hold no state, so they depend on their arguments alone.
 */
#include "processor/HostParameters.h"

#include "processor/XmlReader.h"

#include <cmath>

namespace kolvaray
{

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // JUCE's own text conversions overflow on some texts a host may type ("1e9999999999", "-2147483648"), so
    // host text goes through our checked number text first; text that reads as no number gives the fallback.
    double hostTextToNumber (const juce::String& text, double fallback)
    {
        const auto value = safeNumberText (text).getDoubleValue();
        return std::isnan (value) ? fallback : value;
    }

    // JUCE's default reading of a toggle's text.
    bool hostTextToToggle (const juce::String& text)
    {
        // Only the words are matched without regard to case. Spaces are not trimmed for them, so "
        // on" misses both word lists and ends as false, while " 1" still counts as true.
        const auto lower = text.toLowerCase();

        if (lower == "on" || lower == "yes" || lower == "true")
            return true;

        if (lower == "off" || lower == "no" || lower == "false")
            return false;

        // A leading whole number that is not zero, as JUCE reads it, without its overflowing negation.
        auto digits = text.trimStart();

        if (digits.startsWithChar ('-'))
            digits = digits.substring (1);

        // One nonzero digit settles the answer, so the number is never built and its length cannot
        // overflow: "-05" skips the sign and the 0, then returns true at the 5. "0.5" stops at the
        // point and gives false.
        for (auto c : digits)
        {
            if (!juce::CharacterFunctions::isDigit (c))
                break;

            if (c != '0')
                return true;
        }

        return false;
    }

    void addToggle (Layout& layout, const char* id, int version, const char* name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (
            juce::ParameterID{id, version}, name, defaultValue,
            juce::AudioParameterBoolAttributes().withValueFromStringFunction ([] (const juce::String& text)
                                                                              { return hostTextToToggle (text); })));
    }

    // Values snap to steps of 0.1. The default is captured by value because the reader outlives
    // this call; it is also what unreadable text falls back to.
    void addFloat (Layout& layout, const char* id, int version, const char* name, float start, float end,
                   float defaultValue, const char* label)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{id, version}, name, juce::NormalisableRange<float> (start, end, 0.1f), defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (label).withValueFromStringFunction (
                [defaultValue] (const juce::String& text) { return (float) hostTextToNumber (text, defaultValue); })));
    }

    void addChoice (Layout& layout, const char* id, int version, const char* name, const juce::StringArray& choices,
                    int defaultIndex)
    {
        // The value is the position in choices, and the processor reads it as such: index 4 of the
        // oversampling list, "AUTO", is resolved there from the sample rate. Reordering a list
        // would change what saved indices mean.
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID{id, version}, name, choices, defaultIndex,
            juce::AudioParameterChoiceAttributes().withAutomatable (false)));
    }
} // namespace

juce::String macroParameterId (int index)
{
    return "macro" + juce::String (index + 1);
}

juce::String macroValueToText (float value)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return juce::String ((int) std::nearbyint ((double) value * 100.0));
}

// Inverse of macroValueToText up to its rounding: 0.125 is shown as "12", which reads back as
// 0.12. Text that is no number gives 0.
float macroTextToValue (const juce::String& text)
{
    return (float) (hostTextToNumber (text, 0.0) / 100.0);
}

void addMacroParameters (Layout& layout, int index, int versionHint)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{macroParameterId (index), versionHint}, "Macro " + juce::String (index + 1),
        juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("%")
            .withStringFromValueFunction ([] (float value, int) { return macroValueToText (value); })
            .withValueFromStringFunction ([] (const juce::String& text) { return macroTextToValue (text); })));
}

void createCeilingParameters (Layout& layout)
{
    addFloat (layout, HostParamIds::outCeiling, 5, "Output Ceiling", -12.0f, 0.0f, 0.0f, "dBTP");
    addToggle (layout, HostParamIds::outCeilingOn, 5, "Output Ceiling On", true);
}

Layout createParameterLayout()
{
    Layout layout;

    addFloat (layout, HostParamIds::reactor, 1, "Reactor", -100.0f, 100.0f, 0.0f, "%");
    addFloat (layout, HostParamIds::mix, 1, "Mix", 0.0f, 100.0f, 100.0f, "%");
    addFloat (layout, HostParamIds::inGain, 1, "In", -24.0f, 24.0f, 0.0f, "dB");
    addFloat (layout, HostParamIds::outGain, 1, "Out", -24.0f, 24.0f, 0.0f, "dB");
    addChoice (layout, HostParamIds::msMode, 1, "Mode", {"L/R", "M/S"}, 1);
    addToggle (layout, HostParamIds::levelMatch, 3, "Level Match", false);
    addChoice (layout, HostParamIds::multi, 1, "Bands", {"Single", "Multi"}, 0);
    addChoice (layout, HostParamIds::oversample, 4, "Oversampling", {"OFF", "2x", "4x", "8x", "AUTO"}, 1);

    for (int i = 0; i < 4; ++i)
        addMacroParameters (layout, i, 2);

    createCeilingParameters (layout);

    // Adds "macro5" to "macro8" after the ceiling pair, so the earlier parameters keep their
    // positions. The total is 8 + 4 + 2 + 4 = 18, which kNumHostParameters must match if
    // kNumHostMacros changes.
    for (int i = 4; i < kNumHostMacros; ++i)
        addMacroParameters (layout, i, 6);

    return layout;
}

} // namespace kolvaray

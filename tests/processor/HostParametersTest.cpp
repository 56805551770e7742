/*
 * Pins down what a host can see of the processor: its parameter list, the conversions between text
 * and value, one refused bus layout, and what reaches the undo history. A table of expected rows
 * is walked in step with the live list, so the order is tested along with each parameter's own
 * properties. The text tests go through the same JUCE calls a host uses, which work in normalised
 * 0 to 1 values, and convert back to plain units to compare. Each test starts JUCE first and then
 * builds its own processors, so no state passes between tests.
 */
#include "processor/KolvaRayProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Picks which concrete JUCE parameter class a row must turn out to be, and which extra checks it
// gets.
enum class Kind
{
    floating,
    choice,
    toggle
};

struct ParameterRow
{
    const char* id;
    int version;
    const char* name;
    Kind kind;
    // In plain units, not normalised. For a choice they are indexes: oversample runs from 0 to 4
    // over five entries, and its default 1 is "2x".
    float start, end, defaultValue;
    const char* label;
    bool automatable;
    const char* choices; // '|'-separated, choices only
};

// The host's view, in the host's order.
constexpr ParameterRow expectedParameters[] = {
    {"reactor", 1, "Reactor", Kind::floating, -100.0f, 100.0f, 0.0f, "%", true, ""},
    {"mix", 1, "Mix", Kind::floating, 0.0f, 100.0f, 100.0f, "%", true, ""},
    {"inGain", 1, "In", Kind::floating, -24.0f, 24.0f, 0.0f, "dB", true, ""},
    {"outGain", 1, "Out", Kind::floating, -24.0f, 24.0f, 0.0f, "dB", true, ""},
    {"msMode", 1, "Mode", Kind::choice, 0.0f, 1.0f, 1.0f, "", false, "L/R|M/S"},
    {"levelMatch", 3, "Level Match", Kind::toggle, 0.0f, 1.0f, 0.0f, "", true, ""},
    {"multi", 1, "Bands", Kind::choice, 0.0f, 1.0f, 0.0f, "", false, "Single|Multi"},
    {"oversample", 4, "Oversampling", Kind::choice, 0.0f, 4.0f, 1.0f, "", false, "OFF|2x|4x|8x|AUTO"},
    {"macro1", 2, "Macro 1", Kind::floating, 0.0f, 1.0f, 0.0f, "%", true, ""},
    {"macro2", 2, "Macro 2", Kind::floating, 0.0f, 1.0f, 0.0f, "%", true, ""},
    {"macro3", 2, "Macro 3", Kind::floating, 0.0f, 1.0f, 0.0f, "%", true, ""},
    {"macro4", 2, "Macro 4", Kind::floating, 0.0f, 1.0f, 0.0f, "%", true, ""},
    {"outCeiling", 5, "Output Ceiling", Kind::floating, -12.0f, 0.0f, 0.0f, "dBTP", true, ""},
    {"outCeilingOn", 5, "Output Ceiling On", Kind::toggle, 0.0f, 1.0f, 1.0f, "", true, ""},
    {"macro5", 6, "Macro 5", Kind::floating, 0.0f, 1.0f, 0.0f, "%", true, ""},
    {"macro6", 6, "Macro 6", Kind::floating, 0.0f, 1.0f, 0.0f, "%", true, ""},
    {"macro7", 6, "Macro 7", Kind::floating, 0.0f, 1.0f, 0.0f, "%", true, ""},
    {"macro8", 6, "Macro 8", Kind::floating, 0.0f, 1.0f, 0.0f, "%", true, ""},
};

// Rows are matched by position, not by id, so a parameter that is inserted or moved fails here
// even if nothing else about it changed.
TEST (HostParameters, EighteenInTheHostOrderWithTheirRangesAndDefaults)
{
    // Declared before the processor so that it is destroyed after it; JUCE's message handling has
    // to outlive the processor's parameter state.
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    const auto& parameters = processor.getParameters();
    // Has to stop the test on a mismatch: the loop runs to the live count and would read past the
    // table if there were more parameters than rows.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = expectedParameters[i];
        SCOPED_TRACE (row.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getVersionHint(), row.version);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label);
        EXPECT_EQ (parameter->isAutomatable(), row.automatable);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // getDefaultValue() is normalised: for inGain 0.5 converts to -24 + 0.5 * 48 = 0 dB. The
        // raw value checked next is already plain, and shows that a new processor starts at the
        // default.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);

        switch (row.kind)
        {
            case Kind::floating:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                // Macros move without steps, while the other floating parameters snap to tenths.
                EXPECT_FLOAT_EQ (range.interval, juce::String (row.id).startsWith ("macro") ? 0.0f : 0.1f);
                break;
            case Kind::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices.joinIntoString ("|"), row.choices);
                break;
            }
            case Kind::toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                break;
        }
    }
}

struct MacroText
{
    // Plain macro value from 0 to 1, normalised before it is turned into text.
    float value;
    const char* text;
};

class MacroTexts : public ::testing::TestWithParam<MacroText>
{
};

// Whole percentages, halves to the even neighbour, no unit.
TEST_P (MacroTexts, ShowTheValueAsAWholePercentage)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;

    for (int i = 0; i < kolvaray::kNumHostMacros; ++i)
    {
        auto* macro = processor.parameters.getParameter (kolvaray::macroParameterId (i));
        ASSERT_NE (macro, nullptr);
        EXPECT_EQ (macro->getText (macro->convertTo0to1 (GetParam().value), 100), GetParam().text);
    }
}

// 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties: one goes down to 12, the
// other up to 38.
INSTANTIATE_TEST_SUITE_P (Values, MacroTexts,
                          ::testing::Values (MacroText{0.0f, "0"}, MacroText{0.125f, "12"}, MacroText{0.375f, "38"},
                                             MacroText{0.5f, "50"}, MacroText{0.994f, "99"}, MacroText{1.0f, "100"}));

// The way back from text keeps fractions that the display rounds off, and skips leading spaces.
TEST (HostParameters, MacroTextReadsAsAPercentage)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    auto* macro = processor.parameters.getParameter ("macro3");
    ASSERT_NE (macro, nullptr);

    EXPECT_FLOAT_EQ (macro->convertFrom0to1 (macro->getValueForText ("37.5")), 0.375f);
    EXPECT_FLOAT_EQ (macro->convertFrom0to1 (macro->getValueForText ("  80")), 0.8f);
    EXPECT_FLOAT_EQ (macro->convertFrom0to1 (macro->getValueForText ("0")), 0.0f);
}

// Text a host may type: JUCE's own conversions overflow on the long exponent and on the minus before
// 2^31; ours read them as the numbers they are, and "nan" as the parameter's default.
struct HostText
{
    const char* id;
    const char* text;
    // Expected after limiting to the parameter's range, so a huge number ends at the nearest
    // limit: 24 for inGain, 1 for a macro.
    float plainValue;
};

// Unreadable text and "nan" differ: on mix, "garbage" gives 0 but "nan" gives the default 100. For
// a toggle a number other than zero means on, even a negative one.
TEST (HostParameters, HostTextReadsAsTheNumberItIs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;

    const HostText cases[] = {
        {"inGain", "6.5", 6.5f},
        {"inGain", "1e9999999999", 24.0f},
        {"inGain", "-1e9999999999", -24.0f},
        {"inGain", "1e-9999999999", 0.0f},
        {"inGain", "nan", 0.0f},
        {"mix", "nan", 100.0f},
        {"mix", "garbage", 0.0f},
        {"outCeiling", "-2147483648", -12.0f},
        {"macro2", "1e9999999999", 1.0f},
        {"macro2", "nan", 0.0f},
        {"macro2", "-2147483648", 0.0f},
        {"levelMatch", "-2147483648", 1.0f},
        {"levelMatch", "-9223372036854775808", 1.0f},
        {"levelMatch", "Off", 0.0f},
        {"levelMatch", "yes", 1.0f},
        {"levelMatch", "0", 0.0f},
        {"outCeilingOn", "1e9999999999", 1.0f},
    };

    for (const auto& row : cases)
    {
        auto* parameter = processor.parameters.getParameter (row.id);
        ASSERT_NE (parameter, nullptr) << row.id;
        const auto normalised = parameter->getValueForText (row.text);
        // Checked before converting, because convertFrom0to1 limits its argument to 0 to 1 and an
        // infinity could pass as the end of the range.
        ASSERT_TRUE (std::isfinite (normalised)) << row.id << " " << row.text;
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (normalised), row.plainValue) << row.id << " " << row.text;
    }
}

// The output is ordinary stereo, so the disabled input is what sets this layout apart.
TEST (HostParameters, RefusesADisabledInput)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
}
} // namespace

// JUCE's timer copies changed parameter values into the state tree soon after they change; that copy must not
// make a host's automation, or a change the undo history never records, an undo step.
TEST (HostParameters, ValuesCopiedIntoTheTreeAreNoUndoSteps)
{
    juce::ScopedJuceInitialiser_GUI gui;

    for (const char* id : {"oversample", "msMode", "multi", "mix", "reactor"})
    {
        // A new processor for each id, with its history cleared, so that only the change below
        // could leave an undo step.
        KolvaRayProcessor processor;
        processor.undoManager.clearUndoHistory();
        auto& parameter = *processor.parameters.getParameter (id);
        // Jumps to the far end of the range so that the value really changes: mix goes from 1 to
        // 0, reactor from 0.5 to 1.
        parameter.setValueNotifyingHost (parameter.getValue() > 0.5f ? 0.0f : 1.0f);

        // copyState() writes pending parameter values into the tree at once, so the test need not
        // wait for the timer.
        processor.parameters.copyState();
        EXPECT_FALSE (processor.undoManager.canUndo()) << id;
    }
}

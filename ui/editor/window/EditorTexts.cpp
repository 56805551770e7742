/*
 * Turns parameter values into the texts of the editor window and gives the type styles and some of
 * the areas for them. The functions keep no state, so equal inputs give equal results. Eye,
 * oversampling and dial values that are not finite count as 0 before they are rounded. Areas are
 * in design pixels, while editorTextRole applies the window scale to its sizes itself.
 */
#include "ui/editor/window/EditorTexts.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    bool isNeutral (float eye) noexcept
    {
        // The same limit as in eyeTint, so the CLEAN label and the ice colour appear together.
        return std::abs (eye) < 0.01f;
    }
} // namespace

EyeLabels eyeLabelsFor (float eye)
{
    if (!std::isfinite (eye))
        eye = 0.0f;

    EyeLabels labels;

    if (isNeutral (eye))
    {
        labels.headline = "CLEAN";
        labels.mood = "NEUTRAL";
    }
    else
    {
        static const char* const destroyWords[] = {"GRIT", "SHRED", "WRECK"};
        static const char* const enhanceWords[] = {"WARM", "SHINE", "SWEET"};
        // Splits each side into thirds: 0.5 gives index 1, and the cap keeps a full 1.0, which
        // would give 3, on the last word.
        const int index = juce::jmin ((int) (3.0f * std::abs (eye)), 2);

        labels.headline = eye < 0.0f ? "DESTROY" : "ENHANCE";
        labels.mood = eye < 0.0f ? destroyWords[index] : enhanceWords[index];
    }

    const int reading = juce::roundToInt (eye * 100.0f);
    // Only the plus needs adding, since a negative number brings its own sign and 0 shows none.
    labels.reading = (reading > 0 ? "+" : "") + juce::String (reading);
    return labels;
}

int statusOversamplingFactor (bool hasOversampleParameter, float oversampleValue, double sampleRate)
{
    if (!hasOversampleParameter)
        return 2;

    const int choice = std::isfinite (oversampleValue) ? juce::roundToInt (oversampleValue) : 0;

    if (choice < 0)
        return 1;

    // From choice 4 on, the factor depends on the sample rate: 44100 gives 2 and 96000 gives 1. A
    // rate of 0 or less counts as a low one.
    if (choice >= 4)
        return sampleRate <= 0.0 || sampleRate < 88000.0 ? 2 : 1;

    // Choices 0 to 3 are powers of two: 1, 2, 4 and 8.
    return 1 << juce::jmin (choice, 3);
}

juce::String statusTextFor (float levelMatchValue, bool hasOversampleParameter, float oversampleValue,
                            double sampleRate)
{
    const int factor = statusOversamplingFactor (hasOversampleParameter, oversampleValue, sampleRate);

    const juce::String first = levelMatchValue > 0.5f ? "LEVEL MATCHED" : "LEVEL MATCH OFF";
    const juce::String oversampling =
        factor == 1 ? juce::String ("OVERSAMPLING OFF") : juce::String (factor) + "X OVERSAMPLED";
    // The shaper figure only tells off from on: it stays at 4 for the factors 2, 4 and 8.
    const juce::String shapers = juce::String (factor == 1 ? 2 : 4) + "X SHAPERS";

    // The separator is a middle dot outside ASCII, so its bytes must be read explicitly as UTF-8.
    return first + "\n" + oversampling + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + shapers;
}

juce::String dialValueTextFor (FooterDial dial, double value)
{
    if (!std::isfinite (value))
        value = 0.0;

    if (dial == FooterDial::mix)
        return juce::String (juce::roundToInt (value)) + "%";

    // Values that would round to zero become a true 0, which avoids "-0.0": -0.04 shows as "+0.0"
    // and -0.06 as "-0.1".
    const double shown = std::abs (value) < 0.05 ? 0.0 : value;
    return (value > -0.05 ? "+" : "") + juce::String (shown, 1);
}

juce::Rectangle<float> dialValueAreaFor (FooterDial dial, bool usesV144Output)
{
    switch (dial)
    {
        case FooterDial::mix:
            return {612.0f, 572.0f, 66.0f, 40.0f};
        case FooterDial::in:
            return {724.0f, 572.0f, 46.0f, 40.0f};
        case FooterDial::out:
            break;
    }

    // Moves by 49 pixels with the output stage, in step with the out dial in designRect.
    return {usesV144Output ? 876.0f : 827.0f, 572.0f, 46.0f, 40.0f};
}

juce::Rectangle<float> subtitleRect()
{
    return {150.0f, 0.0f, 140.0f, 44.0f};
}

house::tokens::TypeRole editorTextRole (EditorTextStyle style, float scale)
{
    const auto sized = [scale] (std::uint32_t font, float designSize) {
        // The floor of 10 keeps small text readable in a small window: a label at scale 0.72 works
        // out at 8.7 and gets 10.
        return house::tokens::TypeRole{font, juce::jmax (10.0f, designSize * scale + 1.5f), 14.0f, 0.04f, 0xFFC3C9D2,
                                       0};
    };

    switch (style)
    {
        case EditorTextStyle::title:
        {
            auto role = house::tokens::displayTitle;
            // The title scales directly, without the added 1.5 or the floor of the other styles.
            role.size = 17.0f * scale;
            return role;
        }
        case EditorTextStyle::label:
            return sized (3, 10.0f);
        case EditorTextStyle::caption:
            return sized (3, 8.0f);
        case EditorTextStyle::eyeValue:
            return sized (4, 40.0f);
        case EditorTextStyle::hint:
            break;
    }

    return sized (3, 9.0f);
}

} // namespace kolvaray::ui

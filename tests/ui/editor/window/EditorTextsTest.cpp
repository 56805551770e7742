/*
 * Checks the functions that turn parameter values into the editor's texts: the labels of the eye,
 * the two status lines, and the dial values with the areas they are drawn in. It also pins the
 * font, size and tracking of some text styles. The functions are called with plain values and need
 * no window or processor. Most checks are tables in which a row holds the input and the exact text
 * expected, so a changed wording or rounding shows up as a failing row.
 */
#include "ui/editor/window/EditorTexts.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using ui::FooterDial;

    // The dot is not ASCII, so its UTF-8 bytes are decoded explicitly instead of passing through
    // String's plain char constructor. The spaces on both sides belong to the separator.
    const juce::String middleDot (juce::CharPointer_UTF8 (" \xc2\xb7 "));

    struct EyeCase
    {
        // Runs from -1 to 1. The sign picks the headline and the reading is the value in whole
        // percent, so 0.37 reads "+37".
        float eye;
        const char* headline;
        const char* reading;
        const char* mood;
    };

    class EyeLabels : public ::testing::TestWithParam<EyeCase>
    {
    };

    TEST_P (EyeLabels, NameTheSideTheReadingAndTheMood)
    {
        const auto& c = GetParam();
        const auto labels = ui::eyeLabelsFor (c.eye);
        // The streamed eye value names the failing row by its input.
        EXPECT_EQ (labels.headline, c.headline) << c.eye;
        EXPECT_EQ (labels.reading, c.reading) << c.eye;
        EXPECT_EQ (labels.mood, c.mood) << c.eye;
    }

    INSTANTIATE_TEST_SUITE_P (
        Table, EyeLabels,
        ::testing::Values (EyeCase{0.0f, "CLEAN", "0", "NEUTRAL"}, EyeCase{-0.004f, "CLEAN", "0", "NEUTRAL"},
                           EyeCase{0.01f, "ENHANCE", "+1", "WARM"}, EyeCase{0.2f, "ENHANCE", "+20", "WARM"},
                           EyeCase{0.37f, "ENHANCE", "+37", "SHINE"}, EyeCase{0.7f, "ENHANCE", "+70", "SWEET"},
                           EyeCase{1.0f, "ENHANCE", "+100", "SWEET"}, EyeCase{-0.12f, "DESTROY", "-12", "GRIT"},
                           EyeCase{-0.34f, "DESTROY", "-34", "SHRED"}, EyeCase{-0.67f, "DESTROY", "-67", "WRECK"},
                           EyeCase{-1.0f, "DESTROY", "-100", "WRECK"}));

    struct StatusCase
    {
        // A stored float read as a switch: 0.4 still counts as off and 0.6 as on.
        float levelMatch;
        // When false, the stored choice and the rate no longer matter: the last row has choice 0
        // at 96 kHz and still reads 2X.
        bool hasOversample;
        // Index of the stored choice: 0 is off, 1 to 3 are 2X, 4X and 8X, and 4 leaves it to the
        // rate. An index of -1 reads as off.
        float oversample;
        // Matters for choice 4: 44100 gives 2X, while 88000 and 96000 give off. A rate of 0 gives
        // 2X as well. With choice 1 even 96000 stays at 2X.
        double rate;
        const char* first;
        const char* second;
    };

    class StatusLines : public ::testing::TestWithParam<StatusCase>
    {
    };

    TEST_P (StatusLines, FollowTheStoredChoiceWithAutoResolvedByTheRate)
    {
        const auto& c = GetParam();
        const auto lines =
            juce::StringArray::fromLines (ui::statusTextFor (c.levelMatch, c.hasOversample, c.oversample, c.rate));
        // Has to stop the test here, since the two lines are indexed next.
        ASSERT_EQ (lines.size(), 2);
        EXPECT_EQ (lines[0], c.first);
        // The table writes " | " to stay plain ASCII; it is swapped for the real separator before
        // comparing. The shaper figure follows the resolved state: 4X with oversampling on, 2X
        // with it off.
        EXPECT_EQ (lines[1], juce::String (c.second).replace (" | ", middleDot));
    }

    INSTANTIATE_TEST_SUITE_P (
        Table, StatusLines,
        ::testing::Values (StatusCase{1.0f, true, 4.0f, 44100.0, "LEVEL MATCHED", "2X OVERSAMPLED | 4X SHAPERS"},
                           StatusCase{1.0f, true, 4.0f, 96000.0, "LEVEL MATCHED", "OVERSAMPLING OFF | 2X SHAPERS"},
                           StatusCase{0.0f, true, 4.0f, 88000.0, "LEVEL MATCH OFF", "OVERSAMPLING OFF | 2X SHAPERS"},
                           StatusCase{0.0f, true, 4.0f, 0.0, "LEVEL MATCH OFF", "2X OVERSAMPLED | 4X SHAPERS"},
                           StatusCase{0.0f, true, 0.0f, 44100.0, "LEVEL MATCH OFF", "OVERSAMPLING OFF | 2X SHAPERS"},
                           StatusCase{0.0f, true, 1.0f, 96000.0, "LEVEL MATCH OFF", "2X OVERSAMPLED | 4X SHAPERS"},
                           StatusCase{0.4f, true, 2.0f, 48000.0, "LEVEL MATCH OFF", "4X OVERSAMPLED | 4X SHAPERS"},
                           StatusCase{0.6f, true, 3.0f, 48000.0, "LEVEL MATCHED", "8X OVERSAMPLED | 4X SHAPERS"},
                           StatusCase{0.0f, true, -1.0f, 48000.0, "LEVEL MATCH OFF", "OVERSAMPLING OFF | 2X SHAPERS"},
                           StatusCase{0.0f, false, 0.0f, 96000.0, "LEVEL MATCH OFF", "2X OVERSAMPLED | 4X SHAPERS"}));

    struct DialCase
    {
        // Decides the format: mix is a whole percentage without a sign, in and out have one
        // decimal and carry a sign.
        FooterDial dial;
        double value;
        const char* text;
    };

    class DialValueTexts : public ::testing::TestWithParam<DialCase>
    {
    };

    TEST_P (DialValueTexts, ReadAsTheFooterShowsThem)
    {
        const auto& c = GetParam();
        EXPECT_EQ (ui::dialValueTextFor (c.dial, c.value), c.text) << c.value;
    }

    INSTANTIATE_TEST_SUITE_P (
        Table, DialValueTexts,
        ::testing::Values (DialCase{FooterDial::mix, 100.0, "100%"}, DialCase{FooterDial::mix, 37.4, "37%"},
                           DialCase{FooterDial::mix, 0.0, "0%"}, DialCase{FooterDial::in, -0.04, "+0.0"},
                           DialCase{FooterDial::in, 0.04, "+0.0"}, DialCase{FooterDial::in, -3.26, "-3.3"},
                           DialCase{FooterDial::in, 3.5, "+3.5"}, DialCase{FooterDial::out, -2.1, "-2.1"},
                           DialCase{FooterDial::out, 24.0, "+24.0"}, DialCase{FooterDial::out, -24.0, "-24.0"}));

    TEST (DialValueAreas, LieLeftOfTheirDialsAndOutMovesWithItsDial)
    {
        EXPECT_EQ (ui::dialValueAreaFor (FooterDial::mix, true), juce::Rectangle<float> (612, 572, 66, 40));
        EXPECT_EQ (ui::dialValueAreaFor (FooterDial::in, false), juce::Rectangle<float> (724, 572, 46, 40));
        // The area starts 44 units left of the out dial in both layouts: 920 - 44 = 876 and 871 -
        // 44 = 827. Moving the dial in the layout without moving this area would break the pair.
        EXPECT_EQ (ui::dialValueAreaFor (FooterDial::out, true), juce::Rectangle<float> (876, 572, 46, 40));
        EXPECT_EQ (ui::dialValueAreaFor (FooterDial::out, false), juce::Rectangle<float> (827, 572, 46, 40));
    }

    TEST (EditorTextStyles, GrowWithTheScaleButNeverBelowTen)
    {
        using ui::EditorTextStyle;
        EXPECT_FLOAT_EQ (ui::editorTextRole (EditorTextStyle::title, 1.0f).size, 17.0f);
        EXPECT_EQ (ui::editorTextRole (EditorTextStyle::title, 1.0f).font, 0u);
        EXPECT_FLOAT_EQ (ui::editorTextRole (EditorTextStyle::label, 1.0f).size, 11.5f);
        EXPECT_FLOAT_EQ (ui::editorTextRole (EditorTextStyle::caption, 1.0f).size, 10.0f);
        // Scaling down to 0.72 leaves the caption at the 10 it has at full size, which is the
        // lower limit at work.
        EXPECT_FLOAT_EQ (ui::editorTextRole (EditorTextStyle::caption, 0.72f).size, 10.0f);
        EXPECT_FLOAT_EQ (ui::editorTextRole (EditorTextStyle::eyeValue, 2.0f).size, 81.5f);
        EXPECT_EQ (ui::editorTextRole (EditorTextStyle::eyeValue, 2.0f).font, 4u);
        EXPECT_FLOAT_EQ (ui::editorTextRole (EditorTextStyle::hint, 1.0f).size, 10.5f);
        EXPECT_FLOAT_EQ (ui::editorTextRole (EditorTextStyle::hint, 1.0f).tracking, 0.04f);
    }

} // namespace
} // namespace kolvaray

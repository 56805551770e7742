#include "ui/cards/drive/AmpResponse.h"
#include "ui/cards/dynamics/OttCard.h"
#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/space/RoomPlots.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <gtest/gtest.h>

namespace kolvaray::ui
{
namespace
{
    // Every frequency text that changes its unit, at the values where rounding carries a figure into the next
    // unit or the next kHz range: the text reads as the rounded figure's own value would. 9995 Hz itself stays
    // below: its kHz figure in binary lies just under 9.995.
    TEST (FrequencyTexts, TheUnitFollowsTheRoundedFigure)
    {
        const struct
        {
            float hz;
            const char* full;    // formatHz: knobs, EQ and FILTER readouts
            const char* brief;   // formatHzShort: band ranges, tiles, dial lists
            const char* axis;    // formatFreqShort: plot and spectrum axes
            const char* split;   // formatSplitFreq: OTT band ranges
            const char* compact; // formatFreqCompact: REVERB decay chips
        } cases[] = {
            {999.4f, "999 Hz", "999", "999", "999", "999"},
            {999.5f, "1.00 kHz", "1.00k", "1k", "1k", "1.0k"},
            {999.6f, "1.00 kHz", "1.00k", "1k", "1k", "1.0k"},
            {9995.0f, "9.99 kHz", "9.99k", "10k", "10k", "10.0k"},
            {9996.0f, "10.0 kHz", "10.0k", "10k", "10k", "10.0k"},
            {99950.0f, "100.0 kHz", "100.0k", "100k", "99.9k", "99.9k"},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.hz, 1).toStdString());
            EXPECT_EQ (formatHz (c.hz), c.full);
            EXPECT_EQ (formatHzShort (c.hz), c.brief);
            EXPECT_EQ (formatFreqShort (c.hz), c.axis);
            EXPECT_EQ (formatSplitFreq (c.hz), c.split);
            EXPECT_EQ (formatFreqCompact (c.hz), c.compact);
        }
    }

    // The AMP response's dot names the measured fundamental, in kHz with two decimals from 1 kHz on.
    TEST (FrequencyTexts, TheAmpDotReadsKilohertzOnceItRoundsToThem)
    {
        AmpCurve flat{};
        flat.fill (-8.8f);
        const juce::Rectangle<float> plot{10.0f, 10.0f, 570.0f, 200.0f};

        const struct
        {
            float hz;
            const char* label;
        } cases[] = {
            {999.4f, "999 Hz  -8.8 dB"},
            {999.6f, "1.00 kHz  -8.8 dB"},
            {9995.0f, "9.99 kHz  -8.8 dB"},
            {9996.0f, "10.00 kHz  -8.8 dB"},
        };

        for (const auto& c : cases)
        {
            const auto dot = ampLiveDot (plot, &flat, true, c.hz);
            ASSERT_TRUE (dot.shown) << c.hz;
            EXPECT_EQ (dot.label, c.label) << c.hz;
        }
    }

} // namespace
} // namespace kolvaray::ui

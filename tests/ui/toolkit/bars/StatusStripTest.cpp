/*
 * Checks the strip that shows the CPU load on the left and the oversampling factor with the
 * latency on the right. statusTextsFor turns four numbers into the two texts and a warning;
 * StatusStrip gets those numbers from getters, once when constructed and again on refresh, which
 * returns whether the result differs. The fixture's getters read its members, so a test changes a
 * member and calls refresh. The last test paints the strip and compares the colours found in the
 * image.
 */
#include "ui/PixelProbe.h"
#include "ui/UiHarness.h"

#include "ui/toolkit/bars/StatusStrip.h"
#include "ui/toolkit/look/Look.h"

#include <limits>
#include <utility>

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;
    using ui::StatusStrip;

    // CPU text colour from a load of 0.7 on, where the warning starts.
    constexpr juce::uint32 amber = 0xFFE4C65B;
    constexpr juce::uint32 plain = 0xFFC3C9D2;

    TEST (StatusTexts, TextsAndColoursForLoadsFactorsLatenciesAndRates)
    {
        // Latency is in samples and becomes latency / rate * 1000 milliseconds: 64 at 48000 gives
        // 1.33, shown as 1.3. A rate of 0 or below can't be divided by, so the sample count is
        // shown instead. A factor of 1 reads OFF, and a NaN load counts as 0.
        const struct
        {
            // Share of one core, with 1.0 as 100 %. The warning compares this value, not the
            // rounded percentage in the text.
            double load;
            int factor, latency;
            double rate;
            const char* cpu;
            const char* detail;
            juce::uint32 cpuColour;
        } cases[] = {
            {0.234, 2, 64, 48000.0, "CPU 23%", "2X  1.3 MS", plain},
            {0.0, 1, 64, 0.0, "CPU 0%", "OFF  64 SMP", plain}, // not yet prepared: samples
            {0.7, 4, 0, 44100.0, "CPU 70%", "4X  0.0 MS", amber},
            {0.6999, 8, 441, 44100.0, "CPU 70%", "8X  10.0 MS", plain}, // rounds to 70 but stays below the warning
            {1.3, 2, 2048, 96000.0, "CPU 130%", "2X  21.3 MS", amber},  // an unclamped load is shown as is
            {0.016, 2, 0, -1.0, "CPU 2%", "2X  0 SMP", plain},
            {std::numeric_limits<double>::quiet_NaN(), 2, 0, 48000.0, "CPU 0%", "2X  0.0 MS", plain},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.cpu);
            const auto texts = ui::statusTextsFor (c.load, c.factor, c.latency, c.rate);
            EXPECT_EQ (texts.cpuText, c.cpu);
            EXPECT_EQ (texts.detailText, c.detail);
            EXPECT_EQ (texts.cpuColour().getARGB(), c.cpuColour);
        }
    }

    class StatusStripWidget : public testing::UiTest
    {
    protected:
        double load = 0.1;
        int factor = 2;
        int latency = 64;
        double rate = 48000.0;

        // The getters are matched by position: load, factor, latency, rate. They capture the
        // fixture and not the values, so a later change to a member is seen at the next refresh.
        StatusStrip::Sources sources()
        {
            return {[this] { return load; }, [this] { return factor; }, [this] { return latency; },
                    [this] { return rate; }};
        }
    };

    TEST_F (StatusStripWidget, EmptyGettersReadAsTheirStatedValues)
    {
        // Without getters the strip falls back to a load of 0, a factor of 2, no latency and a
        // rate that counts as not prepared, hence SMP.
        StatusStrip strip ({});
        EXPECT_EQ (strip.getTexts().cpuText, "CPU 0%");
        EXPECT_EQ (strip.getTexts().detailText, "2X  0 SMP");
        EXPECT_FALSE (strip.getTexts().cpuWarning);
        EXPECT_TRUE (strip.getTooltip().startsWith ("CPU: this instance's share of one processor core"));
    }

    TEST_F (StatusStripWidget, ARefreshRepaintsOnlyWhenATextOrTheWarningChanged)
    {
        StatusStrip strip (sources());
        EXPECT_EQ (strip.getTexts().cpuText, "CPU 10%") << "the constructor reads once";
        EXPECT_EQ (strip.getTexts().detailText, "2X  1.3 MS");

        EXPECT_FALSE (strip.refresh());
        load = 0.1004; // the same whole percentage
        EXPECT_FALSE (strip.refresh());

        load = 0.2;
        EXPECT_TRUE (strip.refresh());
        EXPECT_EQ (strip.getTexts().cpuText, "CPU 20%");

        // The CPU text is unchanged here; a new detail text alone is enough for a repaint.
        factor = 1;
        EXPECT_TRUE (strip.refresh());
        EXPECT_EQ (strip.getTexts().detailText, "OFF  1.3 MS");

        load = 0.704;
        EXPECT_TRUE (strip.refresh());
        // 69.6 rounds to 70, so both texts equal the old ones. Comparing texts alone would miss
        // this change and leave the amber colour on screen.
        load = 0.696; // still "CPU 70%", but the warning goes
        EXPECT_TRUE (strip.refresh());
        EXPECT_FALSE (strip.getTexts().cpuWarning);
        EXPECT_EQ (strip.getTexts().cpuText, "CPU 70%");
    }

    TEST_F (StatusStripWidget, PaintsAtTwoSizesAndWhenTooNarrow)
    {
        load = 0.8;
        StatusStrip strip (sources());

        for (const auto width : {240, 90})
        {
            strip.setSize (width, 20);
            EXPECT_FALSE (isBlank (paintToImage (strip))) << width;
        }

        strip.setSize (4, 20); // both texts shortened away; painting must still hold
        // There is no result to check; the test is that painting gets through with no room.
        paintToImage (strip);
    }

    // The CPU text is painted amber from a load of 0.7 on and the detail text stays dim grey, each sampled in
    // its own box: the detail flush right, the CPU text in what is left of the width (6 px before the detail).
    TEST_F (StatusStripWidget, TheCpuTextIsPaintedAmberFromSeventyPercent)
    {
        // The image is 720 by 60 pixels for a strip of 240 by 20, so the boxes below must be
        // scaled by the same factor.
        constexpr float scale = 3.0f;
        // Has to match the font the strip paints with, since the boxes are placed by text widths
        // measured here.
        const auto font = look::font (house::tokens::TypeRole{3, 11.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0}, 0.0f);

        for (const auto& [cpuLoad, colour] : {std::pair (0.69, plain), std::pair (0.6999, plain),
                                              std::pair (0.7, amber), std::pair (0.95, amber), std::pair (1.3, amber)})
        {
            SCOPED_TRACE (cpuLoad);
            load = cpuLoad;
            StatusStrip strip (sources());
            strip.setSize (240, 20);
            const auto image = paintToImage (strip, scale);

            // Includes the 6 px gap. The CPU box therefore ends 6 px before the detail text, and
            // the detail box adds the 6 px back to its left edge.
            const auto detailWidth = font.getStringWidthFloat (strip.getTexts().detailText) + 6.0f;
            const juce::Rectangle<float> cpuBox (0.0f, 0.0f, 240.0f - detailWidth, 20.0f);
            const juce::Rectangle<float> detailBox (240.0f - detailWidth + 6.0f, 0.0f, detailWidth - 6.0f, 20.0f);
            EXPECT_TRUE (
                testing::coloursNear (testing::inkIn (image, (cpuBox * scale).toNearestInt()), juce::Colour (colour)));
            // Checked at each load, so a warning that also coloured the detail text would fail.
            EXPECT_TRUE (testing::coloursNear (testing::inkIn (image, (detailBox * scale).toNearestInt()),
                                               juce::Colour (0xFF949DAB)));
        }
    }

} // namespace
} // namespace kolvaray

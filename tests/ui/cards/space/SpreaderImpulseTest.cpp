/*
 * Holds the spreader card's drawn impulse against what the signal module does to a click. The
 * parameterised test sends one slot record down two paths: through the DSP module, where the
 * delayed copy is measured in the output, and through the model and picture functions, whose bars
 * must agree in place, size and direction. The other tests run no audio and pin clamping, the time
 * grid, readout texts, panel layout and the key that changes with what is drawn.
 */
#include "ui/cards/space/SpreaderImpulse.h"

#include "dsp/modules/SpreaderDsp.h"
#include "engine/model/SlotRecords.h"
#include "ui/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray::ui
{
namespace
{
    struct SpreadSettings
    {
        double delayMs, width, mix;
        bool invert;
    };

    // Goes through the same reader as a stored channel and applies no limits of its own, so the
    // clamping test can pass a width of 1.7 straight in.
    SlotRecord spreaderRecord (const SpreadSettings& s)
    {
        juce::ValueTree channel ("MASTER");
        channel.setProperty ("s1Delay", s.delayMs, nullptr);
        channel.setProperty ("s1Width", s.width, nullptr);
        channel.setProperty ("s1Mix", s.mix, nullptr);
        channel.setProperty ("s1Pol", s.invert, nullptr);
        channel.setProperty ("s1LowMono", 20.0, nullptr); // the copy keeps nearly all of a click
        return readSlotRecord (channel, "s1");
    }

    // What the real module makes of one click in both channels: where its copy lands and how large it is
    // against the dry click, in each channel. LOW MONO at its lowest leaves the copy nearly a click.
    struct Measured
    {
        double copyMs = 0.0;
        double left = 0.0, right = 0.0; // signed, the dry click is 1
        double monoError = 0.0;         // the largest |L + R - 2 x click|
    };

    Measured throughTheModule (const SlotRecord& record)
    {
        constexpr double rate = 48000.0;
        // 2048 samples at 48 kHz are 42.7 ms, so the longest delay measured, 30 ms at sample 1440,
        // fits in one block.
        constexpr int length = 2048; // past 32 ms

        SpreaderDsp module;
        module.prepare (rate, length);
        juce::AudioBuffer<float> block (2, length);
        block.clear();
        block.setSample (0, 0, 1.0f);
        block.setSample (1, 0, 1.0f);
        module.process (block, record, ProcessContext{});

        Measured m;
        // Starts at sample 1 because the dry click at sample 0 would otherwise win. Only the left
        // channel is searched; the right is summed over the same samples, which relies on the copy
        // reaching both at once.
        int peak = 1;
        for (int i = 1; i < length; ++i)
            if (std::abs (block.getSample (0, i)) > std::abs (block.getSample (0, peak)))
                peak = i;

        // A copy between two samples is split over both: take the few samples around the peak together.
        double weighted = 0.0;
        // The samples are added with their signs, so the sums keep the copy's polarity. A delay of
        // 3.7 ms is 177.6 samples: shared linearly as 0.4 on 177 and 0.6 on 178 it adds up to 1
        // with its centre at 177.6, while the highest sample alone would give 0.6 at 178.
        for (int i = std::max (1, peak - 2); i <= std::min (length - 1, peak + 2); ++i)
        {
            m.left += block.getSample (0, i);
            m.right += block.getSample (1, i);
            weighted += i * (double) block.getSample (0, i);
        }

        // Dividing by the signed sum gives an inverted copy a positive time as well. With no copy
        // the sum is near zero, so the bare peak index is used instead of a division by almost
        // nothing.
        m.copyMs = (std::abs (m.left) > 1e-6 ? weighted / m.left : (double) peak) * 1000.0 / rate;

        // The channels must add up to 2 at sample 0 and to 0 after it, which needs a copy of
        // opposite sign left and right that cancels in mono.
        for (int i = 0; i < length; ++i)
            m.monoError = std::max (m.monoError,
                                    std::abs (block.getSample (0, i) + block.getSample (1, i) - (i == 0 ? 2.0 : 0.0)));
        return m;
    }

    class SpreaderImpulsePlot : public ::testing::TestWithParam<SpreadSettings>
    {
    };

    TEST_P (SpreaderImpulsePlot, DrawsTheCopyTheModuleMakes)
    {
        const auto settings = GetParam();
        const auto record = spreaderRecord (settings);
        const auto measured = throughTheModule (record);
        EXPECT_LT (measured.monoError, 1e-5) << "left plus right is the dry click alone";

        const juce::Rectangle<float> plot (30.0f, 10.0f, 320.0f, 120.0f);
        const auto model = spreadImpulseModel (record);
        const auto picture = spreadImpulsePicture (model, plot, {8.0f, 10.0f, 18.0f, 120.0f});

        // Each lane is half the plot with its zero line in the middle, so a bar can grow over a
        // quarter of the height: (120 / 4 - 3) x 0.85 = 22.95 px for a click of 1.
        const auto reach = (plot.getHeight() / 4.0f - 3.0f) * 0.85f; // the dry click's height in each lane
        const double measuredIn[] = {measured.left, measured.right};

        for (int k = 0; k < 2; ++k)
        {
            SCOPED_TRACE (k == 0 ? "L" : "R");
            const auto& lane = picture.lanes[(size_t) k];
            const auto mid = plot.getY() + plot.getHeight() / 4.0f * (float) (2 * k + 1);

            EXPECT_NEAR (lane.dry.getHeight(), reach, 1e-3);
            EXPECT_NEAR (lane.dry.getBottom(), mid, 1e-3) << "the dry click rises in both lanes";
            EXPECT_EQ (lane.dry.getX(), plot.getX());

            // A copy under one pixel, here below about 0.044 of the click, must leave its
            // rectangle empty. The checks further down need a bar to measure, so they are skipped.
            if (std::abs (measuredIn[k]) * reach < 1.0)
            {
                EXPECT_TRUE (lane.copy.isEmpty());
                continue;
            }

            ASSERT_FALSE (lane.copy.isEmpty());
            EXPECT_NEAR (lane.copy.getHeight() / reach, std::abs (measuredIn[k]), 0.03) << "as large as the copy";
            EXPECT_EQ (lane.copyUp, measuredIn[k] > 0.0) << "and pointing its way";
            EXPECT_NEAR (lane.copyUp ? lane.copy.getBottom() : lane.copy.getY(), mid, 1e-3);
            // The plot spans 32 ms: a copy at 10 ms is centred at 30 + 320 x 10 / 32 = 130. The
            // tolerance of 1 px is 0.1 ms.
            EXPECT_NEAR (lane.copy.getCentreX(), plot.getX() + plot.getWidth() * measured.copyMs / 32.0, 1.0)
                << "where it arrives";
        }
    }

    INSTANTIATE_TEST_SUITE_P (
        Settings, SpreaderImpulsePlot,
        ::testing::Values (SpreadSettings{10.0, 1.0, 1.0, false}, SpreadSettings{10.0, 0.5, 0.5, false},
                           SpreadSettings{10.0, 1.0, 1.0, true}, SpreadSettings{30.0, 1.0, 1.0, false},
                           SpreadSettings{3.7, 0.8, 1.0, true}, SpreadSettings{22.5, 0.3, 0.9, false},
                           SpreadSettings{10.0, 0.0, 1.0, false}, SpreadSettings{10.0, 1.0, 0.0, true}));

    TEST (SpreaderImpulse, ModelClampsHandEditedSettings)
    {
        const auto wide = spreadImpulseModel (spreaderRecord ({12.0, 1.7, -0.5, false}));
        EXPECT_EQ (wide.amount, 0.0f);
        // A width of 1.7 counts as 1, so a mix of 0.5 gives 0.5 and not 0.85. The inversion shows
        // in the sign alone.
        const auto over = spreadImpulseModel (spreaderRecord ({45.0, 1.7, 0.5, true}));
        EXPECT_EQ (over.amount, 0.5f);
        EXPECT_EQ (over.sign, -1.0f);

        // The copy's 3 px mark starts a pixel left of its time.
        const juce::Rectangle<float> plot (0.0f, 0.0f, 300.0f, 100.0f);
        const auto copyAt = [&plot] (float ms) {
            return spreadImpulsePicture ({ms, 1.0f, 1.0f}, plot, {}).lanes[0].copy.getX() + 1.0f;
        };
        EXPECT_NEAR (copyAt (45.0f), 300.0f, 1e-3) << "a copy past 32 ms sits at the right edge";
        EXPECT_NEAR (copyAt (-4.0f), 0.0f, 1e-3);
        EXPECT_NEAR (copyAt (NAN), 0.0f, 1e-3);
        EXPECT_NEAR (copyAt (16.0f), 150.0f, 1e-3);
    }

    TEST (SpreaderImpulse, TheTimeGridKeepsTwoStepsAtLeast)
    {
        struct Case
        {
            float width, step;
            std::vector<int> lines;
        };

        // At 300 px a 10 ms step puts lines at 0, 93.75, 187.5 and 281.25, rounded to whole
        // pixels. At 46 px the step is still 20 ms, which keeps a second line at 28.75, rounded to
        // 29. An empty list leaves the positions unchecked.
        for (const auto& c : {Case{300.0f, 10.0f, {0, 94, 188, 281}}, Case{91.0f, 20.0f, {0, 57}},
                              Case{46.0f, 20.0f, {0, 29}}, Case{600.0f, 5.0f, {}}, Case{150.0f, 20.0f, {}}})
        {
            SCOPED_TRACE (c.width);
            EXPECT_EQ (spreadTimeStep (c.width), c.step);
            const auto picture = spreadImpulsePicture ({}, {0.0f, 0.0f, c.width, 80.0f}, {});
            EXPECT_EQ ((int) picture.grid.size(), (int) std::floor (32.01f / c.step) + 1);
            EXPECT_EQ (picture.grid.front().alpha, 37.0f / 255.0f);

            if (!c.lines.empty())
            {
                ASSERT_EQ (picture.grid.size(), c.lines.size());
                for (size_t i = 0; i < c.lines.size(); ++i)
                    EXPECT_EQ (picture.grid[i].position, c.lines[i]);
            }
        }
    }

    TEST (SpreaderImpulse, Readouts)
    {
        EXPECT_EQ (spreadCopyText (spreadImpulseModel (spreaderRecord ({10.0, 1.0, 1.0, false}))), "10.0 ms");
        EXPECT_EQ (spreadCopyText (spreadImpulseModel (spreaderRecord ({3.75, 1.0, 1.0, false}))), "3.8 ms");

        struct Case
        {
            float hold;
            const char* text;
            juce::uint32 colour;
        };

        // With the floor at -90 dB, a hold of -89.96 rounds to the floor at one decimal and reads
        // -inf too. The other colour starts above 0 dB; 0.0 itself keeps the normal one.
        for (const auto& c : {Case{-90.0f, "-inf", 0xFFF2F4F7}, Case{-89.96f, "-inf", 0xFFF2F4F7},
                              Case{-12.34f, "-12.3 dB", 0xFFF2F4F7}, Case{0.0f, "0.0 dB", 0xFFF2F4F7},
                              Case{0.3f, "+0.3 dB", 0xFFE4595B}})
        {
            const auto readout = spreadPeakReadout (c.hold, -90.0f);
            EXPECT_EQ (readout.text, c.text) << c.hold;
            EXPECT_EQ (readout.colour, c.colour) << c.hold;
        }
    }

    TEST (SpreaderImpulse, LayoutKeepsTheTwoSidesLevel)
    {
        const auto a = spreaderAreasFor ({0.0f, 34.0f, 704.0f, 160.0f});
        EXPECT_EQ (a.impulsePanel.getWidth(), std::floor (704.0f * 0.6f));
        EXPECT_EQ (a.imagePanel.getRight(), 704.0f);
        EXPECT_EQ (a.impulseHeader.getRight(), a.impulsePanel.getRight() - 8.0f);
        EXPECT_EQ (a.imageHeader.getX(), a.imagePanel.getX() + 8.0f);
        EXPECT_EQ (a.laneLabels.getWidth(), 18.0f);
        EXPECT_EQ (a.impulsePlot.getX(), a.laneLabels.getRight() + 4.0f);
        EXPECT_EQ (a.impulsePlot.getRight(), a.impulsePanel.getRight() - 8.0f - 8.0f);
        EXPECT_EQ (a.timeCaption.getY(), a.impulsePlot.getBottom());
        EXPECT_EQ (a.copyReadout.getY(), a.peakReadout.getY());
        EXPECT_EQ (a.copyReadout.getRight(), a.impulsePanel.getRight() - 8.0f);
        EXPECT_EQ (a.peakReadout.getRight(), a.imagePanel.getRight() - 8.0f);
        // The image is as tall as the plot and its time caption together, so both sides start and
        // end level.
        EXPECT_EQ (a.imageArea.getY(), a.impulsePlot.getY());
        EXPECT_EQ (a.imageArea.getBottom(), a.timeCaption.getBottom());
        EXPECT_FALSE (a.imageArea.intersects (a.peakReadout));

        const auto tiny = spreaderAreasFor ({0.0f, 0.0f, 30.0f, 12.0f});
        for (const auto& r : {tiny.bodyArea, tiny.impulsePlot, tiny.imageArea, tiny.timeCaption})
        {
            EXPECT_GE (r.getWidth(), 0.0f);
            EXPECT_GE (r.getHeight(), 0.0f);
        }

        // Below a plot height of 12 px, height / 4 - 3 turns negative, and a bar taken straight
        // from that formula would too.
        const auto picture = spreadImpulsePicture ({}, tiny.impulsePlot, tiny.laneLabels);
        for (const auto& lane : picture.lanes)
            EXPECT_GE (lane.dry.getHeight(), 0.0f) << "a plot too low for its margins draws nothing upside down";
    }

    TEST (SpreaderImpulse, TheImageKeyFollowsWhatThePlotShows)
    {
        const SpreadImpulseModel model;
        const juce::Rectangle<float> panel (0.0f, 52.0f, 422.0f, 142.0f);
        const juce::Colour red (0xFFFF6B77);
        const auto key = spreadImpulseKey (model, red, panel);

        // Moving the panel leaves the picture inside it unchanged, so the key must stay. Colour,
        // model values and height must change it, or an outdated image could be taken for the
        // current one.
        EXPECT_EQ (key, spreadImpulseKey (model, red, panel.withX (5.0f)));
        EXPECT_NE (key, spreadImpulseKey (model, juce::Colour (0xFF8CF0FF), panel));
        EXPECT_NE (key, spreadImpulseKey ({11.0f, 1.0f, 1.0f}, red, panel));
        EXPECT_NE (key, spreadImpulseKey ({10.0f, 0.5f, 1.0f}, red, panel));
        EXPECT_NE (key, spreadImpulseKey ({10.0f, 1.0f, -1.0f}, red, panel));
        EXPECT_NE (key, spreadImpulseKey (model, red, panel.withHeight (100.0f)));
    }

} // namespace
} // namespace kolvaray::ui

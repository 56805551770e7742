/*
 * Checks the picture of a delay's repeats, from slot settings down to pixels. `delayRecord` builds
 * a slot, `delayTapsModel` turns it into a level step, a repeat count and flags, and
 * `delayTapsPicture` lays that model out as marks, labels and a decay line in a plot and a caption
 * rectangle. The plot tests recompute the expected numbers with formulas of their own, so a
 * changed constant has to be changed here as well. The rest cover the texts, the split of the
 * panel into areas and the key that tells when the plot image is out of date. The tests share no
 * state and can run in any order.
 */
#include "ui/cards/space/DelayTaps.h"

#include "dsp/modules/DelayCompDsp.h"
#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray::ui
{
namespace
{
    // The division goes into the record neither rounded nor clamped, which is how the out-of-range
    // and NAN cases further down reach the code under test.
    SlotRecord delayRecord (float feedback, float timeMs = 250.0f, bool sync = false, bool ping = false,
                            float division = 10.0f)
    {
        SlotRecord record;
        record.typeId = (std::uint8_t) ModuleType::delay;
        record.instance = 1;
        record.params[DelayCompDsp::timeParam] = timeMs;
        record.params[DelayCompDsp::syncParam] = sync ? 1.0f : 0.0f;
        record.params[DelayCompDsp::feedbackParam] = feedback;
        record.params[DelayCompDsp::pingParam] = ping ? 1.0f : 0.0f;
        record.params[DelayCompDsp::divisionParam] = division;
        return record;
    }

    // Each repeat is the feedback gain times the one before: in dB, a constant step. The plot shows repeats
    // until the level has fallen through its 48 dB, and one more.
    struct FeedbackCase
    {
        // The raw slot setting, which may lie outside the range the plot works with.
        float feedback;
        // The setting held between 0.01 and 0.98: 1.2 becomes 0.98, and 0 becomes 0.01. A gain of
        // 0 would have no finite level in dB, and a gain of 1 or more would never reach the floor.
        double gain; // the loop gain the plot assumes
        // Repeats without the dry bar, so the picture holds one mark more than this.
        int taps;
    };

    class DelayTapsLevels : public ::testing::TestWithParam<FeedbackCase>
    {
    };

    TEST_P (DelayTapsLevels, RepeatsFallByTheFeedbackGainEachTime)
    {
        const auto c = GetParam();
        const auto model = delayTapsModel (delayRecord (c.feedback));
        // The natural logs divided give log10. The step is negative for these gains: 0.5 gives
        // -6.02 dB, 0.35 gives -9.12 dB.
        const auto stepDb = 20.0 * std::log (c.gain) / std::log (10.0);

        EXPECT_NEAR (model.repeatDb, stepDb, 1e-4);
        EXPECT_EQ (model.taps, c.taps);

        // Counts the repeats a second way, by stepping down to the floor. At 0.5 the 7th repeat is
        // at -42.1 dB and the 8th at -48.2 dB, so the count ends at 8 and the plot has 9. At 0.01
        // two repeats are enough, and 2 + 1 is raised to the minimum of 4. The limit of 20 ends
        // the loop early for slow decays (0.98 would need 274 repeats) without changing the
        // result, since anything above 11 is clamped to 12.
        int repeatsToFloor = 0;
        while (repeatsToFloor * -stepDb < 48.0 && repeatsToFloor < 20)
            ++repeatsToFloor;
        EXPECT_EQ (model.taps, std::clamp (repeatsToFloor + 1, 4, 12));

        // The plot starts away from the origin, so a position that left out its x or y would fail.
        const juce::Rectangle<float> plot (40.0f, 10.0f, 260.0f, 96.0f);
        const auto picture = delayTapsPicture (model, plot, {40.0f, 106.0f, 260.0f, 14.0f});
        ASSERT_EQ ((int) picture.marks.size(), model.taps + 1) << "the dry bar and every repeat";

        int drawn = 0;
        for (const auto& mark : picture.marks)
        {
            // Index 0 is the dry bar at 0 dB.
            const auto level = mark.index * stepDb;
            EXPECT_NEAR (mark.levelDb, level, 1e-3) << "repeat " << mark.index;
            // A repeat below the floor keeps its mark, level and x, but gets no bar. At 0.5 repeat
            // 7 is drawn and repeat 8 is not.
            EXPECT_EQ (mark.drawn, level > -47.99) << "repeat " << mark.index;

            if (mark.drawn)
            {
                ++drawn;
                // 0 dB is the top of the plot and -48 dB its floor. Repeat 2 at 0.5 is at -12.04
                // dB, so its top is 10 + 96 * 12.04 / 48 = 34.08.
                const auto top = plot.getY() + plot.getHeight() * std::min (1.0, -level / 48.0);
                EXPECT_NEAR (mark.bar.getY(), top, 1e-3);
                EXPECT_NEAR (mark.bar.getBottom(), plot.getBottom(), 1e-3) << "bars stand on the plot's floor";
                EXPECT_NEAR (mark.bar.getCentreX(), mark.x, 1e-4);
            }

            // Holds for marks that are not drawn too. The extra 0.4 of a step leaves room after
            // the last repeat: with 7 repeats a step is 260 / 7.4 = 35.1 px.
            EXPECT_NEAR (mark.x, plot.getX() + plot.getWidth() * mark.index / (model.taps + 0.4), 1e-3);
        }

        EXPECT_EQ (picture.decaySegments, drawn - 1) << "the decay line joins the tops of the bars drawn";
    }

    // Two counts traced: 0.2 falls 13.98 dB a repeat, passes 48 dB at the 4th and gets 5; 0.7
    // falls 3.1 dB, would need 16 + 1 and is cut to 12.
    INSTANTIATE_TEST_SUITE_P (Feedback, DelayTapsLevels,
                              ::testing::Values (FeedbackCase{0.35f, 0.35, 7}, FeedbackCase{0.5f, 0.5, 9},
                                                 FeedbackCase{0.95f, 0.95, 12}, FeedbackCase{0.2f, 0.2, 5},
                                                 FeedbackCase{0.7f, 0.7, 12},
                                                 // the plot stops short of a loop that never decays
                                                 FeedbackCase{1.2f, 0.98, 12},
                                                 // next to no feedback, none, or a hand-edited negative one
                                                 FeedbackCase{0.005f, 0.01, 4}, FeedbackCase{0.0f, 0.01, 4},
                                                 FeedbackCase{-0.3f, 0.01, 4}));

    TEST (DelayTaps, FeedbackAtItsDefaultDrawsFiveRepeatsOfSeven)
    {
        const auto model = delayTapsModel (delayRecord (0.35f));
        const auto picture = delayTapsPicture (model, {0.0f, 0.0f, 300.0f, 100.0f}, {0.0f, 100.0f, 300.0f, 14.0f});

        EXPECT_EQ (delayRepeatReadout (model).value, "-9.1 dB");
        ASSERT_EQ (picture.marks.size(), 8u);
        // Five steps of -9.119 dB. The sixth would be at -54.7 dB, under the floor.
        EXPECT_NEAR (picture.marks[5].levelDb, -45.59f, 0.01f);
        EXPECT_TRUE (picture.marks[5].drawn);
        EXPECT_FALSE (picture.marks[6].drawn);
        EXPECT_FALSE (picture.marks[7].drawn);
        // 6 * 300 / 7.4 = 243.2, so the grid line sits on pixel 243 although the repeat has no
        // bar.
        EXPECT_EQ (picture.marks[6].gridX, (int) std::lround (6 * 300.0 / 7.4)) << "its place on the time axis stays";
    }

    TEST (DelayTaps, WithoutFeedbackTheLineRunsFromTheDryBarToTheFirstRepeat)
    {
        // Feedback 0 counts as a gain of 0.01: repeat 1 is at -40 dB and repeat 2 at -80 dB, so
        // two bars are drawn and one segment joins them.
        const auto picture = delayTapsPicture (delayTapsModel (delayRecord (0.0f)), {0.0f, 0.0f, 300.0f, 96.0f},
                                               {0.0f, 96.0f, 300.0f, 14.0f});
        EXPECT_EQ (picture.decaySegments, 1);
        const auto bounds = picture.decay.getBounds();
        EXPECT_NEAR (bounds.getX(), 0.0f, 1e-4);
        EXPECT_NEAR (bounds.getY(), 0.0f, 1e-4);
        // -40 dB is 40 / 48 of the way down: 80 px.
        EXPECT_NEAR (bounds.getBottom(), 96.0f * 40.0f / 48.0f, 1e-3);
    }

    // The labels under the plot: greedy from the left, each at least 48 px right of the last one shown (the
    // dry bar counts as the first) and at least 22 px short of the plot's right edge.
    TEST (DelayTaps, TapLabelsKeepFortyEightPixelsApart)
    {
        // At 60 px no label can appear: it would have to be at least 48 px from the left and at
        // most 38 px.
        for (const float width : {60.0f, 120.0f, 210.0f, 300.0f, 377.0f, 600.0f})
            for (const float feedback : {0.0f, 0.2f, 0.35f, 0.6f, 0.95f})
                for (const bool sync : {false, true})
                {
                    SCOPED_TRACE (juce::String (width) + " px, feedback " + juce::String (feedback));
                    const juce::Rectangle<float> plot (30.0f, 0.0f, width, 80.0f);
                    const juce::Rectangle<float> caption (30.0f, 80.0f, width, 14.0f);
                    // A float holds 437.125 exactly, so the multiples are exact too. The 4th
                    // repeat falls at 1748.5 ms and has to read 1749, since `lround` takes halves
                    // away from zero.
                    const auto model = delayTapsModel (delayRecord (feedback, 437.125f, sync));
                    const auto picture = delayTapsPicture (model, plot, caption);

                    float last = plot.getX();
                    for (const auto& mark : picture.marks)
                    {
                        // With 300 px and feedback 0.35 the repeats are 40.5 px apart: 1 is too
                        // close to the dry bar, 2, 4 and 6 get labels, and 7 at 283.8 px is too
                        // close both to 6 and to the right edge.
                        const bool fits = mark.index > 0 && mark.x - last >= 48.0f && plot.getRight() - mark.x >= 22.0f;
                        ASSERT_EQ (mark.label.isNotEmpty(), fits) << "tap " << mark.index;

                        if (!fits)
                            continue;

                        // Moves on shown labels alone; a skipped repeat must not push the next one
                        // away.
                        last = mark.x;
                        // With sync on, the label is the repeat's number, as the header already
                        // names the note value.
                        const auto expected =
                            sync ? juce::String (mark.index) : juce::String ((int) std::lround (mark.index * 437.125));
                        EXPECT_EQ (mark.label, expected);
                        EXPECT_NEAR (mark.labelBox.getWidth(), 46.0f, 1e-4);
                        EXPECT_GE (mark.labelBox.getX(), caption.getX() - 10.0f) << "kept inside the caption";
                        EXPECT_LE (mark.labelBox.getRight(), caption.getRight() + 10.0f);
                    }
                }
    }

    TEST (DelayTaps, TheLastRepeatLandsShortOfTheRightEdge)
    {
        const juce::Rectangle<float> plot (0.0f, 0.0f, 1000.0f, 50.0f);
        // An empty caption is accepted; the marks' x depends on the plot alone.
        const auto four = delayTapsPicture (delayTapsModel (delayRecord (0.0f)), plot, {});
        const auto twelve = delayTapsPicture (delayTapsModel (delayRecord (0.95f)), plot, {});
        EXPECT_NEAR (four.marks.back().x, 1000.0f * 4.0f / 4.4f, 1e-3);     // 91 %
        EXPECT_NEAR (twelve.marks.back().x, 1000.0f * 12.0f / 12.4f, 1e-3); // 97 %
    }

    TEST (DelayTaps, PingPongLightsTheOddRepeats)
    {
        const auto picture = delayTapsPicture (delayTapsModel (delayRecord (0.9f, 250.0f, false, true)),
                                               {0.0f, 0.0f, 300.0f, 100.0f}, {});
        EXPECT_EQ (picture.marks[0].colour, 0xFFF2F4F7u);
        EXPECT_EQ (picture.marks[1].colour, 0xD9D6D6D6u);
        EXPECT_EQ (picture.marks[2].colour, 0xE69C9C9Cu);
        EXPECT_EQ (picture.marks[3].colour, 0xD9D6D6D6u);

        // Without ping-pong an odd repeat takes the colour that even repeats have above.
        const auto plain = delayTapsPicture (delayTapsModel (delayRecord (0.9f)), {0.0f, 0.0f, 300.0f, 100.0f}, {});
        EXPECT_EQ (plain.marks[1].colour, 0xE69C9C9Cu);
    }

    // The readout texts and the taps header for the settings the card shows.
    struct TextCase
    {
        float timeMs;
        bool sync, ping;
        float division;
        const char *title, *note, *readoutTitle, *readoutValue;
    };

    class DelayTapsTexts : public ::testing::TestWithParam<TextCase>
    {
    };

    TEST_P (DelayTapsTexts, HeaderAndTimeReadout)
    {
        const auto c = GetParam();
        const auto record = delayRecord (0.35f, c.timeMs, c.sync, c.ping, c.division);
        const auto model = delayTapsModel (record);
        // The index comes from the record, not from the model, and has to be handed to both the
        // title and the readout.
        const auto division = delayDivisionIndex (record);
        const auto readout = delayTimeReadout (model, division);

        EXPECT_EQ (delayTapsTitle (model, division), c.title);
        EXPECT_EQ (delayTapsNote (model), c.note);
        EXPECT_EQ (readout.title, c.readoutTitle);
        EXPECT_EQ (readout.value, c.readoutValue);
    }

    // With sync on, the time is ignored and the division names the note. The rows fit a table of
    // 18 that runs triplet, plain, dotted for each note value, where 13 is 1/4 and 14 its dotted
    // form, so 13.9 is cut down, not rounded. Values past either end take the nearest entry, and
    // NAN takes the first.
    INSTANTIATE_TEST_SUITE_P (
        Settings, DelayTapsTexts,
        ::testing::Values (TextCase{250.0f, false, false, 10.0f, "TAPS  (ms)", "", "TIME", "250 ms"},
                           TextCase{437.125f, false, false, 10.0f, "TAPS  (ms)", "", "TIME", "437.125 ms"},
                           TextCase{1.0f, false, true, 3.0f, "TAPS  (ms)", "ODD TAPS ON THE RIGHT", "TIME", "1 ms"},
                           TextCase{250.0f, true, false, 10.0f, "TAPS  EVERY 1/8", "", "NOTE", "1/8"},
                           TextCase{250.0f, true, true, 0.0f, "TAPS  EVERY 1/64T", "ODD TAPS ON THE RIGHT", "NOTE",
                                    "1/64T"},
                           TextCase{250.0f, true, false, 13.9f, "TAPS  EVERY 1/4", "", "NOTE", "1/4"},
                           TextCase{250.0f, true, false, 17.0f, "TAPS  EVERY 1/2D", "", "NOTE", "1/2D"},
                           // hand-edited divisions outside the table
                           TextCase{250.0f, true, false, 18.0f, "TAPS  EVERY 1/2D", "", "NOTE", "1/2D"},
                           TextCase{250.0f, true, false, -1.0f, "TAPS  EVERY 1/64T", "", "NOTE", "1/64T"},
                           TextCase{250.0f, true, false, NAN, "TAPS  EVERY 1/64T", "", "NOTE", "1/64T"}));

    TEST (DelayTaps, RepeatReadout)
    {
        EXPECT_EQ (delayRepeatReadout (delayTapsModel (delayRecord (0.95f))).value, "-0.4 dB");
        // Shows the gain of 0.01 that stands in for no feedback, not minus infinity.
        EXPECT_EQ (delayRepeatReadout (delayTapsModel (delayRecord (0.0f))).value, "-40.0 dB");
        EXPECT_EQ (delayRepeatReadout (delayTapsModel (delayRecord (0.5f))).title, "REPEAT");
    }

    TEST (DelayTaps, LayoutSplitsThePanelAndKeepsTheReadoutsInside)
    {
        const auto a = delayAreasFor ({0.0f, 34.0f, 704.0f, 160.0f});
        // The 18 px header comes off the top: 34 + 18 = 52, and 160 - 18 = 142.
        EXPECT_EQ (a.bodyArea, juce::Rectangle<float> (0.0f, 52.0f, 704.0f, 142.0f));
        // 387.2 is floored to 387, which puts the seam between the panels on a whole pixel.
        EXPECT_EQ (a.wetPanel.getWidth(), std::floor (704.0f * 0.55f));
        EXPECT_EQ (a.tapsPanel.getX(), a.wetPanel.getRight());
        EXPECT_EQ (a.tapsPanel.getRight(), 704.0f);
        EXPECT_EQ (a.tapsHeader.getY(), 34.0f);
        EXPECT_EQ (a.tapsHeader.getHeight(), 18.0f);

        EXPECT_EQ (a.repeatReadout.getRight(), a.tapsPanel.getRight() - 8.0f);
        EXPECT_EQ (a.timeReadout.getRight(), a.repeatReadout.getX() - 6.0f);
        EXPECT_EQ (a.timeReadout.getWidth(), 120.0f);
        EXPECT_EQ (a.repeatReadout.getY(), a.timeReadout.getY());
        // The panel ends at 194, so both readouts end at 186.
        EXPECT_EQ (a.repeatReadout.getBottom(), a.tapsPanel.getBottom() - 6.0f - 2.0f);

        EXPECT_EQ (a.dbColumn.getWidth(), 28.0f);
        EXPECT_EQ (a.tapsPlot.getX(), a.dbColumn.getRight() + 4.0f);
        EXPECT_EQ (a.tapsPlot.getRight(), a.tapsPanel.getRight() - 8.0f - 6.0f);
        EXPECT_EQ (a.tapsCaption.getY(), a.tapsPlot.getBottom());
        EXPECT_EQ (a.tapsCaption.getBottom(), a.repeatReadout.getY() - 2.0f);

        // The fixed header, column and gaps are larger than these areas, so plain subtraction
        // would give negative sizes.
        for (const auto& tiny : {delayAreasFor ({}), delayAreasFor ({0.0f, 0.0f, 20.0f, 10.0f})})
            for (const auto& r : {tiny.bodyArea, tiny.wetPanel, tiny.tapsPanel, tiny.tapsPlot, tiny.tapsCaption})
            {
                EXPECT_GE (r.getWidth(), 0.0f);
                EXPECT_GE (r.getHeight(), 0.0f);
            }
    }

    TEST (DelayTaps, TheImageKeyFollowsWhatThePlotShows)
    {
        const auto model = delayTapsModel (delayRecord (0.35f));
        const juce::Rectangle<float> panel (380.0f, 52.0f, 324.0f, 142.0f);
        const juce::Colour red (0xFFFF6B77), cyan (0xFF8CF0FF);
        const auto key = delayTapsKey (model, red, panel);

        EXPECT_EQ (key, delayTapsKey (model, red, panel.withPosition (0.0f, 0.0f))) << "a move does not re-render";
        EXPECT_EQ (key, delayTapsKey (model, red.withAlpha (0.5f), panel)) << "nor the accent's alpha";
        EXPECT_NE (key, delayTapsKey (model, cyan, panel)) << "a scene switch re-renders the decay line";
        EXPECT_NE (key, delayTapsKey (model, red, panel.withWidth (300.0f)));

        using Edit = void (*) (DelayTapsModel&);
        // The unary plus turns each lambda into a function pointer. Without it the lambdas have
        // different types and the braced list would not compile.
        for (const Edit edit :
             {+[] (DelayTapsModel& m) { m.timeMs = 251.0f; }, +[] (DelayTapsModel& m) { m.repeatDb = -9.0f; },
              +[] (DelayTapsModel& m) { m.taps = 8; }, +[] (DelayTapsModel& m) { m.sync = true; },
              +[] (DelayTapsModel& m) { m.pingPong = true; }})
        {
            // A fresh copy each time, so a field missing from the key cannot hide behind an
            // earlier edit.
            auto changed = model;
            edit (changed);
            EXPECT_NE (key, delayTapsKey (changed, red, panel));
        }
    }

} // namespace
} // namespace kolvaray::ui

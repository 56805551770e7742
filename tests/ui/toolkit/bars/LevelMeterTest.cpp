/*
 * Checks the level meter from its arithmetic up to the widget: the conversion to dB, the fall,
 * hold and clip lamp of MeterBallistics, the layout, the tooltip and finally LevelMeter itself. A
 * reading and a time go into tick, which updates the displayed level, the hold and the lamp and
 * returns whether anything visible changed. The tests supply the time, directly or through a clock
 * set on the widget, so the results don't depend on how fast they run. State carries over from
 * tick to tick, so the order of ticks in a test matters.
 */
#include "ui/UiHarness.h"

#include "ui/toolkit/bars/LevelMeter.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;
    using ui::MeterBallistics;

    // Inverse of MeterBallistics::toDb above its floor. Amplitudes use a factor of 20, so -40 dB
    // gives 0.01.
    float dbToLinear (float db)
    {
        return std::pow (10.0f, db / 20.0f);
    }

    // One tick of a scripted run: how long after the previous tick, the reading, and what it should show.
    struct Tick
    {
        // Added to the time of the previous tick; in a first row it counts from the start time, so
        // 0 there means the start itself.
        juce::uint32 afterMs;
        float linear;
        // Both compared to within 0.001 dB after the tick.
        float levelDb, holdDb;
        // The second flag is the expected return value of tick, true when there is something to
        // repaint.
        bool lampLit, changed;
    };

    // Plays the ticks on one meter in order and checks all its outputs after each. Times add up,
    // so inserting a row or changing its delay shifts every row below it.
    void run (MeterBallistics& meter, juce::uint32 startMs, const std::vector<Tick>& ticks)
    {
        auto now = startMs;

        for (size_t i = 0; i < ticks.size(); ++i)
        {
            const auto& t = ticks[i];
            now += t.afterMs;
            SCOPED_TRACE ("tick " + std::to_string (i) + " at " + std::to_string (now) + " ms");
            EXPECT_EQ (meter.tick (now, t.linear), t.changed);
            EXPECT_NEAR (meter.levelDb, t.levelDb, 1.0e-3f);
            EXPECT_NEAR (meter.holdDb, t.holdDb, 1.0e-3f);
            EXPECT_EQ (meter.lampLit (now), t.lampLit);
        }
    }

    TEST (MeterBallistics, ReadingsInDbFloorAtMinusSixty)
    {
        EXPECT_FLOAT_EQ (MeterBallistics::toDb (1.0f), 0.0f);
        EXPECT_NEAR (MeterBallistics::toDb (0.5f), -6.0206f, 1.0e-3f);
        EXPECT_NEAR (MeterBallistics::toDb (2.0f), 6.0206f, 1.0e-3f);

        // 1.0e-9 would be -180 dB, and zero, a negative value and NaN have no usable logarithm.
        // All of them must give exactly the floor, so that no infinity or NaN gets into the fall
        // and the hold.
        for (const auto silent : {0.0f, -0.5f, 1.0e-9f, std::numeric_limits<float>::quiet_NaN()})
            EXPECT_EQ (MeterBallistics::toDb (silent), -60.0f) << silent;
    }

    TEST (MeterBallistics, TheFirstTickAppliesNoFall)
    {
        MeterBallistics meter;
        meter.levelDb = -10.0f;
        meter.holdDb = -10.0f;
        // 500000 ms at 24 dB per second make the 12000 dB. A first tick has no earlier one to
        // measure from, so the level must stay at -10 even though the reading is silent.
        EXPECT_FALSE (meter.tick (500000, 0.0f)) << "a fall from a counter of 0 would drop it 12000 dB";
        EXPECT_FLOAT_EQ (meter.levelDb, -10.0f);
    }

    TEST (MeterBallistics, FallFollowsTheRealTimeBetweenTicksButNeverBelowTheReading)
    {
        MeterBallistics meter;
        // The fall is 24 dB per second: 33 ms take off 0.792 dB and the next 1000 ms another 24.
        // In the last row 2033 ms have passed since the peak, so the hold has expired and drops to
        // the displayed -40, while the lamp, good for 3000 ms, is still lit.
        run (meter, 10000,
             {
                 {0, 1.0f, 0.0f, 0.0f, true, true},
                 {33, 0.0f, -0.792f, 0.0f, true, true},
                 {1000, 0.0f, -24.792f, 0.0f, true, true},                // a late tick falls 24 dB in one step
                 {1000, dbToLinear (-40.0f), -40.0f, -40.0f, true, true}, // 48.8 dB of fall stops at the reading
             });
    }

    TEST (MeterBallistics, HoldKeepsTwoSecondsFromItsLastPeakThenTakesTheDisplayedLevel)
    {
        const auto peak = dbToLinear (-6.0f);
        MeterBallistics meter;
        // The second peak comes at 12000, so 14000 is the last moment of the hold and 14001 the
        // first after it. In the final row a fall of 48 dB from -54.024 would pass the floor and
        // stops at -60.
        run (meter, 10000,
             {
                 {0, peak, -6.0f, -6.0f, false, true},
                 {1000, 0.0f, -30.0f, -6.0f, false, true},
                 {1000, peak, -6.0f, -6.0f, false, true}, // equal to the hold: its 2000 ms start again
                 {1000, 0.0f, -30.0f, -6.0f, false, true},
                 {1000, 0.0f, -54.0f, -6.0f, false, true},   // exactly 2000 ms: still held
                 {1, 0.0f, -54.024f, -54.024f, false, true}, // past it: the displayed level, not the floor
                 {2001, 0.0f, -60.0f, -60.0f, false, true},
             });
    }

    TEST (MeterBallistics, FullScaleLatchesTheLampForThreeSeconds)
    {
        MeterBallistics meter;
        meter.tick (10000, 0.9999f);
        EXPECT_FALSE (meter.clipLatched) << "0.9999 is below full scale";

        meter.tick (10033, 1.0f);
        EXPECT_TRUE (meter.clipLatched);
        EXPECT_TRUE (meter.lampLit (10033));
        // Lit while fewer than 3000 ms have passed since the clip at 10033: 2999 still counts,
        // 3000 no longer does.
        EXPECT_TRUE (meter.lampLit (13032));
        EXPECT_FALSE (meter.lampLit (13033));

        // Level and hold back at the floor, the lamp still lit: going dark is a visible change of its own.
        meter.levelDb = meter.holdDb = -60.0f;
        // The lamp is lit before and after this tick and the level rests at the floor, so there is
        // nothing to repaint.
        EXPECT_FALSE (meter.tick (13000, 0.0f));
        EXPECT_TRUE (meter.tick (13033, 0.0f)) << "the lamp went dark";
        EXPECT_TRUE (meter.clipLatched) << "the latch stays until a click";
        // Going dark is reported once; after that the meter is at rest again, although the latch
        // is still set.
        EXPECT_FALSE (meter.tick (13066, 0.0f));

        EXPECT_TRUE (meter.tick (20000, 1.5f));
        EXPECT_TRUE (meter.lampLit (22999)) << "a later clip lights it for another 3000 ms";
    }

    TEST (MeterBallistics, CountersWrapInUnsignedArithmetic)
    {
        MeterBallistics meter;
        const juce::uint32 beforeWrap = 0xFFFFFFFFu - 10u;
        meter.tick (beforeWrap, 1.0f);
        meter.tick (beforeWrap + 33u, 0.0f); // 22 ms past the wrap
        // The unsigned difference of the two times is 33 in spite of the wrap, which gives the
        // usual 0.792 dB. Comparing the raw times instead would see the second tick before the
        // first.
        EXPECT_NEAR (meter.levelDb, -0.792f, 1.0e-3f);
        EXPECT_TRUE (meter.lampLit (beforeWrap + 33u));
        EXPECT_FLOAT_EQ (meter.holdDb, 0.0f);
    }

    TEST (MeterLayout, LampAndBarGeometry)
    {
        const struct
        {
            // The lamp is given before the 1 px that the check takes off, travel is the height
            // from -60 to +3 dB, and bottom is the y of -60 dB. At 100 px the top of the scale is
            // 98.5 - 89 = 9.5, which is 3.5 px below the 6 px lamp; at 30 px it is 28.5 - 20.8 =
            // 7.7, again 3.5 px below the lamp of 4.2.
            float width, height, lamp, travel, bottom;
        } cases[] = {
            {10.0f, 100.0f, 6.0f, 89.0f, 98.5f},
            {10.0f, 30.0f, 4.2f, 20.8f, 28.5f}, // below 43 px the lamp is 14 % of the height
            {10.0f, 3.0f, 0.42f, 0.0f, 3.92f},
            {0.0f, 0.0f, 0.0f, 0.0f, 1.5f},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.height);
            const auto layout = ui::meterLayoutFor (c.width, c.height);
            // A lamp of 0.42 px would come out negative after losing 1 px, so its height stops at
            // 0.
            EXPECT_NEAR (layout.lamp.getHeight(), juce::jmax (c.lamp - 1.0f, 0.0f), 1.0e-4f);
            EXPECT_NEAR (layout.travel, c.travel, 1.0e-4f);
            EXPECT_NEAR (layout.bottom, c.bottom, 1.0e-4f);
            EXPECT_NEAR (layout.barWidth, juce::jmax (c.width - 3.0f, 0.0f), 1.0e-4f);
            EXPECT_GE (layout.well.getHeight(), 0.0f);
            // Levels beyond the scale are pinned to its ends: -200 lands where -60 does, and 12
            // where +3 does. With a travel of 0 all four fall on the same y.
            EXPECT_NEAR (layout.yFor (-60.0f), c.bottom, 1.0e-4f);
            EXPECT_NEAR (layout.yFor (3.0f), c.bottom - c.travel, 1.0e-4f);
            EXPECT_NEAR (layout.yFor (-200.0f), c.bottom, 1.0e-4f);
            EXPECT_NEAR (layout.yFor (12.0f), c.bottom - c.travel, 1.0e-4f);
        }
    }

    TEST (MeterTooltip, ValueAndLampSuffix)
    {
        // -60 is what toDb returns for silence, so it prints as -inf and not as a number.
        EXPECT_EQ (ui::meterTooltip ("IN", "Before the engine.", -60.0f, false),
                   "IN level: -inf dBFS sample peak. Before the engine. Click to clear the lamp.");
        EXPECT_EQ (ui::meterTooltip ("OUT", "After OUT.", -3.14f, true),
                   "OUT level: -3.1 dBFS sample peak. After OUT. CLIPPED - click to clear the lamp.");
        // An empty description leaves the spaces on both sides of it, hence the two in a row. 1.96
        // rounds up to 2.0.
        EXPECT_EQ (ui::meterTooltip ("OUT", "", 1.96f, false),
                   "OUT level: 2.0 dBFS sample peak.  Click to clear the lamp.");
    }

    class LevelMeterWidget : public testing::UiTest
    {
    protected:
        // The time in milliseconds that an attached meter sees. It stands still until a test moves
        // it.
        juce::uint32 now = 50000;
        // Linear sample peak that the getters return; a test sets it before the tick that should
        // see it.
        float reading = 0.0f;

        // Called before the first tick, so that all ticks of a meter share one time base. The
        // clock captures the fixture and reads now at each call.
        void attach (ui::LevelMeter& meter)
        {
            meter.setClock ([this] { return now; });
        }

        // Moves the clock before the tick, so ms is the time the meter measures since its previous
        // tick.
        void tickAfter (ui::LevelMeter& meter, juce::uint32 ms)
        {
            now += ms;
            meter.tick();
        }
    };

    TEST_F (LevelMeterWidget, AMeterRestingAtTheFloorAsksForNoRepaint)
    {
        ui::LevelMeter meter ("IN", "Into the engine.", [this] { return reading; });
        attach (meter);
        meter.setSize (10, 100);

        for (int i = 0; i < 30; ++i)
        {
            now += ui::LevelMeter::timerMs;
            EXPECT_FALSE (meter.tick()) << i;
        }

        // About -12 dB, well above the floor.
        reading = 0.25f;
        now += ui::LevelMeter::timerMs;
        EXPECT_TRUE (meter.tick());
        reading = 0.0f;
        now += ui::LevelMeter::timerMs;
        EXPECT_TRUE (meter.tick()) << "falling is visible";
    }

    TEST_F (LevelMeterWidget, AnEmptyGetterReadsAsSilence)
    {
        // A meter without a getter is allowed and must read as 0, not fail on the call.
        ui::LevelMeter meter ("OUT", "Out.", {});
        attach (meter);
        meter.tick();
        EXPECT_EQ (meter.getBallistics().levelDb, -60.0f);
        EXPECT_TRUE (meter.getTooltip().startsWith ("OUT level: -inf dBFS"));
    }

    TEST_F (LevelMeterWidget, TheTooltipFollowsTheHoldAndTheLamp)
    {
        ui::LevelMeter meter ("OUT", "After OUT.", [this] { return reading; });
        attach (meter);
        reading = 1.0f;
        meter.tick();
        EXPECT_EQ (meter.getTooltip(),
                   "OUT level: 0.0 dBFS sample peak. After OUT. CLIPPED - click to clear the lamp.");

        // A public field: the new text has to be in the tooltip by the next tick.
        meter.description = "Replaced.";
        reading = 0.5f;
        // 3000 ms end both the lamp and the 2000 ms hold of the first peak. The level could fall
        // 72 dB in that time but stops at the reading of 0.5, which is -6.02 dB, and the hold
        // takes that value.
        tickAfter (meter, 3000);
        EXPECT_EQ (meter.getTooltip(), "OUT level: -6.0 dBFS sample peak. Replaced. Click to clear the lamp.");
    }

    TEST_F (LevelMeterWidget, PaintsAtTwoSizes)
    {
        ui::LevelMeter meter ("IN", "In.", [this] { return reading; });
        attach (meter);

        // Silent, below full scale and clipped, so the third value also paints a lit lamp.
        for (const auto linear : {0.0f, 0.7f, 1.2f})
        {
            reading = linear;
            tickAfter (meter, 33);

            for (const auto& size : {juce::Point<int> (10, 34), juce::Point<int> (14, 120)})
            {
                meter.setSize (size.x, size.y);
                const auto image = paintToImage (meter);
                EXPECT_EQ (image.getHeight(), size.y);
                EXPECT_FALSE (isBlank (image)) << linear << " at " << size.y << " px";
            }
        }
    }

    // The fixture's clock and reading, for a meter that sits on a desktop host.
    class LevelMeterDesktop : public LevelMeterWidget
    {
    };

    TEST_F (LevelMeterDesktop, AClickAnywhereDarkensTheLampAtOnce)
    {
        ui::LevelMeter meter ("IN", "In.", [this] { return reading; });
        attach (meter);
        DesktopHost host (meter, 12, 80);
        Pointer pointer (meter);

        reading = 1.0f;
        meter.tick();
        // Without a lit lamp the checks after the click would prove nothing, so the test stops
        // here if it is dark.
        ASSERT_TRUE (meter.getBallistics().lampLit (now));

        // At y = 60 of 80 the click is on the bar, far below the lamp. The clock has not moved, so
        // the lamp can only go dark because of the click.
        pointer.click ({6.0f, 60.0f});
        EXPECT_FALSE (meter.getBallistics().lampLit (now));
        EXPECT_TRUE (meter.getTooltip().endsWith (" Click to clear the lamp."));
        EXPECT_FALSE (meter.getTooltip().contains ("CLIPPED"));

        reading = 0.0f;
        // Still well within 3000 ms of the clip, so a latch that had survived the click would
        // light the lamp here.
        tickAfter (meter, 33);
        EXPECT_FALSE (meter.getBallistics().lampLit (now)) << "a tick without a clip does not light it again";
    }

} // namespace
} // namespace kolvaray

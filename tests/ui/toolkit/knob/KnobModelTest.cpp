/*
 * Tests the functions behind a knob without creating a component: value to proportion and back,
 * value text, face and ring layout, drag and hit rules, and the link read from a channel tree.
 * Many tests walk a local table whose rows carry their own failure text, so a new case is usually
 * one more row. The small builders at the top make the maps those tables share, and the KnobLink
 * tests build a channel tree or a ParamLink by hand. The last test compares the view with
 * evaluateParamLink, which holds the drawn knob to the engine's own arithmetic.
 */
#include "ui/toolkit/knob/KnobModel.h"

#include "engine/model/ParamCatalog.h"
#include "engine/model/ParamLinks.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kolvaray
{
namespace
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Radians in one degree; multiply an angle in degrees by it before calling std::sin or
    // std::cos.
    constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

    // Sets neither a spec nor steps, so the map under test works from low, high and skew alone.
    ui::KnobValueMap plain (float low, float high, float skew = 1.0f)
    {
        ui::KnobValueMap map;
        map.low = low;
        map.high = high;
        map.skew = skew;
        return map;
    }

    // The map keeps the address of the spec, not a copy, so the spec has to outlive the map.
    // Passing a temporary would leave the pointer dangling.
    ui::KnobValueMap withSpec (const ParamSpec& spec)
    {
        auto map = plain (spec.minValue, spec.maxValue);
        map.spec = &spec;
        return map;
    }

    // Picks the row by its position in the filter's parameter list. If rows are inserted or
    // reordered there, the index 2 has to move with them; the 20 to 20000 range expected below
    // belongs to this row.
    const ParamSpec& filterCutoff()
    {
        const auto& info = getModuleTypeInfo (ModuleType::filter);
        return info.params[2];
    }

    // A log mapping works with the ratio max / min, which has no value when min is 0. The tests
    // expect this spec to fall back to a linear mapping: 2.5 of 0..10 is 0.25.
    constexpr ParamSpec logFromZero{"Odd", "ODD", 0.0f, 10.0f, 1.0f, true, false, 0.0f, ParamKind::continuous,
                                    false, false};
    // Minimum equals maximum, so both a linear and a log mapping would divide by zero without a
    // special case. The expected proportion is 0.
    constexpr ParamSpec emptyRange{"Flat", "FLAT", 5.0f, 5.0f, 5.0f, true, false, 5.0f, ParamKind::continuous,
                                   false,  false};

    // Pins down the skew formula: value = low + (high - low) * p^skew, so the way back takes the
    // root. With 20..20000 and skew 0.18, p = 0.5 gives 20 + 19980 * 0.883, about 17656. A skew
    // that is zero, negative or not a number is replaced by 1, and results stay in 0..1 even for
    // values outside the range.
    TEST (KnobValueMap, ValuesToProportions)
    {
        const auto cutoff = withSpec (filterCutoff());
        // Stops the test at once if the row is no longer logarithmic, because the log rows of the
        // table would then fail for a misleading reason.
        ASSERT_TRUE (filterCutoff().logScale);

        const struct
        {
            const char* name;
            ui::KnobValueMap map;
            // In the reversed range 1..0 the formula needs no special case: (0.25 - 1) / (0 - 1) =
            // 0.75. In the log range the middle is the geometric mean, sqrt (20 * 20000), about
            // 632, since it is the same ratio away from both ends.
            float value, proportion;
        } cases[] = {
            {"fresh knob", plain (0.0f, 1.0f), 0.5f, 0.5f},
            {"below the range", plain (0.0f, 1.0f), -3.0f, 0.0f},
            {"above the range", plain (0.0f, 1.0f), 1.7f, 1.0f},
            {"skewed", plain (20.0f, 20000.0f, 0.18f), 20.0f + 19980.0f * std::pow (0.5f, 0.18f), 0.5f},
            {"skewed, other range", plain (10.0f, 2000.0f, 0.4f), 10.0f + 1990.0f * std::pow (0.5f, 0.4f), 0.5f},
            {"reversed range", plain (1.0f, 0.0f), 0.25f, 0.75f},
            {"zero-width range", plain (3.0f, 3.0f), 3.0f, 0.0f},
            {"zero-width range, other value", plain (3.0f, 3.0f), 7.0f, 0.0f},
            {"skew 0 counts as 1", plain (0.0f, 2.0f, 0.0f), 0.5f, 0.25f},
            {"negative skew counts as 1", plain (0.0f, 2.0f, -2.0f), 0.5f, 0.25f},
            {"skew not a number counts as 1", plain (0.0f, 2.0f, nan), 1.5f, 0.75f},
            {"value not a number", plain (0.0f, 1.0f), nan, 0.0f},
            {"log spec, lowest", cutoff, 20.0f, 0.0f},
            {"log spec, geometric middle", cutoff, std::sqrt (20.0f * 20000.0f), 0.5f},
            {"log spec, top", cutoff, 20000.0f, 1.0f},
            {"log spec, below the floor", cutoff, 1.0f, 0.0f},
            {"log spec from 0 is linear", withSpec (logFromZero), 2.5f, 0.25f},
            {"spec with min = max", withSpec (emptyRange), 5.0f, 0.0f},
        };

        for (const auto& c : cases)
            EXPECT_NEAR (c.map.toProportion (c.value), c.proportion, 1.0e-4f) << c.name;
    }

    // The inverse direction, with the same fallbacks. Proportion 0 with a negative skew matters
    // here: 0 raised to a negative power is infinite, so the expected 0 shows that the skew was
    // replaced before the power was taken.
    TEST (KnobValueMap, ProportionsToValues)
    {
        const auto cutoff = withSpec (filterCutoff());

        const struct
        {
            const char* name;
            ui::KnobValueMap map;
            // The order of these two fields is swapped against the table in the test above, so
            // rows cannot be copied across unchanged.
            float proportion, value;
        } cases[] = {
            {"linear middle", plain (-1.0f, 1.0f), 0.5f, 0.0f},
            {"skewed middle", plain (20.0f, 20000.0f, 0.18f), 0.5f, 17656.0f},
            {"other skewed middle", plain (10.0f, 2000.0f, 0.4f), 0.5f, 1518.0f},
            {"zero-width range", plain (3.0f, 3.0f), 0.7f, 3.0f},
            {"skew 0 counts as 1", plain (0.0f, 2.0f, 0.0f), 0.25f, 0.5f},
            {"negative skew counts as 1", plain (0.0f, 2.0f, -1.0f), 0.0f, 0.0f},
            {"proportion not a number", plain (0.0f, 2.0f), nan, 0.0f},
            {"log spec middle", cutoff, 0.5f, std::sqrt (20.0f * 20000.0f)},
            {"log spec end is exact", cutoff, 1.0f, 20000.0f},
            {"log spec clamps", cutoff, 1.5f, 20000.0f},
            {"log spec from 0 is linear", withSpec (logFromZero), 0.25f, 2.5f},
        };

        // The tolerance has a relative and an absolute part. At 20000 it allows about 2, which
        // absorbs float error and the rounded 17656; at an expected 0 the relative part vanishes
        // and the absolute 1.0e-4 remains.
        for (const auto& c : cases)
            EXPECT_NEAR (c.map.fromProportion (c.proportion), c.value, std::abs (c.value) * 1.0e-4f + 1.0e-4f)
                << c.name;

        // Both directions agree wherever the mapping is one to one.
        for (const auto& map : {plain (20.0f, 20000.0f, 0.18f), plain (-36.0f, 36.0f), cutoff})
            for (const auto p : {0.0f, 0.1f, 0.37f, 0.5f, 0.92f, 1.0f})
                EXPECT_NEAR (map.toProportion (map.fromProportion (p)), p, 1.0e-4f);
    }

    // Crosses degenerate maps with awkward values and checks only that the results can be drawn.
    // Exact values are left to the tables above.
    TEST (KnobValueMap, DegenerateRangesGiveFiniteAngles)
    {
        for (const auto& map : {plain (3.0f, 3.0f), plain (0.0f, 1.0f, 0.0f), plain (0.0f, 1.0f, -0.5f),
                                withSpec (emptyRange), withSpec (logFromZero)})
            for (const auto v : {-1.0f, 0.0f, 3.0f, 5.0f, 1.0e9f, nan})
            {
                const auto p = map.toProportion (v);
                // Both comparisons are false for a value that is not a number, so this one
                // condition rejects NaN as well as a proportion out of range.
                EXPECT_TRUE (p >= 0.0f && p <= 1.0f) << v;
                EXPECT_TRUE (std::isfinite (ui::knobAngle (p)));
                // Feeds the proportion straight back, so a map that survives one direction but
                // divides by zero in the other is caught too.
                EXPECT_TRUE (std::isfinite (map.fromProportion (p)));
            }
    }

    // With steps set, the position is index / (count - 1), so three steps sit at 0, 0.5 and 1,
    // however unevenly their values 2, 4 and 10 are spaced. The way back rounds p * (count - 1) to
    // an index and clamps it to the list.
    TEST (KnobValueMap, Steps)
    {
        auto map = plain (0.0f, 1.0f);
        map.steps = {2.0f, 4.0f, 10.0f};
        // Returns indices outside the list on purpose: -1 for an unknown value and 7 for anything
        // above 50. The map has to clamp both before it divides or indexes.
        map.stepIndexOf = [] (float v) { return v == 2.0f ? 0 : v == 4.0f ? 1 : v == 10.0f ? 2 : v > 50.0f ? 7 : -1; };

        EXPECT_FLOAT_EQ (map.toProportion (4.0f), 0.5f);
        EXPECT_FLOAT_EQ (map.toProportion (10.0f), 1.0f);
        EXPECT_FLOAT_EQ (map.toProportion (3.0f), 0.0f) << "an unknown value counts as the first step";
        EXPECT_FLOAT_EQ (map.toProportion (99.0f), 1.0f) << "an index past the end is the last step";
        // 0.25 * 2 = 0.5 lies exactly between index 0 and 1 and goes to the even 0, while 0.26 * 2
        // = 0.52 goes to 1. Rounding halves away from zero would give 4 here.
        EXPECT_EQ (map.fromProportion (0.25f), 2.0f) << "ties round to even";
        EXPECT_EQ (map.fromProportion (0.26f), 4.0f);
        EXPECT_EQ (map.fromProportion (0.75f), 10.0f) << "1.5 rounds to 2";
        EXPECT_EQ (map.fromProportion (-0.5f), 2.0f);
        EXPECT_EQ (map.fromProportion (3.0f), 10.0f);

        // With a single step, count - 1 would be a division by zero. The map goes back to its
        // continuous 0..1 range although stepIndexOf is still set.
        map.steps = {2.0f};
        EXPECT_FALSE (map.isStepped()) << "one value is no stepped knob";
        EXPECT_FLOAT_EQ (map.toProportion (0.5f), 0.5f);
    }

    // The value is clamped to its range before it becomes text, and this holds for a custom
    // formatter too: 30000 in a range up to 20000 reads 20.0 kHz. The range may be reversed, and a
    // value that is not a number shows as 0.0 here.
    TEST (KnobValueText, NumbersSuffixesAndFormatters)
    {
        // An empty function selects the built-in number format with decimals and suffix.
        const std::function<juce::String (float)> none;
        // The formatter's text replaces the suffix as well as the number, otherwise the last row
        // would end in a second unit.
        const std::function<juce::String (float)> hz = [] (float v) { return ui::formatHz (v); };

        const struct
        {
            float value, low, high;
            int decimals;
            const char* suffix;
            // A reference, so rows share the two function objects above, which have to be declared
            // before the table.
            const std::function<juce::String (float)>& format;
            const char* text;
        } cases[] = {
            {0.5f, 0.0f, 1.0f, 1, "", none, "0.5"},
            {1.7f, 0.0f, 1.0f, 1, "", none, "1.0"},
            {-50.0f, 0.0f, 1.0f, 2, "", none, "0.00"},
            {-12.26f, -24.0f, 24.0f, 1, " dB", none, "-12.3 dB"},
            {7.5f, 1.0f, 20.0f, 0, ":1", none, "7.5:1"}, // 0 decimals: the shortest form
            {0.5f, 1.0f, 0.0f, 1, "", none, "0.5"},
            {nan, 0.0f, 1.0f, 1, "", none, "0.0"},
            {30000.0f, 20.0f, 20000.0f, 1, " Hz", hz, "20.0 kHz"},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::knobValueText (c.value, c.low, c.high, c.decimals, c.suffix, c.format), c.text) << c.text;
    }

    // The cut is made at the first space, not before the unit: "START 4.8 dB" leaves "START" as
    // the value and the whole rest, "4.8 dB", as the unit. Text without a space has an empty unit.
    TEST (KnobValueText, SplitsAtTheFirstSpace)
    {
        const struct
        {
            const char *text, *value, *unit;
        } cases[] = {
            {"-12.5 dB", "-12.5", "dB"}, {"START 4.8 dB", "START", "4.8 dB"}, {"0.5", "0.5", ""}, {"", "", ""}};

        for (const auto& c : cases)
        {
            const auto split = ui::splitValueText (c.text);
            EXPECT_EQ (split.value, c.value);
            EXPECT_EQ (split.unit, c.unit);
        }
    }

    // The sign of the eye picks a side: negative moves toward the scene with destroySide set,
    // positive toward the other. Depth is the distance travelled toward the edited scene, limited
    // to 0..1, so -0.4 gives 0.4 on one side and 0 on the other. An eye that is not a number
    // counts as no movement.
    TEST (KnobEyeDepth, ProgressTowardTheSceneBeingEdited)
    {
        const struct
        {
            bool destroySide;
            float eye, depth;
        } cases[] = {{true, -0.4f, 0.4f}, {false, -0.4f, 0.0f}, {false, 0.7f, 0.7f}, {true, 0.7f, 0.0f},
                     {true, -1.5f, 1.0f}, {false, 0.0f, 0.0f},  {true, nan, 0.0f}};

        for (const auto& c : cases)
        {
            ui::ModulationSnapshot snapshot;
            snapshot.destroySide = c.destroySide;
            snapshot.eye = c.eye;
            EXPECT_FLOAT_EQ (ui::knobEyeDepth (&snapshot), c.depth) << c.eye << (c.destroySide ? " down" : " up");
        }

        EXPECT_FLOAT_EQ (ui::knobEyeDepth (nullptr), 1.0f) << "without a snapshot the knob shows the full turn";
    }

    // A knob that cannot be linked reserves no margin for rings. A linkable one reserves 9.4 px
    // even with no macros, so adding the first or second link does not move the face; the third
    // adds 3.4 px and makes 12.8.
    TEST (KnobLayout, FaceAndMargins)
    {
        EXPECT_FLOAT_EQ (ui::knobRingMargin (0, false), 0.0f);
        EXPECT_NEAR (ui::knobRingMargin (0, true), 9.4f, 1.0e-5f);
        EXPECT_NEAR (ui::knobRingMargin (2, true), 9.4f, 1.0e-5f);
        EXPECT_NEAR (ui::knobRingMargin (3, true), 12.8f, 1.0e-5f);

        const struct
        {
            const char* name;
            float w, h;
            int macros;
            bool linkable;
            // In these rows a block 33 px taller than the face is centred in the height left under
            // the ring margin: 75 for a face of 42, 91 for 58. The face is centred across the
            // width, so a 42 px face in a 40 px knob starts at x = -1. With a third macro the face
            // may shrink to 30 instead.
            juce::Rectangle<float> face;
        } cases[] = {
            {"small card knob", 60.0f, 84.0f, 0, true, {9.0f, 9.4f + (84.0f - 9.4f - 75.0f) / 2.0f, 42.0f, 42.0f}},
            {"roomy, capped at 58",
             120.0f,
             200.0f,
             0,
             true,
             {31.0f, (200.0f - 9.4f - 91.0f) / 2.0f + 9.4f, 58.0f, 58.0f}},
            {"not linkable uses the room", 60.0f, 100.0f, 0, false, {8.0f, (100.0f - 77.0f) / 2.0f, 44.0f, 44.0f}},
            {"third macro: 30 px floor",
             40.0f,
             60.0f,
             3,
             true,
             {5.0f, (60.0f - 12.8f - 63.0f) / 2.0f + 12.8f, 30.0f, 30.0f}},
            {"two macros keep 42", 40.0f, 60.0f, 2, true, {-1.0f, (60.0f - 9.4f - 75.0f) / 2.0f + 9.4f, 42.0f, 42.0f}},
        };

        for (const auto& c : cases)
        {
            const auto face = ui::knobFaceFor (c.w, c.h, c.macros, c.linkable);
            EXPECT_NEAR (face.getX(), c.face.getX(), 1.0e-4f) << c.name;
            EXPECT_NEAR (face.getY(), c.face.getY(), 1.0e-4f) << c.name;
            // The size has to match exactly, since it comes from fixed limits; the position passes
            // through more float arithmetic and gets a small tolerance.
            EXPECT_FLOAT_EQ (face.getWidth(), c.face.getWidth()) << c.name;
            EXPECT_FLOAT_EQ (face.getHeight(), c.face.getHeight()) << c.name;
        }
    }

    // For a 42 px face the rim lies at 23 px from the centre. The first macro ring is 4.5 px
    // outside it and further rings follow 3.4 px apart, so ring 2 is at 23 + 4.5 + 6.8 = 34.3.
    TEST (KnobLayout, RimAndRings)
    {
        const auto geo = ui::knobGeometryFor (42.0f);
        const auto rim = ui::knobRimRadius (geo);
        EXPECT_NEAR (rim, 1.6f + 18.4f + 3.0f, 1.0e-5f);
        EXPECT_NEAR (ui::macroRingRadius (rim, 0), rim + 4.5f, 1.0e-5f);
        EXPECT_NEAR (ui::macroRingRadius (rim, 2), rim + 4.5f + 6.8f, 1.0e-5f);

        // Proportion 0 points to -135 degrees, measured from straight up. Because y grows
        // downwards, the point at radius 10 is to the lower left: about (42.93, 57.07).
        const auto lowest = ui::knobRimPoint ({50.0f, 50.0f}, 0.0f, 10.0f);
        EXPECT_NEAR (lowest.x, 50.0f - 10.0f * std::sin (135.0f * degrees), 1.0e-4f);
        EXPECT_NEAR (lowest.y, 50.0f - 10.0f * std::cos (135.0f * degrees), 1.0e-4f);
    }

    // Rings are handed out to linked macros in order, without gaps for unlinked ones, and a hit
    // returns the macro's index rather than the ring's. The rings lie at 4.5 and 7.9 px outside
    // the rim, so the nearer one changes at 6.2: 6.1 finds macro 0 and 6.3 finds macro 2.
    TEST (KnobGestures, MacroRingHits)
    {
        const auto rim = 20.0f;
        // A negative depth is a link like any other; an exact 0 means not linked and takes no
        // ring.
        const float macros13[kNumMacros] = {0.5f, 0.0f, -0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // rings 0 and 1
        const float none[kNumMacros] = {};

        const struct
        {
            const char* name;
            float distance;
            // A reference to an array keeps its length in the type, so a table of another size
            // would not compile.
            const float (&depths)[kNumMacros];
            int macro;
        } cases[] = {
            {"on the first ring", rim + 4.5f, macros13, 0},
            {"on the second ring", rim + 7.9f, macros13, 2},
            {"just nearer the second", rim + 6.3f, macros13, 2},
            {"just nearer the first", rim + 6.1f, macros13, 0},
            {"just outside the reach", rim + 7.9f + 4.3f, macros13, -1},
            {"on the face", rim + 2.4f, macros13, -1},
            {"on the rim", rim, macros13, -1},
            {"no links", rim + 4.5f, none, -1},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::macroRingAt (c.distance, rim, c.depths), c.macro) << c.name;
    }

    // Without keys, the distance decides, and the limit lies between 6.9 and 7.0 px. Alt grabs the
    // start from anywhere, also together with Shift, so Alt has to be tested before Shift or Ctrl
    // is taken as a fine drag.
    TEST (KnobGestures, StartGrabs)
    {
        using M = juce::ModifierKeys;

        const struct
        {
            const char* name;
            int mods;
            float distance;
            bool grabs;
        } cases[] = {
            {"on the start dot's ring, no keys", 0, 6.9f, true},
            {"outside it, no keys", 0, 7.0f, false},
            {"Alt anywhere", M::altModifier, 30.0f, true},
            {"Shift+Alt anywhere", M::shiftModifier | M::altModifier, 30.0f, true},
            {"Shift alone is a fine drag", M::shiftModifier, 30.0f, false},
            {"Ctrl alone is a fine drag", M::ctrlModifier, 30.0f, false},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::grabsStart (M (c.mods), c.distance), c.grabs) << c.name;
    }

    // A normal knob counts vertical pixels over 280, a bar horizontal pixels over 140. Since y
    // grows downwards, up is positive: (100 - 72) / 280 = 0.1. Shift or Ctrl divides the result by
    // five, giving 0.02. The delta itself is a proportion of the travel, not a value.
    TEST (KnobGestures, DragDeltas)
    {
        using M = juce::ModifierKeys;
        const juce::Point<float> down{30.0f, 100.0f};

        const struct
        {
            const char* name;
            bool bar;
            juce::Point<float> to;
            int mods;
            float delta;
        } cases[] = {
            {"28 px up", false, {30.0f, 72.0f}, 0, 0.1f},
            {"280 px up is the whole travel", false, {30.0f, -180.0f}, 0, 1.0f},
            {"down lowers", false, {30.0f, 128.0f}, 0, -0.1f},
            {"sideways does nothing", false, {200.0f, 100.0f}, 0, 0.0f},
            {"Shift is five times finer", false, {30.0f, 72.0f}, M::shiftModifier, 0.02f},
            {"Ctrl is five times finer", false, {30.0f, 72.0f}, M::ctrlModifier, 0.02f},
            {"Alt alone is not finer", false, {30.0f, 72.0f}, M::altModifier, 0.1f},
            {"bar: 14 px right", true, {44.0f, 100.0f}, 0, 0.1f},
            {"bar: 140 px is the whole range", true, {170.0f, 100.0f}, 0, 1.0f},
            {"bar ignores vertical movement", true, {30.0f, 20.0f}, 0, 0.0f},
            {"bar, fine", true, {44.0f, 100.0f}, M::shiftModifier, 0.02f},
        };

        for (const auto& c : cases)
            EXPECT_NEAR (ui::knobDragDelta (c.bar, down, c.to, M (c.mods)), c.delta, 1.0e-6f) << c.name;
    }

    // Amounts span -1..1, so a delta of 1 is worth 2: 70 px from -0.5 gives -0.5 + 0.25 * 2 = 0.
    // As an amount of 0 would mean no link, 0.01 is returned instead. Other results are rounded to
    // hundredths and limited to -1..1: 0.69 px from 0.3 gives 0.305 at most and stays 0.3.
    TEST (KnobGestures, MacroAmountDrags)
    {
        const struct
        {
            float start, pixelsUp, amount;
        } cases[] = {
            {-0.5f, 70.0f, 0.01f}, // reaching 0 keeps the link
            {-0.5f, 140.0f, 0.5f},  {-0.5f, 280.0f, 1.0f}, {-0.5f, 500.0f, 1.0f},
            {0.5f, -560.0f, -1.0f}, {0.3f, 1.4f, 0.31f}, // to a hundredth
            {0.3f, 0.69f, 0.3f},
        };

        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (ui::macroAmountAfterDrag (c.start, c.pixelsUp / 280.0f), c.amount)
                << c.start << " dragged " << c.pixelsUp;
    }

    // The two functions answer separate questions: the prefix is case sensitive, while the number
    // is read after the colon whatever the prefix, so "Macro:2" yields 2 without being a macro.
    // The number is not checked against the macros that exist, as "macro:9" gives 9, so a caller
    // has to do that. Missing digits give 0 and huge numbers stop at 1000000 instead of
    // overflowing.
    TEST (KnobGestures, DroppedDescriptions)
    {
        const struct
        {
            const char* description;
            bool isMacro;
            int number;
        } cases[] = {
            {"macro:3", true, 3},  {"macro:8", true, 8},  {"macro:9", true, 9},
            {"macro:", true, 0},   {"macro:x2", true, 0}, {"macro:12abc", true, 12},
            {"Macro:2", false, 2}, {"slot:d1", false, 0}, {"macro:99999999999999", true, 1000000},
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (ui::isMacroDescription (c.description), c.isMacro) << c.description;
            EXPECT_EQ (ui::macroNumberInDescription (c.description), c.number) << c.description;
        }
    }

    TEST (KnobTooltips, TextsAndTheRimBand)
    {
        // Compares only the opening words, so the remainder of the tooltip can be reworded without
        // touching the test.
        EXPECT_TRUE (juce::String (ui::knobTips::followsEye).startsWith ("FOLLOWS THE EYE."));
        EXPECT_TRUE (juce::String (ui::knobTips::standard).startsWith ("Drag: the value at the eye's full turn."));
        EXPECT_TRUE (juce::String (ui::knobTips::standard).contains ("Shift+Alt+drag"))
            << "names the way in that Linux window managers leave alone";

        // The band reaches equally far to both sides of the rim at 23: 4.1 px away still counts,
        // 4.2 px does not, whether outwards (27.2) or inwards (18.8).
        EXPECT_TRUE (ui::isOnEyeRim (23.0f, 23.0f));
        EXPECT_TRUE (ui::isOnEyeRim (27.1f, 23.0f));
        EXPECT_FALSE (ui::isOnEyeRim (27.2f, 23.0f));
        EXPECT_FALSE (ui::isOnEyeRim (18.8f, 23.0f));
    }

    // A channel with DISTORT 7 (not in any chain: the knob reads links whether or not the slot plays).
    juce::ValueTree channelWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree channel ("MASTER");

        for (const auto& [name, value] : properties)
            channel.setProperty (name, value, nullptr);

        return channel;
    }

    // The tree stores macro numbers from 1, while macroDepth is indexed from 0, so a link with
    // number 2 shows up in macroDepth[1].
    void addLink (juce::ValueTree& channel, int macroNumber, const char* id, double amount)
    {
        juce::ValueTree mod ("MOD");
        mod.setProperty ("m", macroNumber, nullptr);
        mod.setProperty ("id", id, nullptr);
        mod.setProperty ("amt", amount, nullptr);
        channel.appendChild (mod, nullptr);
    }

    TEST (KnobLink, ReadsTheChannelAsTheEngineDoes)
    {
        // The stored start of 60 lies beyond the parameter's maximum of 48, to show that reading
        // clamps it. The mr2 flag is what turns macroRange into 2.
        auto channel = channelWith ({{"d7Drive", 24.0}, {"d7Drive_s", 60.0}, {"mr2", 1}});
        addLink (channel, 2, "d7Drive", 0.5);
        addLink (channel, 5, "d7Drive", -0.25);
        // A link to another parameter of the same channel, which has to be left out of both the
        // depths and the count.
        addLink (channel, 3, "d7Tone", 0.7);

        const auto index = catalogIndexForParam ("d7Drive");
        const auto link = ui::readKnobLink (channel, index, 24.0f);

        EXPECT_EQ (link.catalogIndex, index);
        EXPECT_TRUE (link.followsEye) << "DRIVE follows by default";
        EXPECT_FALSE (link.logScale);
        EXPECT_FLOAT_EQ (link.startValue, 48.0f) << "the stored start clamped to the range";
        EXPECT_FLOAT_EQ (link.endValue, 24.0f);
        EXPECT_FLOAT_EQ (link.minValue, 0.0f);
        EXPECT_FLOAT_EQ (link.maxValue, 48.0f);
        EXPECT_FLOAT_EQ (link.macroRange, 2.0f);
        const float depths[kNumMacros] = {0.0f, 0.5f, 0.0f, 0.0f, -0.25f, 0.0f, 0.0f, 0.0f};

        // Compares the whole array, not just the two linked entries, so a depth written to a wrong
        // index fails as well.
        for (int m = 0; m < kNumMacros; ++m)
            EXPECT_FLOAT_EQ (link.macroDepth[m], depths[m]) << m;

        EXPECT_EQ (ui::countLinkedMacros (link), 2);

        const auto plainLink =
            ui::readKnobLink (channelWith ({{"d7Tone", 0.3}}), catalogIndexForParam ("d7Tone"), 0.3f);
        EXPECT_FALSE (plainLink.followsEye);
        EXPECT_FLOAT_EQ (plainLink.startValue, 0.3f) << "a parameter that does not follow starts at its value";
    }

    // The view speaks in proportions and evaluateParamLink in values. With a linear 0..1 map the
    // two coincide, which lets the results be compared directly.
    TEST (KnobLink, ViewEvaluatesThroughTheEnginesFunction)
    {
        const auto map = plain (0.0f, 1.0f);
        ParamLink link;
        link.catalogIndex = (std::uint16_t) catalogIndexForParam ("d7Char");
        link.followsEye = true;
        link.startValue = 0.0f;
        link.endValue = 1.0f;
        link.macroDepth[1] = 0.5f;
        link.macroDepth[6] = -0.2f;

        std::array<float, kNumMacros> macroValues{};
        macroValues[1] = 0.4f;
        // Macro 6 stands at full value, so its live and full ends coincide; macro 1 at 0.4 has
        // them apart.
        macroValues[6] = 1.0f;

        const struct
        {
            float depth, now;
        } cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.25f}};

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.depth);
            const auto view = ui::knobLinkView (link, c.depth, macroValues, map);
            EXPECT_TRUE (view.follows);
            EXPECT_TRUE (view.moving);
            EXPECT_FLOAT_EQ (view.start, 0.0f) << "the start ring at -135 degrees";
            EXPECT_FLOAT_EQ (view.end, 1.0f);
            EXPECT_FLOAT_EQ (view.now, c.now);
            // An ASSERT, because the lines below index the first two entries.
            ASSERT_EQ (view.numMacros, 2);

            // Each macro alone on top of the eye, at full travel and at its value now.
            for (const auto& macro : {view.macros[0], view.macros[1]})
            {
                // Starts from zeros for each macro, so the other macro cannot add to the result
                // being compared.
                float alone[kNumMacros] = {};
                alone[macro.macro] = 1.0f;
                EXPECT_FLOAT_EQ (macro.full, evaluateParamLink (link, c.depth, alone));
                alone[macro.macro] = macroValues[(size_t) macro.macro];
                EXPECT_FLOAT_EQ (macro.live, evaluateParamLink (link, c.depth, alone));
            }

            EXPECT_EQ (view.macros[0].macro, 1);
            EXPECT_EQ (view.macros[1].macro, 6);
        }

        // The macro depths stay in place here, so the check also shows that moving describes the
        // eye alone and not what macros do.
        link.startValue = link.endValue;
        EXPECT_FALSE (ui::knobLinkView (link, 0.5f, macroValues, map).moving) << "start = end: the eye moves nothing";
    }
} // namespace
} // namespace kolvaray

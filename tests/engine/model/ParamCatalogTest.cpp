/*
 * Checks the flat catalog that gives each parameter of each module instance one fixed index, and
 * the readers that combine its entries with values stored in a channel's ValueTree. Places 0 and 1
 * are the channel's own mix and gain. After them each stage owns a block of 88 places, so an index
 * is 2 + 88 * stage + parameter number. The tests go from id to index, from index to entry, and
 * then to the follow flag and start value, where a usable stored property wins over the catalog's
 * default.
 */
#include "engine/model/ParamCatalog.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kolvaray;

namespace
{
struct IndexCase
{
    const char* id;
    int index;
};

class ParamCatalogIndex : public ::testing::TestWithParam<IndexCase>
{
};

// Ten stages belong to each type id, so DISTORT, id 5, starts at stage 50. d1Drive is parameter 1
// there, 2 + 50 * 88 + 1 = 4403, and d10Drive sits nine stages on, 9 * 88 = 792 higher, at 5195.
const IndexCase indexCases[] = {
    {"mix", 0},
    {"gain", 1},
    {"d1Drive", 4403},
    {"d10Drive", 5195},
    {"a1Gain", 2 + 10 * 88 + 2},
    {"e1eq0f", 2 + 60 * 88},
    {"e1eq7DynRel", 2 + 60 * 88 + 86},
    {"w10Mix", 2 + 169 * 88 + 2},
    {"d1Algo", -1},     // choice
    {"e1eq0DynOn", -1}, // toggle
    {"e1eq0s", -1},     // choice
    {"a1Spread", -1},   // toggle
    {"d1drive", -1},    // names compare exactly
    {"d1", -1},
    {"d11Drive", -1},
    {"D1Drive", -1},
    {"d1Width", -1}, // a name of another kind
    {"Mix", -1},
    {"MIX", -1},
    {"gain_s", -1},
    {"", -1},
};
} // namespace

TEST_P (ParamCatalogIndex, FindsContinuousParametersOnly)
{
    EXPECT_EQ (catalogIndexForParam (GetParam().id), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P (Ids, ParamCatalogIndex, ::testing::ValuesIn (indexCases));

// Every used place answers to its own id, free places stay free, and each entry copies its spec.
TEST (ParamCatalog, EveryPlaceMatchesItsStageAndParameter)
{
    int used = 0;

    for (int index = 2; index < kParamCatalogSize; ++index)
    {
        const auto& entry = getParamCatalogEntry (index);
        // Undoes the index formula: 4403 - 2 = 4401, which is stage 50 with remainder 1. Starting
        // the loop at 2 keeps the two channel entries out of this arithmetic.
        const int stage = (index - 2) / 88;
        const int number = (index - 2) % 88;
        const auto& info = getModuleTypeInfo (typeOfStage (stage));

        // A place is free when its stage has no module, as in stages 0 to 9, or when its number
        // lies past the kind's last parameter. The order matters little here, as the none row has
        // a count of 0 too.
        if (!info.isModule || number >= info.paramCount)
        {
            ASSERT_TRUE (entry.id.isEmpty()) << index;
            ASSERT_TRUE (entry.label.isEmpty()) << index;
            ASSERT_EQ (entry.minValue, 0.0f);
            ASSERT_EQ (entry.maxValue, 1.0f);
            ASSERT_FALSE (entry.logScale);
            ASSERT_FALSE (entry.followsEye);
            ASSERT_EQ (entry.startValue, 0.0f);
            continue;
        }

        ++used;
        const auto& spec = info.params[number];
        ASSERT_EQ (entry.id, makeSlotId (typeOfStage (stage), instanceOfStage (stage)) + spec.name);
        ASSERT_EQ (entry.minValue, spec.minValue) << index;
        ASSERT_EQ (entry.maxValue, spec.maxValue) << index;
        ASSERT_EQ (entry.logScale, spec.logScale) << index;
        ASSERT_EQ (entry.followsEye, spec.followsEye) << index;
        ASSERT_EQ (entry.startValue, spec.startValue) << index;
        // Choices and toggles have full catalog entries, yet looking up their ids gives -1. The
        // search by id is meant for continuous parameters, so a result of -1 does not prove that
        // the id is unknown.
        ASSERT_EQ (catalogIndexForParam (entry.id), spec.kind == ParamKind::continuous ? index : -1) << entry.id;
        // Only the start of the label is compared, because the rest depends on the instance number
        // and on whether the parameter's label repeats the kind's name.
        ASSERT_TRUE (entry.label.startsWith (info.name)) << entry.label;
    }

    // Guards against a catalog that is wrongly empty, which the free-place branch alone would not
    // notice: ten instances of 221 parameters are 2210 used places.
    EXPECT_EQ (used, 10 * 221);
}

namespace
{
struct EntryCase
{
    int index;
    const char* id;
    const char* label;
    float minValue, maxValue;
    bool logScale, followsEye;
    float startValue;
};

class ParamCatalogEntryAt : public ::testing::TestWithParam<EntryCase>
{
};

// The label shows the instance number from the second instance on, as in DISTORT DRIVE and DISTORT
// 2 DRIVE. When the parameter's label equals the kind's name it is not repeated, so w1Width reads
// WIDTH and w3Width reads WIDTH 3.
const EntryCase entryCases[] = {
    {0, "mix", "CHANNEL BLEND", 0, 1, false, false, 1},
    {-5, "mix", "CHANNEL BLEND", 0, 1, false, false, 1},
    {std::numeric_limits<int>::min(), "mix", "CHANNEL BLEND", 0, 1, false, false, 1},
    {1, "gain", "CHANNEL GAIN", -36, 36, false, true, 0},
    {2, "", "", 0, 1, false, false, 0},               // stage 0 never names a slot
    {2 + 10 * 88 - 1, "", "", 0, 1, false, false, 0}, // last place of stage 9
    {2 + 10 * 88, "a1Type", "AMP CAB", 0, 31, false, false, 0},
    {4403, "d1Drive", "DISTORT DRIVE", 0, 48, false, true, 0},
    {catalogIndexOf (51, 1), "d2Drive", "DISTORT 2 DRIVE", 0, 48, false, true, 0},
    {catalogIndexOf (59, 1), "d10Drive", "DISTORT 10 DRIVE", 0, 48, false, true, 0},
    {catalogIndexOf (160, 0), "w1Width", "WIDTH", 0, 2, false, true, 1},
    {catalogIndexOf (162, 0), "w3Width", "WIDTH 3", 0, 2, false, true, 1},
    {catalogIndexOf (120, 12), "r1Rev", "REVERB", -24, 12, false, false, 0},
    {catalogIndexOf (121, 0), "r2Size", "REVERB 2 SIZE", 0, 1, false, false, 0.5f},
    {catalogIndexOf (60, 0), "e1eq0f", "EQ BAND LC FREQ", 20, 20000, true, true, 20},
    {catalogIndexOf (60, 35), "e1eq7f", "EQ BAND HC FREQ", 20, 20000, true, true, 20000},
    {catalogIndexOf (60, 86), "e1eq7DynRel", "EQ BAND HC RELEASE", 10, 2000, true, false, 150},
    {catalogIndexOf (60, 87), "", "", 0, 1, false, false, 0}, // the EQ uses 87 of 88 places
    {catalogIndexOf (139, 2), "s10LowMono", "SPREADER 10 LOW MONO", 20, 300, true, false, 150},
    {catalogIndexOf (169, 2), "w10Mix", "WIDTH 10 MIX", 0, 1, false, false, 1},
    {catalogIndexOf (169, 3), "", "", 0, 1, false, false, 0},
    {kParamCatalogSize - 1, "", "", 0, 1, false, false, 0},
    {20000, "", "", 0, 1, false, false, 0},
    {std::numeric_limits<int>::max(), "", "", 0, 1, false, false, 0},
};
} // namespace

TEST_P (ParamCatalogEntryAt, HoldsIdLabelRangeAndDefaults)
{
    const auto& c = GetParam();
    const auto& entry = getParamCatalogEntry (c.index);

    EXPECT_EQ (entry.id, c.id);
    EXPECT_EQ (entry.label, c.label);
    EXPECT_FLOAT_EQ (entry.minValue, c.minValue);
    EXPECT_FLOAT_EQ (entry.maxValue, c.maxValue);
    EXPECT_EQ (entry.logScale, c.logScale);
    EXPECT_EQ (entry.followsEye, c.followsEye);
    EXPECT_FLOAT_EQ (entry.startValue, c.startValue);
}

// No suffix function is given, so GoogleTest numbers the cases. The ids could not serve as
// suffixes, since "mix" occurs more than once.
INSTANTIATE_TEST_SUITE_P (Places, ParamCatalogEntryAt, ::testing::ValuesIn (entryCases));

// Comparing addresses shows that an index is clamped to the nearest end, and that
// kParamCatalogSize itself is already out of range.
TEST (ParamCatalog, OutOfRangeIndexesGiveTheEndEntries)
{
    EXPECT_EQ (&getParamCatalogEntry (-5), &getParamCatalogEntry (0));
    EXPECT_EQ (&getParamCatalogEntry (20000), &getParamCatalogEntry (kParamCatalogSize - 1));
    EXPECT_EQ (&getParamCatalogEntry (kParamCatalogSize), &getParamCatalogEntry (kParamCatalogSize - 1));
}

namespace
{
struct EyeCase
{
    const char* id;
    int filterMode;
    bool followsEye;
    float startValue;
};

class ParamCatalogEyeDefaults : public ::testing::TestWithParam<EyeCase>
{
};

// Modes 0 and 1 let Freq follow the eye, starting from 20000 and 20. In modes 2 and 3 Freq stops
// following and Mix takes over, starting from 0. Mode -1 behaves like 0.
const EyeCase eyeCases[] = {
    {"f1Freq", 0, true, 20000},  {"f1Freq", 1, true, 20},     {"f1Freq", 2, false, 20000},
    {"f1Freq", 3, false, 20000}, {"f1Freq", -1, true, 20000}, {"f10Freq", 1, true, 20}, // last FILTER stage
    {"f1Mix", 0, false, 0},      {"f1Mix", 1, false, 0},      {"f1Mix", 2, true, 0},
    {"f10Mix", 3, true, 0},      {"f1Drive", 2, true, 0}, // other FILTER parameters keep their own defaults
    {"f1Reso", 1, false, 0.2f},  {"g1Range", 2, true, 0}, // the first stage after the FILTER ones ignores the mode
    {"g1Mix", 2, false, 1},      {"p1Freq", 1, false, 1500},  {"p1Mix", 2, true, 0},
    {"e1eq0f", 1, true, 20},     {"mix", 2, false, 1},        {"gain", 2, true, 0},
};
} // namespace

TEST_P (ParamCatalogEyeDefaults, DependOnFilterModeOnlyForFilterFreqAndMix)
{
    const auto& c = GetParam();
    const int index = catalogIndexForParam (c.id);
    ASSERT_GE (index, 0);

    const auto defaults = eyeDefaultsFor (index, c.filterMode);
    EXPECT_EQ (defaults.followsEye, c.followsEye);
    EXPECT_FLOAT_EQ (defaults.startValue, c.startValue);

    juce::ValueTree bare ("MASTER");
    EXPECT_EQ (readFollowsEye (bare, index, c.filterMode), c.followsEye);
    // With nothing stored, a follower gives its default start and any other parameter gives the
    // fallback as it is. -123 lies outside the ranges used here, so it also shows that the
    // fallback is not clamped.
    EXPECT_FLOAT_EQ (readParamStart (bare, index, -123.0f, c.filterMode), c.followsEye ? c.startValue : -123.0f);
}

INSTANTIATE_TEST_SUITE_P (Modes, ParamCatalogEyeDefaults, ::testing::ValuesIn (eyeCases));

// Each stored flag is the opposite of the default for the mode being read, so a reader that
// ignored the property would fail. In mode 2, for instance, Freq does not follow unless the stored
// true is used.
TEST (ParamCatalog, StoredFollowFlagOverridesTheDefault)
{
    const int freq = catalogIndexForParam ("f1Freq");
    const int reso = catalogIndexForParam ("f1Reso");
    juce::ValueTree channel ("BAND");

    channel.setProperty ("f1Freq_f", false, nullptr);
    channel.setProperty ("f1Reso_f", true, nullptr);
    EXPECT_FALSE (readFollowsEye (channel, freq, 0));
    EXPECT_TRUE (readFollowsEye (channel, reso, 0));

    channel.setProperty ("f1Freq_f", true, nullptr);
    EXPECT_TRUE (readFollowsEye (channel, freq, 2));

    // A "_f" of another instance says nothing about this one.
    EXPECT_FALSE (readFollowsEye (channel, catalogIndexForParam ("f2Reso"), 0));
}

namespace
{
struct StartCase
{
    const char* label;
    const char* id;
    juce::var stored; // void: no "_s"
    int filterMode;
    float fallback;
    float expected;
};

class ParamCatalogStart : public ::testing::TestWithParam<StartCase>
{
};

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

// A stored finite start is clamped to the parameter's range and used even where the parameter does
// not follow the eye. Without one, followers take their default start and the others the fallback.
TEST_P (ParamCatalogStart, ReadsClampedStoredStartOrDefaults)
{
    const auto& c = GetParam();
    const int index = catalogIndexForParam (c.id);
    ASSERT_GE (index, 0);

    juce::ValueTree channel ("BAND");

    // A void value leaves the property out altogether, which is how the Absent cases differ from
    // those that store something unusable.
    if (!c.stored.isVoid())
        channel.setProperty (startValueId (c.id), c.stored, nullptr);

    const float start = readParamStart (channel, index, c.fallback, c.filterMode);
    EXPECT_TRUE (std::isfinite (start));
    EXPECT_FLOAT_EQ (start, c.expected);
}

// BeyondFloat stores a finite double that no float can hold and still expects the range end, 48.
// NaN on the same parameter counts as absent and gives its default start, 0.
INSTANTIATE_TEST_SUITE_P (
    Starts, ParamCatalogStart,
    ::testing::Values (StartCase{"AboveRange", "f1Freq", 50000.0, 0, 7.0f, 20000.0f},
                       StartCase{"BelowRange", "f1Freq", -5.0, 0, 7.0f, 20.0f},
                       StartCase{"InsideRange", "f1Freq", 440.0, 2, 7.0f, 440.0f},
                       StartCase{"AtRangeEnd", "d1Drive", 48.0, 0, 7.0f, 48.0f},
                       StartCase{"BeyondFloat", "d1Drive", 1.0e300, 0, 7.0f, 48.0f},
                       StartCase{"StoredOnNonFollower", "f1Reso", 0.75, 0, 7.0f, 0.75f},
                       StartCase{"ChannelGainClamped", "gain", 100.0, 0, 7.0f, 36.0f},
                       StartCase{"ChannelMixClamped", "mix", -1.0, 0, 0.5f, 0.0f},
                       StartCase{"IntegerStored", "k1Ratio", 3, 0, 7.0f, 3.0f},
                       StartCase{"AbsentFollowerTakesDefault", "k1Ratio", juce::var(), 0, 7.0f, 1.0f},
                       StartCase{"AbsentNonFollowerTakesFallback", "k1Thr", juce::var(), 0, -7.0f, -7.0f},
                       StartCase{"AbsentFilterFreqMode1", "f1Freq", juce::var(), 1, 7.0f, 20.0f},
                       StartCase{"AbsentFilterFreqMode2", "f1Freq", juce::var(), 2, 7.0f, 7.0f},
                       // a start that is not a finite number reads as absent
                       StartCase{"NanOnFollower", "d1Drive", notANumber, 0, 7.0f, 0.0f},
                       StartCase{"InfOnFollower", "e1eq7f", infinity, 0, 7.0f, 20000.0f},
                       StartCase{"MinusInfOnFollower", "f1Freq", -infinity, 1, 7.0f, 20.0f},
                       StartCase{"NanOnNonFollower", "k1Thr", notANumber, 0, -7.0f, -7.0f},
                       StartCase{"NanOnChannelGain", "gain", notANumber, 0, 7.0f, 0.0f},
                       StartCase{"NanOnChannelMix", "mix", notANumber, 0, 0.25f, 0.25f}),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (ParamCatalog, MacroRangeFollowsTheMr2Mark)
{
    juce::ValueTree channel ("BAND");
    EXPECT_EQ (readMacroRange (channel), 1.0f);
    EXPECT_EQ (readMacroRange (juce::ValueTree()), 1.0f);

    // The mark counts as on or off, not as a factor: 5 and -1 both give a range of 2, while 0 and
    // false give 1, the same as a missing mark.
    const std::pair<juce::var, float> cases[] = {{1, 2.0f},     {0, 1.0f}, {true, 2.0f},
                                                 {false, 1.0f}, {5, 2.0f}, {-1, 2.0f}};

    for (const auto& [value, range] : cases)
    {
        // Overwrites the same property each time, so a 0 that follows a 1 also shows that the
        // range drops back.
        channel.setProperty ("mr2", value, nullptr);
        EXPECT_EQ (readMacroRange (channel), range) << value.toString();
    }
}

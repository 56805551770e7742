/*
 * Pins the module type table and the parameter tables behind it to expected values written out by
 * hand. The tests reach a kind through getModuleTypeInfo and then walk its params array up to
 * paramCount. Table-driven suites compare the type rows, the name order with the flags, and
 * selected full parameter rows, while plain tests check totals, sharing and rules that hold across
 * kinds. A deliberate change to a parameter table therefore usually needs matching edits in
 * several of the expectation tables here.
 */
#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace kolvaray;

namespace
{
// Here typeId is the id passed to getModuleTypeInfo, and mixIndex is the zero-based place of "Mix"
// in that kind's parameter table. AMP lists Type, Model, Gain, Bass, Mid and Treble before Mix,
// which gives 6.
struct TypeRowCase
{
    int typeId;
    const char* name;
    char code;
    bool selfMix;
    int paramCount;
    int mixIndex;
};

// The ids run from 1 to 16 without a gap, and the paramCount column adds up to the 221 that the
// totals test expects. The EQ's mixIndex of 40 comes from eight bands of five parameters placed
// ahead of Mix.
const TypeRowCase typeRowCases[] = {
    {1, "AMP", 'a', true, 15, 6},      {2, "CLIP", 'c', false, 4, 3},      {3, "COMP", 'k', true, 8, 7},
    {4, "DELAY", 'y', true, 8, 6},     {5, "DISTORT", 'd', true, 9, 5},    {6, "EQ", 'e', false, 87, 40},
    {7, "FILTER", 'f', true, 10, 8},   {8, "GATE", 'g', false, 6, 5},      {9, "LIMITER", 'l', true, 5, 3},
    {10, "OTT", 'o', true, 15, 4},     {11, "PHASER", 'p', true, 12, 9},   {12, "REVERB", 'r', true, 23, 5},
    {13, "SPREADER", 's', true, 5, 4}, {14, "TRANSIENT", 't', true, 3, 2}, {15, "UTILITY", 'u', false, 8, 7},
    {16, "WIDTH", 'w', false, 3, 2},
};

// Joins the names of the picked parameters with commas, in table order, so that one string
// comparison covers membership, order and count together. The lambdas passed as pick must capture
// nothing, since only then do they convert to a plain function pointer.
std::string joinNames (const ModuleTypeInfo& info, bool (*pick) (const ParamSpec&))
{
    std::string text;

    for (int i = 0; i < info.paramCount; ++i)
    {
        if (pick (info.params[i]))
        {
            // The comma goes in front of each name but the first, so the text has no trailing
            // comma to allow for in the expected strings.
            if (!text.empty())
                text += ",";
            text += info.params[i].name;
        }
    }

    return text;
}
} // namespace

class ModuleTypesRow : public ::testing::TestWithParam<TypeRowCase>
{
};

// Runs once per row of typeRowCases, so a wrong kind fails under its own name and the other kinds
// are still checked.
TEST_P (ModuleTypesRow, MatchesTheTypeTable)
{
    const auto& expected = GetParam();
    const auto& info = getModuleTypeInfo (expected.typeId);

    EXPECT_STREQ (info.name, expected.name);
    EXPECT_EQ (info.code, expected.code);
    EXPECT_TRUE (info.isModule);
    EXPECT_EQ (info.selfMix, expected.selfMix);
    EXPECT_EQ (info.paramCount, expected.paramCount);
    EXPECT_EQ (info.mixIndex, expected.mixIndex);
    // These two checks are fatal, unlike the ones above, because the lines after them index params
    // by mixIndex. Going on with a null table or an index past its end would read invalid memory
    // instead of reporting a failure.
    ASSERT_NE (info.params, nullptr);
    ASSERT_LT (info.mixIndex, info.paramCount);
    // Ties the index to the table's content: inserting a parameter ahead of Mix without moving
    // mixIndex fails here, even if the count was updated.
    EXPECT_STREQ (info.params[info.mixIndex].name, "Mix");
    EXPECT_EQ (info.params[info.mixIndex].kind, ParamKind::continuous);
}

// The kind's name becomes the test suffix. GoogleTest accepts only letters, digits and underscores
// there and needs each suffix to be unique, so a kind may appear just once in the table.
INSTANTIATE_TEST_SUITE_P (AllKinds, ModuleTypesRow, ::testing::ValuesIn (typeRowCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ModuleTypes, IdsOutsideTheKindsGiveTheNoneRow)
{
    // 17 is the first id past the last kind and 0 the one before the first. The two int limits
    // would expose a lookup that does arithmetic on the id before checking its range.
    for (const int typeId : {0, 17, -1, 18, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    {
        SCOPED_TRACE (typeId);
        const auto& info = getModuleTypeInfo (typeId);
        EXPECT_STREQ (info.name, "");
        EXPECT_EQ (info.code, '?');
        EXPECT_FALSE (info.isModule);
        EXPECT_FALSE (info.selfMix);
        EXPECT_EQ (info.paramCount, 0);
        EXPECT_EQ (info.params, nullptr);
        EXPECT_EQ (info.mixIndex, -1);
        // Compares addresses, not contents: each id outside the kinds must give the very object
        // that id 0 gives, not an equal copy.
        EXPECT_EQ (&info, &getModuleTypeInfo (0));
    }
}

TEST (ModuleTypes, SlotStepMixesExactlyTheFiveNonSelfMixingKinds)
{
    std::set<std::string> slotMixed;

    // Counting starts at 1 because id 0 is the row without a module, whose selfMix is false as
    // well and would add a sixth entry to the set.
    for (int t = 1; t <= kNumModuleTypes; ++t)
        if (!getModuleTypeInfo (t).selfMix)
            slotMixed.insert (getModuleTypeInfo (t).name);

    // Comparing whole sets catches both directions of change, a kind that stops mixing itself and
    // one that starts to.
    EXPECT_EQ (slotMixed, (std::set<std::string>{"CLIP", "EQ", "GATE", "UTILITY", "WIDTH"}));
}

TEST (ModuleTypes, TablesHold221ParametersOf134ConstantRows)
{
    int total = 0;
    int constant = 0;

    for (int t = 1; t <= kNumModuleTypes; ++t)
    {
        const auto& info = getModuleTypeInfo (t);
        // One less than the maximum is the limit, so even the largest table leaves a place unused
        // in its block of kMaxParamsPerModule.
        EXPECT_LE (info.paramCount, kMaxParamsPerModule - 1) << info.name;
        total += info.paramCount;

        // The EQ's rows come from buildEqParamTable and not from a constant table, so its 87 are
        // left out of this sum: 221 - 87 = 134.
        if (t != ModuleType::eq)
            constant += info.paramCount;
    }

    EXPECT_EQ (total, 221);
    EXPECT_EQ (constant, 134);
}

// Pointer equality is the point here. Repeated calls and the EQ's type row must all give the same
// array, so code holding a pointer to one of its rows sees the same rows as everyone else.
TEST (ModuleTypes, EqTableIsBuiltOnceAndSharedByTheEqRow)
{
    const auto* first = buildEqParamTable();
    EXPECT_EQ (first, buildEqParamTable());
    EXPECT_EQ (first, getModuleTypeInfo (ModuleType::eq).params);
    // The EQ has no constant table, so a caller that wants the rows of an arbitrary kind has to go
    // through getModuleTypeInfo, which covers both sorts.
    EXPECT_EQ (constantParamTable (ModuleType::eq), nullptr);
}

// Every row, whatever its kind: well-formed ranges, defaults that the read rules can hold, unique names
// that never start with a digit (so a two-digit instance can never be misread).
TEST (ModuleTypes, EveryParameterIsWellFormed)
{
    for (int t = 1; t <= kNumModuleTypes; ++t)
    {
        const auto& info = getModuleTypeInfo (t);
        // The set is made anew for each kind, because names need to be unique only within one
        // table. "Mix" occurs in all sixteen.
        std::set<std::string> names;

        for (int i = 0; i < info.paramCount; ++i)
        {
            const auto& p = info.params[i];
            // Names the kind, the position and the parameter in any failure below, which the bare
            // expressions could not tell apart inside two nested loops.
            SCOPED_TRACE (std::string (info.name) + " " + std::to_string (i) + " " + p.name);

            ASSERT_NE (p.name, nullptr);
            ASSERT_NE (p.label, nullptr);
            ASSERT_GT (std::strlen (p.name), 0u);
            EXPECT_FALSE (p.name[0] >= '0' && p.name[0] <= '9');
            // insert reports false in second when the name is already in the set, so the
            // uniqueness check and the bookkeeping are one step.
            EXPECT_TRUE (names.insert (p.name).second) << "duplicate name";
            // Strictly less, so a range of zero width is refused and code that divides by the
            // width of the range does not meet a zero.
            EXPECT_LT (p.minValue, p.maxValue);
            // Relies on toggle having the highest value among the kinds. A new kind numbered above
            // it would fail here until this bound is moved.
            EXPECT_LE (p.kind, ParamKind::toggle);

            EXPECT_GE (p.defaultValue, p.minValue);
            EXPECT_LE (p.defaultValue, p.maxValue);

            // The start value is held to the range only where it is used by default, on continuous
            // parameters that follow the eye. The EQ's eq1f shows why: its start is 1, below its
            // minimum of 20, and it passes because followsEye is false.
            if (p.followsEye && p.kind == ParamKind::continuous)
            {
                EXPECT_GE (p.startValue, p.minValue);
                EXPECT_LE (p.startValue, p.maxValue);
            }

            if (p.logScale)
                EXPECT_GT (p.minValue, 0.0f) << "log movement needs a positive range";

            if (p.kind == ParamKind::toggle)
            {
                EXPECT_EQ (p.minValue, 0.0f);
                EXPECT_EQ (p.maxValue, 1.0f);
            }

            // Choices and toggles stand for whole steps, so both ends and the default must be
            // integers. DELAY's Div, for example, runs from 0 to 17 with a default of 10. Exact
            // comparison is fine because std::round returns an integral value unchanged.
            if (p.kind != ParamKind::continuous)
            {
                EXPECT_EQ (p.defaultValue, std::round (p.defaultValue));
                EXPECT_EQ (p.minValue, std::round (p.minValue));
                EXPECT_EQ (p.maxValue, std::round (p.maxValue));
            }
        }
    }
}

// Each string is a comma-separated list in table order, compared with the output of joinNames. It
// must hold no spaces, and moving a parameter in the table means moving it in each list that names
// it.
struct KindNamesCase
{
    int typeId;
    const char* names;      // all short names in parameter order
    const char* followsEye; // continuous parameters that follow the eye by default
    const char* logScale;
    const char* clampOnRead;
};

class ModuleTypesNames : public ::testing::TestWithParam<KindNamesCase>
{
};

// Reads one table through four filters. A flag set on the wrong parameter shows up as an extra or
// missing name in one list, while the first list stays as it was.
TEST_P (ModuleTypesNames, OrderAndFlagsMatch)
{
    const auto& c = GetParam();
    const auto& info = getModuleTypeInfo (c.typeId);

    EXPECT_EQ (joinNames (info, [] (const ParamSpec&) { return true; }), c.names);
    // Only this list is limited to continuous parameters. The two below take the flag from any
    // kind, which is why choices such as Mode and toggles such as eq0DynOn appear among the
    // clamped names.
    EXPECT_EQ (joinNames (info, [] (const ParamSpec& p) { return p.followsEye && p.kind == ParamKind::continuous; }),
               c.followsEye);
    EXPECT_EQ (joinNames (info, [] (const ParamSpec& p) { return p.logScale; }), c.logScale);
    EXPECT_EQ (joinNames (info, [] (const ParamSpec& p) { return p.clampOnRead; }), c.clampOnRead);
}

// In the EQ row the eight gains follow the eye, but of the band frequencies just eq0f and eq7f do.
// Five parameters per band come first, then seven shared ones from Mix to Treble, then five
// dynamics parameters per band: 40 + 7 + 40 = 87.
const KindNamesCase kindNamesCases[] = {
    {ModuleType::amp, "Type,Model,Gain,Bass,Mid,Treble,Mix,Out,Char,Spread,SpreadW,SpreadD,CabOld,LowKeep,ATrim",
     "Gain,Bass,Mid,Treble,Mix,Out", "", "Type,Model,SpreadW,SpreadD"},
    {ModuleType::clip, "Input,Ceil,Knee,Mix", "", "", "Input,Ceil,Knee"},
    {ModuleType::comp, "Mode,Thr,Ratio,Atk,Rel,Depth,Makeup,Mix", "Ratio,Depth,Makeup,Mix", "Ratio,Atk,Rel", "Mode"},
    {ModuleType::delay, "Time,Sync,Fb,LowCut,HighCut,Ping,Mix,Div", "Mix", "Time,LowCut,HighCut",
     "Time,Fb,LowCut,HighCut,Mix,Div"},
    {ModuleType::distort, "Algo,Drive,Tone,Bias,Char,Mix,Out,Hiss,Motion", "Drive,Mix,Out", "", "Algo,Hiss"},
    {ModuleType::filter, "Mode,Slope,Freq,Reso,Drive,Env,Atk,Rel,Mix,Char", "Freq,Drive,Env", "Freq,Atk,Rel",
     "Mode,Slope,Freq,Char"},
    {ModuleType::gate, "Thr,Range,Atk,Hold,Rel,Mix", "Range", "Atk,Rel", ""},
    {ModuleType::limiter, "Mode,Ceil,Rel,Mix,In", "In", "Rel", "Mode,Ceil,Rel,In"},
    {ModuleType::ott, "Depth,Time,Up,Down,Mix,In,Out,Lo,Hi,V8,Atk,Rel,LoGain,MidGain,HiGain",
     "Depth,Mix,Out,LoGain,MidGain,HiGain", "Lo,Hi,Atk,Rel",
     "Depth,Time,Up,Down,Mix,In,Out,Lo,Hi,Atk,Rel,LoGain,MidGain,HiGain"},
    {ModuleType::phaser, "Mode,Stages,Shape,Dir,Rate,Freq,Depth,Fb,Spread,Mix,Atk,Rel", "Depth,Mix", "Freq,Atk,Rel",
     "Mode,Stages,Shape,Dir,Rate,Freq,Fb"},
    {ModuleType::reverb,
     "Size,Decay,Pre,Damp,LowCut,Mix,Width,Early,Model,Dist,Dim,Direct,Rev,Bal,Link,Dens,LfHz,LfRatio,HfHz,HfRatio,"
     "ShelfHz,Shelf,Absorb",
     "Mix", "LowCut,Dist,LfHz,HfHz,ShelfHz",
     "Size,Decay,Pre,Damp,LowCut,Mix,Width,Early,Model,Dist,Dim,Direct,Rev,Bal,Dens,LfHz,LfRatio,HfHz,HfRatio,ShelfHz,"
     "Shelf,Absorb"},
    {ModuleType::spreader, "Delay,Width,LowMono,Pol,Mix", "Width", "LowMono", "Delay,Width,LowMono,Mix"},
    {ModuleType::transient, "Atk,Sus,Mix", "Atk,Sus", "", ""},
    {ModuleType::utility, "Gain,Pan,PolL,PolR,Mono,Lpf,Hpf,Mix", "Gain,Mono", "Mono,Lpf,Hpf", "Gain,Pan,Lpf,Hpf"},
    {ModuleType::width, "Width,Mono,Mix", "Width,Mono", "Mono", ""},
    {ModuleType::eq,
     "eq0f,eq0g,eq0q,eq0s,eq0m,eq1f,eq1g,eq1q,eq1s,eq1m,eq2f,eq2g,eq2q,eq2s,eq2m,eq3f,eq3g,eq3q,eq3s,eq3m,eq4f,eq4g,"
     "eq4q,"
     "eq4s,eq4m,eq5f,eq5g,eq5q,eq5s,eq5m,eq6f,eq6g,eq6q,eq6s,eq6m,eq7f,eq7g,eq7q,eq7s,eq7m,Mix,Style,Link,Tilt,Pivot,"
     "Bass,"
     "Treble,eq0DynOn,eq0DynThr,eq0DynRange,eq0DynAtk,eq0DynRel,eq1DynOn,eq1DynThr,eq1DynRange,eq1DynAtk,eq1DynRel,"
     "eq2DynOn,eq2DynThr,eq2DynRange,eq2DynAtk,eq2DynRel,eq3DynOn,eq3DynThr,eq3DynRange,eq3DynAtk,eq3DynRel,eq4DynOn,"
     "eq4DynThr,eq4DynRange,eq4DynAtk,eq4DynRel,eq5DynOn,eq5DynThr,eq5DynRange,eq5DynAtk,eq5DynRel,eq6DynOn,eq6DynThr,"
     "eq6DynRange,eq6DynAtk,eq6DynRel,eq7DynOn,eq7DynThr,eq7DynRange,eq7DynAtk,eq7DynRel",
     "eq0f,eq0g,eq1g,eq2g,eq3g,eq4g,eq5g,eq6g,eq7f,eq7g,Tilt,Bass,Treble",
     "eq0f,eq0q,eq1f,eq1q,eq2f,eq2q,eq3f,eq3q,eq4f,eq4q,eq5f,eq5q,eq6f,eq6q,eq7f,eq7q,Pivot,eq0DynAtk,eq0DynRel,"
     "eq1DynAtk,"
     "eq1DynRel,eq2DynAtk,eq2DynRel,eq3DynAtk,eq3DynRel,eq4DynAtk,eq4DynRel,eq5DynAtk,eq5DynRel,eq6DynAtk,eq6DynRel,"
     "eq7DynAtk,eq7DynRel",
     "eq0f,eq0m,eq1f,eq1m,eq2f,eq2m,eq3f,eq3m,eq4f,eq4m,eq5f,eq5m,eq6f,eq6m,eq7f,eq7m,Style,Pivot,eq0DynOn,eq0DynThr,"
     "eq0DynRange,eq0DynAtk,eq0DynRel,eq1DynOn,eq1DynThr,eq1DynRange,eq1DynAtk,eq1DynRel,eq2DynOn,eq2DynThr,"
     "eq2DynRange,"
     "eq2DynAtk,eq2DynRel,eq3DynOn,eq3DynThr,eq3DynRange,eq3DynAtk,eq3DynRel,eq4DynOn,eq4DynThr,eq4DynRange,eq4DynAtk,"
     "eq4DynRel,eq5DynOn,eq5DynThr,eq5DynRange,eq5DynAtk,eq5DynRel,eq6DynOn,eq6DynThr,eq6DynRange,eq6DynAtk,eq6DynRel,"
     "eq7DynOn,eq7DynThr,eq7DynRange,eq7DynAtk,eq7DynRel"},
};

// The case holds no kind name of its own, so the suffix is looked up by typeId. Two rows with the
// same typeId would give the same suffix, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P (AllKinds, ModuleTypesNames, ::testing::ValuesIn (kindNamesCases),
                          [] (const auto& info) { return std::string (getModuleTypeInfo (info.param.typeId).name); });

// Gathers the kind and the parameter name together, since a name alone is ambiguous: Mode is
// hidden on the LIMITER but not on the COMP. Hiding a further parameter, or showing one of these,
// needs an edit to the set.
TEST (ModuleTypes, OnlyTheListedParametersAreHidden)
{
    std::set<std::string> hidden;

    for (int t = 1; t <= kNumModuleTypes; ++t)
    {
        const auto& info = getModuleTypeInfo (t);

        for (int i = 0; i < info.paramCount; ++i)
            if (info.params[i].hidden)
                hidden.insert (std::string (info.name) + " " + info.params[i].name);
    }

    EXPECT_EQ (hidden, (std::set<std::string>{"AMP CabOld", "AMP ATrim", "COMP Depth", "LIMITER Mode", "OTT V8",
                                              "REVERB Model"}));
}

// One complete table row, found by number, its zero-based place in the kind's table. defaultValue
// and startValue are separate facts and often differ: FILTER's Freq defaults to 4000 but starts
// from 20000.
struct RowCase
{
    int typeId;
    int number;
    const char* name;
    const char* label;
    float minValue, maxValue, defaultValue;
    bool logScale, followsEye;
    float startValue;
    std::uint8_t kind;
    bool clampOnRead, hidden;
};

class ModuleTypesParamRow : public ::testing::TestWithParam<RowCase>
{
};

// Compares each field of the row, so two parameters that trade places fail on name and label even
// when their ranges agree.
TEST_P (ModuleTypesParamRow, MatchesItsTableRow)
{
    const auto& c = GetParam();
    const auto& info = getModuleTypeInfo (c.typeId);
    // Fatal, because the next line forms a reference into the table and a number past its end must
    // not be read.
    ASSERT_LT (c.number, info.paramCount);
    const auto& p = info.params[c.number];

    EXPECT_STREQ (p.name, c.name);
    EXPECT_STREQ (p.label, c.label);
    // EXPECT_FLOAT_EQ allows a few units in the last place, which is enough for decimal values
    // such as 0.35 that a float cannot hold exactly.
    EXPECT_FLOAT_EQ (p.minValue, c.minValue);
    EXPECT_FLOAT_EQ (p.maxValue, c.maxValue);
    EXPECT_FLOAT_EQ (p.defaultValue, c.defaultValue);
    EXPECT_EQ (p.logScale, c.logScale);
    EXPECT_EQ (p.followsEye, c.followsEye);
    EXPECT_FLOAT_EQ (p.startValue, c.startValue);
    EXPECT_EQ (p.kind, c.kind);
    EXPECT_EQ (p.clampOnRead, c.clampOnRead);
    EXPECT_EQ (p.hidden, c.hidden);
}

// One-letter names for the parameter kinds keep each case below on a single line.
constexpr auto C = ParamKind::continuous;
constexpr auto H = ParamKind::choice;
constexpr auto T = ParamKind::toggle;

// Rows with the values a slip of transcription would most likely break, and the generated EQ rows.
const RowCase paramRowCases[] = {
    {ModuleType::amp, 0, "Type", "CAB", 0, 31, 1, false, false, 0, H, true, false},
    {ModuleType::amp, 11, "SpreadD", "SPREAD DELAY", 1, 25, 12, false, false, 12, C, true, false},
    {ModuleType::amp, 12, "CabOld", "V0.11 CAB + MIX", 0, 1, 0, false, false, 0, T, false, true},
    {ModuleType::amp, 13, "LowKeep", "LOW KEEP", 0, 250, 0, false, false, 0, C, false, false},
    {ModuleType::clip, 1, "Ceil", "CEILING", -24, 0, -0.3f, false, false, -0.3f, C, true, false},
    {ModuleType::clip, 2, "Knee", "KNEE", 0, 1, 0.35f, false, false, 0.35f, C, true, false},
    {ModuleType::comp, 2, "Ratio", "RATIO", 1, 20, 4, true, true, 1, C, false, false},
    {ModuleType::comp, 3, "Atk", "ATTACK", 0.1f, 100, 10, true, false, 10, C, false, false},
    {ModuleType::delay, 2, "Fb", "FEEDBACK", 0, 0.95f, 0.35f, false, false, 0, C, true, false},
    {ModuleType::delay, 6, "Mix", "MIX", 0, 1, 0.3f, false, true, 0, C, true, false},
    {ModuleType::delay, 7, "Div", "DIVISION", 0, 17, 10, false, false, 10, H, true, false},
    {ModuleType::distort, 1, "Drive", "DRIVE", 0, 48, 12, false, true, 0, C, false, false},
    {ModuleType::distort, 7, "Hiss", "HISS", -90, -50, -90, false, false, -90, C, true, false},
    {ModuleType::filter, 0, "Mode", "TYPE", 0, 3, 0, false, false, 0, H, true, false},
    {ModuleType::filter, 2, "Freq", "CUTOFF", 20, 20000, 4000, true, true, 20000, C, true, false},
    {ModuleType::filter, 8, "Mix", "MIX", 0, 1, 1, false, false, 0, C, false, false},
    {ModuleType::gate, 2, "Atk", "ATTACK", 0.1f, 50, 0.5f, true, false, 0.5f, C, false, false},
    {ModuleType::gate, 4, "Rel", "RELEASE", 5, 2000, 120, true, false, 120, C, false, false},
    {ModuleType::limiter, 0, "Mode", "MODE", 0, 1, 0, false, false, 0, H, true, true},
    {ModuleType::limiter, 4, "In", "INPUT", 0, 36, 0, false, true, 0, C, true, false},
    {ModuleType::ott, 7, "Lo", "LOW SPLIT", 30, 600, 88, true, false, 88, C, true, false},
    {ModuleType::ott, 9, "V8", "V0.8 VOICING", 0, 1, 0, false, false, 0, T, false, true},
    {ModuleType::phaser, 1, "Stages", "STAGES", 0, 4, 2, false, false, 0, H, true, false},
    {ModuleType::phaser, 7, "Fb", "FEEDBACK", -0.95f, 0.95f, 0.3f, false, false, 0, C, true, false},
    {ModuleType::phaser, 8, "Spread", "SPREAD", 0, 180, 0, false, false, 0, C, false, false},
    {ModuleType::reverb, 2, "Pre", "PRE-DELAY", 0, 200, 0, false, false, 0, C, true, false},
    {ModuleType::reverb, 6, "Width", "WIDTH", 0, 1.5f, 1, false, false, 1, C, true, false},
    {ModuleType::reverb, 8, "Model", "ENGINE", 0, 2, 0, false, false, 0, H, true, true},
    {ModuleType::reverb, 10, "Dim", "DIMENSION", 1, 3.99f, 3, false, false, 3, C, true, false},
    {ModuleType::reverb, 14, "Link", "LINK", 0, 1, 1, false, false, 1, T, false, false},
    {ModuleType::reverb, 15, "Dens", "DENSITY", 0, 1, 0.85f, false, false, 0.85f, C, true, false},
    {ModuleType::reverb, 22, "Absorb", "ER ABSORB", -18, 0, -3, false, false, -3, C, true, false},
    {ModuleType::spreader, 2, "LowMono", "LOW MONO", 20, 300, 150, true, false, 150, C, true, false},
    {ModuleType::transient, 0, "Atk", "ATTACK", -1, 1, 0.3f, false, true, 0, C, false, false},
    {ModuleType::utility, 0, "Gain", "GAIN", -40, 40, 0, false, true, 0, C, true, false},
    {ModuleType::utility, 4, "Mono", "MONO BASS", 20, 500, 20, true, true, 20, C, false, false},
    {ModuleType::utility, 5, "Lpf", "LPF", 20, 20000, 20000, true, false, 20000, C, true, false},
    {ModuleType::width, 0, "Width", "WIDTH", 0, 2, 1, false, true, 1, C, false, false},
    {ModuleType::width, 1, "Mono", "MONO BELOW", 20, 500, 20, true, true, 20, C, false, false},
    {ModuleType::eq, 0, "eq0f", "BAND LC FREQ", 20, 20000, 20, true, true, 20, C, true, false},
    {ModuleType::eq, 1, "eq0g", "BAND LC GAIN", -18, 18, 0, false, true, 0, C, false, false},
    {ModuleType::eq, 5, "eq1f", "BAND LS FREQ", 20, 20000, 90, true, false, 1, C, true, false},
    {ModuleType::eq, 10, "eq2f", "BAND 1 FREQ", 20, 20000, 250, true, false, 1, C, true, false},
    {ModuleType::eq, 15, "eq3f", "BAND 2 FREQ", 20, 20000, 1000, true, false, 1, C, true, false},
    {ModuleType::eq, 17, "eq3q", "BAND 2 Q", 0.1f, 18, 1, true, false, 1, C, false, false},
    {ModuleType::eq, 18, "eq3s", "BAND 2 SLOPE", 0, 5, 3, false, false, 0, H, false, false},
    {ModuleType::eq, 19, "eq3m", "BAND 2 LANE", 0, 2, 0, false, false, 0, H, true, false},
    {ModuleType::eq, 20, "eq4f", "BAND 3 FREQ", 20, 20000, 3500, true, false, 1, C, true, false},
    {ModuleType::eq, 25, "eq5f", "BAND 4 FREQ", 20, 20000, 8000, true, false, 1, C, true, false},
    {ModuleType::eq, 30, "eq6f", "BAND HS FREQ", 20, 20000, 12000, true, false, 1, C, true, false},
    {ModuleType::eq, 35, "eq7f", "BAND HC FREQ", 20, 20000, 20000, true, true, 20000, C, true, false},
    {ModuleType::eq, 40, "Mix", "MIX", 0, 1, 1, false, false, 1, C, false, false},
    {ModuleType::eq, 41, "Style", "STYLE", 0, 2, 0, false, false, 0, H, true, false},
    {ModuleType::eq, 42, "Link", "LINK", 0, 1, 0, false, false, 0, T, false, false},
    {ModuleType::eq, 43, "Tilt", "TILT", -6, 6, 0, false, true, 0, C, false, false},
    {ModuleType::eq, 44, "Pivot", "PIVOT", 150, 6000, 800, true, false, 800, C, true, false},
    {ModuleType::eq, 47, "eq0DynOn", "BAND LC DYNAMIC", 0, 1, 0, false, false, 0, T, true, false},
    {ModuleType::eq, 63, "eq3DynThr", "BAND 2 THRESHOLD", -60, 0, -24, false, false, -24, C, true, false},
    {ModuleType::eq, 69, "eq4DynRange", "BAND 3 RANGE", -18, 18, -6, false, false, -6, C, true, false},
    {ModuleType::eq, 80, "eq6DynAtk", "BAND HS ATTACK", 0.5f, 200, 10, true, false, 10, C, true, false},
    {ModuleType::eq, 86, "eq7DynRel", "BAND HC RELEASE", 10, 2000, 150, true, false, 150, C, true, false},
};

// The suffix joins kind and parameter, such as EQ_eq3q, because names like Mix and Atk occur in
// several kinds. A second case for the same parameter would repeat a suffix and be rejected.
INSTANTIATE_TEST_SUITE_P (Rows, ModuleTypesParamRow, ::testing::ValuesIn (paramRowCases),
                          [] (const auto& info)
                          { return std::string (getModuleTypeInfo (info.param.typeId).name) + "_" + info.param.name; });

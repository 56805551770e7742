/*
 * Checks how a channel tree becomes a flat list of links, and how a link turns the eye position
 * and the macro values into a parameter value. For the list tests, build upgrades the tree, reads
 * the record and fills the list from both. The evaluation tests skip that path and hand
 * evaluateParamLink links made in code, so the arithmetic is tested apart from tree reading. The
 * later tests join the two halves: applyParamLinks writes into a working copy of the record, which
 * has to agree with evaluateParamLink and stay finite.
 */
#include "engine/model/ParamLinks.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ParamCatalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace kolvaray
{
namespace
{
    // Inside this namespace the constant hides the C library function of the same name, so the
    // case tables can write plain nan. It is a double because that is how juce::var holds floating
    // point numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Macros at rest add nothing to a link, so what remains is the part that comes from the eye.
    constexpr float noMacros[kNumMacros] = {};

    // The marks tell normalising that the upgrades have been done, so the values a test stores are
    // read as they stand. macroRange2 decides whether "mr2" is written, which gives the links a
    // macro range of 2 instead of 1. Tests that expect a certain macro movement depend on it.
    juce::ValueTree currentChannel (const juce::String& order, bool macroRange2 = true)
    {
        juce::ValueTree channel ("MASTER");
        channel.setProperty ("order", order, nullptr);

        for (const char* mark : {"v8", "v9", "v10", "v12"})
            channel.setProperty (mark, 1, nullptr);

        if (macroRange2)
            channel.setProperty ("mr2", 1, nullptr);

        return channel;
    }

    // A ValueTree is a handle on a shared node, so the child lands in the caller's tree although
    // the channel is passed by value. The arguments are juce::var so that a case can store text,
    // NaN or a void value as well as numbers.
    void addMacro (juce::ValueTree channel, const juce::var& paramId, const juce::var& macro, const juce::var& amount)
    {
        juce::ValueTree mod ("MOD");
        mod.setProperty ("id", paramId, nullptr);
        mod.setProperty ("m", macro, nullptr);
        mod.setProperty ("amt", amount, nullptr);
        channel.appendChild (mod, nullptr);
    }

    // Keeps the record beside the links built from it. The list lives on the heap, so pointers
    // into it from findLink survive a move of this struct, but they end with it.
    struct Built
    {
        ChannelRecord record;
        std::unique_ptr<ParamLinkList> links = std::make_unique<ParamLinkList>();
    };

    // The order matters: links and record are both read from the normalised node, and
    // buildParamLinks needs the finished record. Both calls pass false for the band flag, so band
    // trees given to this helper are read with the defaults of a channel that is not a band.
    Built build (const juce::ValueTree& channel)
    {
        Built built;
        const auto node = normaliseChannelTree (channel, false);
        built.record = readChannelRecord (node, false);
        buildParamLinks (node, built.record, *built.links);
        return built;
    }

    // Scans the first count entries only, since places past the count are not links. The result
    // points into the list, or is null when the parameter has no link, which several tests expect.
    const ParamLink* findLink (const ParamLinkList& list, int catalogIndex)
    {
        for (int i = 0; i < list.count; ++i)
            if (list.links[i].catalogIndex == catalogIndex)
                return &list.links[i];

        return nullptr;
    }

    // Makes a link by hand for a module parameter. Macro depths and macro range keep their
    // starting values of 0 and 1 until a test sets them.
    ParamLink linearLink (float minValue, float maxValue, float startValue, float endValue, bool followsEye)
    {
        ParamLink link;
        link.catalogIndex = static_cast<std::uint16_t> (catalogIndexForParam ("d1Tone"));
        link.slotPosition = 0;
        link.paramNumber = 2;
        link.minValue = minValue;
        link.maxValue = maxValue;
        link.startValue = startValue;
        link.endValue = endValue;
        link.followsEye = followsEye;
        return link;
    }

    // The index and places mark the link as the channel gain, and evaluation depends on them: a
    // gain macro spans 48 dB, while other linear links use the width of their range. With a depth
    // of 0.25 that is 12 dB, not the 18 dB that a quarter of -36 to 36 would give.
    ParamLink gainLink (float startValue, float endValue, bool followsEye)
    {
        auto link = linearLink (-36.0f, 36.0f, startValue, endValue, followsEye);
        link.catalogIndex = 1;
        link.slotPosition = 255;
        link.paramNumber = 1;
        return link;
    }

    ParamLink logLink (float minValue, float maxValue, float startValue, float endValue, bool followsEye)
    {
        auto link = linearLink (minValue, maxValue, startValue, endValue, followsEye);
        link.logScale = true;
        return link;
    }

    // Choice and toggle parameters cannot be linked, so this count is the number of links a fully
    // linked module should give.
    int continuousParamsOf (int typeId)
    {
        const auto& info = getModuleTypeInfo (typeId);
        int count = 0;

        for (int p = 0; p < info.paramCount; ++p)
            if (info.params[p].kind == ParamKind::continuous)
                ++count;

        return count;
    }
} // namespace

// The starting values make an unfilled link harmless to evaluate: zero depths move nothing, and a
// macro range of 1 leaves depths unscaled. Index 0 with slot position 255 is the address of the
// channel mix.
TEST (ParamLinksTest, FreshLinkIsAChannelMixLinkWithUnitRange)
{
    const ParamLink link;

    EXPECT_EQ (link.catalogIndex, 0);
    EXPECT_EQ (link.slotPosition, 255);
    EXPECT_EQ (link.paramNumber, 0);
    EXPECT_FALSE (link.followsEye);
    EXPECT_FALSE (link.logScale);
    EXPECT_EQ (link.startValue, 0.0f);
    EXPECT_EQ (link.endValue, 0.0f);
    EXPECT_EQ (link.minValue, 0.0f);
    EXPECT_EQ (link.maxValue, 1.0f);
    EXPECT_EQ (link.macroRange, 1.0f);

    for (float depth : link.macroDepth)
        EXPECT_EQ (depth, 0.0f);
}

TEST (ParamLinksTest, EvaluationAtEyeDepthsAndMacroValues)
{
    // The fields after the link are set on a copy of it before evaluation, so one table covers the
    // eye, the macros and both together.
    struct Case
    {
        const char* what;
        ParamLink link;
        int macro; // 1..8, 0 for none
        float depth, macroValue, macroRange, eye, expected, tolerance;
    };

    // The eye is held to 0 to 1 and blends start and end, by ratio on a log link: from 20 to 2000
    // a quarter gives 20 * 100^0.25 = 63.2456. A log start of 0 is raised to a small floor, as a
    // ratio from 0 does not exist. Macros then add depth * value * macro range * span: -0.2 + 0.5
    // * 1 * 1 * 2 = 0.8. On a log link the move is a power of max / min, so 4 * 20^0.5 = 17.8885.
    const Case cases[] = {
        {"gain halfway along the eye", gainLink (0.0f, -12.0f, true), 0, 0, 0, 1, 0.5f, -6.0f, 1e-6f},
        {"eye at the clean point gives the start", gainLink (0.0f, -12.0f, true), 0, 0, 0, 1, 0.0f, 0.0f, 0},
        {"eye below zero gives the start", gainLink (3.0f, -12.0f, true), 0, 0, 0, 1, -0.4f, 3.0f, 0},
        {"eye at full turn gives the end", gainLink (0.0f, -12.0f, true), 0, 0, 0, 1, 1.0f, -12.0f, 0},
        {"eye past full turn gives the end", gainLink (0.0f, -12.0f, true), 0, 0, 0, 1, 1.7f, -12.0f, 0},
        {"not following: the end at any eye", gainLink (0.0f, -12.0f, false), 0, 0, 0, 1, 0.0f, -12.0f, 0},
        {"log frequency halfway", logLink (20, 20000, 20, 2000, true), 0, 0, 0, 1, 0.5f, 200.0f, 1e-2f},
        {"log frequency a quarter", logLink (20, 20000, 20, 2000, true), 0, 0, 0, 1, 0.25f, 63.2456f, 1e-2f},
        {"log start at 0 uses the floor", logLink (0, 1, 0, 1, true), 0, 0, 0, 1, 0.5f, 1e-3f, 1e-7f},
        {"macro 6 moves half the range", linearLink (-1, 1, 0, -0.2f, false), 6, 0.5f, 1, 1, 0, 0.8f, 1e-6f},
        {"macro clamps at the top", linearLink (-1, 1, 0, 0.6f, false), 6, 0.5f, 1, 1, 0, 1.0f, 0},
        {"negative depth clamps at the bottom", linearLink (-1, 1, 0, 0.2f, false), 6, -0.8f, 1, 1, 0, -1.0f, 0},
        {"partial macro value", linearLink (0, 1, 0, 0.2f, false), 3, 0.5f, 0.5f, 1, 0, 0.45f, 1e-6f},
        {"macro range 2 doubles the move", linearLink (0, 1, 0, 0.2f, false), 1, 0.25f, 1, 2, 0, 0.7f, 1e-6f},
        {"gain span is 48 dB, not the range", gainLink (0, 0, false), 1, 0.25f, 1, 1, 0, 12.0f, 1e-5f},
        {"gain, range 2, clamped above", gainLink (0, -30, false), 1, 1.0f, 1, 2, 0, 36.0f, 0},
        {"gain, range 2, clamped below", gainLink (0, -30, false), 1, -0.25f, 1, 2, 0, -36.0f, 0},
        {"gain, range 2, inside", gainLink (0, -30, false), 1, 0.125f, 1, 2, 0, -18.0f, 1e-5f},
        {"log macro moves in the log domain", logLink (1, 20, 1, 4, false), 2, 0.5f, 1, 1, 0, 17.8885f, 1e-3f},
        {"log macro clamps at the top", logLink (1, 20, 1, 4, false), 2, 1.0f, 1, 1, 0, 20.0f, 1e-4f},
        {"eye then macro", linearLink (0, 1, 0, 0.4f, true), 8, 0.25f, 1, 1, 0.5f, 0.45f, 1e-6f},
        {"macro at value 0 leaves the eye value", linearLink (0, 1, 0, 0.4f, true), 8, 1, 0, 2, 0.5f, 0.2f, 1e-6f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto link = c.link;
        link.macroRange = c.macroRange;
        float macros[kNumMacros] = {};

        if (c.macro > 0)
        {
            // Cases number macros from 1, as the tree does, while the arrays start at 0, so macro
            // 6 uses place 5.
            link.macroDepth[c.macro - 1] = c.depth;
            macros[c.macro - 1] = c.macroValue;
        }

        // A tolerance of 0 demands the exact value. It is used where the result should be an end
        // point or a limit, with no rounding left over from the blend.
        EXPECT_NEAR (evaluateParamLink (link, c.eye, macros), c.expected, c.tolerance);
    }
}

// An end value outside the range is kept as long as the macros add up to no movement. The clamp
// therefore hangs on the net sum, not on whether a macro has a depth.
TEST (ParamLinksTest, MacrosThatCancelLeaveTheValueUnclamped)
{
    // The end of 48 dB lies above the maximum of 36 dB on purpose, so a clamp would show at once.
    auto link = gainLink (0.0f, 48.0f, false);
    link.macroDepth[0] = 0.5f;
    link.macroDepth[1] = -0.5f;
    const float macros[kNumMacros] = {1.0f, 1.0f};

    EXPECT_EQ (evaluateParamLink (link, 1.0f, macros), 48.0f);

    // Any net movement clamps to the range.
    const float oneSided[kNumMacros] = {1.0f, 0.5f};
    // The depths now leave 0.5 - 0.25 = 0.25, which is 12 dB more. The sum of 60 dB is cut to 36
    // dB.
    EXPECT_EQ (evaluateParamLink (link, 1.0f, oneSided), 36.0f);
}

// Gain follows the eye unless "gain_f" says otherwise, starting from 0 dB and ending at the stored
// gain. Mix is not linked here, because it needs its flag or a macro.
TEST (ParamLinksTest, UntouchedChannelLinksOnlyItsGain)
{
    auto channel = currentChannel ("");
    channel.setProperty ("gain", -6.0, nullptr);
    const auto built = build (channel);

    ASSERT_EQ (built.links->count, 1);
    const auto& link = built.links->links[0];
    EXPECT_EQ (link.catalogIndex, 1);
    EXPECT_EQ (link.slotPosition, 255);
    EXPECT_EQ (link.paramNumber, 1);
    EXPECT_TRUE (link.followsEye);
    EXPECT_FALSE (link.logScale);
    EXPECT_EQ (link.startValue, 0.0f);
    EXPECT_EQ (link.endValue, -6.0f);
    EXPECT_EQ (link.minValue, -36.0f);
    EXPECT_EQ (link.maxValue, 36.0f);
    EXPECT_EQ (link.macroRange, 2.0f);

    // With the flag off and no macro on the gain, nothing could move it, so the link is left out
    // instead of being kept as a constant.
    channel.setProperty ("gain_f", false, nullptr);
    EXPECT_EQ (build (channel).links->count, 0);
}

// The same tree is built before and after the mark is added, so the mark alone accounts for the
// change from 1 to 2.
TEST (ParamLinksTest, MacroRangeComesFromTheChannelMark)
{
    auto channel = currentChannel ("", false);
    EXPECT_EQ (build (channel).links->links[0].macroRange, 1.0f);

    channel.setProperty ("mr2", 1, nullptr);
    EXPECT_EQ (build (channel).links->links[0].macroRange, 2.0f);
}

// The list starts with the channel's own links and then goes through the chain as "order" gives
// it, so k1 is slot 0 and d1 is slot 1. Within a module the links come in parameter order.
TEST (ParamLinksTest, ModuleParametersLinkInChainOrderWithTheirPlaces)
{
    auto channel = currentChannel ("k1,d1");
    // Flags set to false here take parameters out of the list that would otherwise follow the eye.
    // d1Drive and d1Mix have no flag in this tree and are still expected to follow.
    channel.setProperty ("gain_f", false, nullptr);
    channel.setProperty ("d1Drive", 30.0, nullptr);
    channel.setProperty ("d1Drive_s", 6.0, nullptr);
    channel.setProperty ("d1Out_f", false, nullptr);
    channel.setProperty ("d1Tone", 0.25, nullptr);
    channel.setProperty ("d1Tone_f", true, nullptr);
    channel.setProperty ("k1Ratio_f", false, nullptr);
    channel.setProperty ("k1Depth_f", false, nullptr);
    channel.setProperty ("k1Makeup_f", false, nullptr);
    channel.setProperty ("k1Mix_f", false, nullptr);
    channel.setProperty ("mix_f", true, nullptr);
    channel.setProperty ("mix", 0.8, nullptr);
    // k1Atk does not follow the eye, so this macro is the sole reason it is linked. Its start and
    // end are then both the value in the record, 10.
    addMacro (channel, "k1Atk", 5, 0.3);

    const auto built = build (channel);

    struct Expected
    {
        const char* id;
        int slotPosition, paramNumber;
        bool followsEye;
        float start, end;
    };

    // The start comes from the "_s" property when there is one, as for d1Drive with 6. Without it,
    // mix and d1Tone start at their own stored value and so stand still, while d1Mix starts at 0
    // and rises to its default of 1.
    const Expected expected[] = {
        {"mix", 255, 0, true, 0.8f, 0.8f},    {"k1Atk", 0, 3, false, 10.0f, 10.0f},
        {"d1Drive", 1, 1, true, 6.0f, 30.0f}, {"d1Tone", 1, 2, true, 0.25f, 0.25f},
        {"d1Mix", 1, 5, true, 0.0f, 1.0f},
    };

    ASSERT_EQ (built.links->count, (int) std::size (expected));

    for (int i = 0; i < built.links->count; ++i)
    {
        const auto& link = built.links->links[i];
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (link.catalogIndex, catalogIndexForParam (e.id));
        EXPECT_EQ (link.slotPosition, e.slotPosition);
        EXPECT_EQ (link.paramNumber, e.paramNumber);
        EXPECT_EQ (link.followsEye, e.followsEye);
        EXPECT_EQ (link.startValue, e.start);
        EXPECT_EQ (link.endValue, e.end);
    }

    EXPECT_TRUE (built.links->links[1].logScale);
    // Macro 5 is held in place 4.
    EXPECT_EQ (built.links->links[1].macroDepth[4], 0.3f);
}

// A macro child counts if its id names a continuous parameter of a module in the chain, its macro
// is 1 to 8 and its depth is finite and not zero. Depths beyond -1 to 1 are clamped, not refused,
// so 1.5 still links with 1.0. The other children leave no trace in the list.
TEST (ParamLinksTest, MacroChildrenThatCannotLinkAreSkipped)
{
    struct Case
    {
        const char* what;
        juce::var id, macro, amount;
        int expectedMacro; // 1..8, 0 for no link
        float expectedDepth;
    };

    const Case cases[] = {
        {"plain", "d1Tone", 6, 0.5, 6, 0.5f},
        {"macro text", "d1Tone", "2", 0.5, 2, 0.5f},
        {"depth clamped above", "d1Tone", 1, 1.5, 1, 1.0f},
        {"depth clamped below", "d1Tone", 8, -3.0, 8, -1.0f},
        {"macro 9", "d1Tone", 9, 0.5, 0, 0},
        {"macro 0", "d1Tone", 0, 0.5, 0, 0},
        {"macro absent", "d1Tone", juce::var(), 0.5, 0, 0},
        {"macro NaN", "d1Tone", nan, 0.5, 0, 0},
        {"choice parameter", "d1Algo", 1, 0.5, 0, 0},
        {"toggle parameter", "d1Motion", 1, 0.5, 0, 0},
        {"slot not in the chain", "d2Tone", 1, 0.5, 0, 0},
        {"not a parameter id", "zz", 1, 0.5, 0, 0},
        {"wrong case", "d1tone", 1, 0.5, 0, 0},
        {"depth zero", "d1Tone", 1, 0.0, 0, 0},
        {"depth absent", "d1Tone", 1, juce::var(), 0, 0},
        {"depth NaN", "d1Tone", 1, nan, 0, 0},
        {"depth infinite", "d1Tone", 1, std::numeric_limits<double>::infinity(), 0, 0},
        {"depth NaN as XML text", "d1Tone", 1, "nan", 0, 0},
    };

    const int toneIndex = catalogIndexForParam ("d1Tone");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto channel = currentChannel ("d1");

        // With these flags off nothing in the channel follows the eye, so the number of links
        // shows whether the macro child was accepted.
        for (const char* followed : {"gain_f", "d1Drive_f", "d1Mix_f", "d1Out_f"})
            channel.setProperty (followed, false, nullptr);

        addMacro (channel, c.id, c.macro, c.amount);
        const auto built = build (channel);

        if (c.expectedMacro == 0)
        {
            EXPECT_EQ (built.links->count, 0);
            continue;
        }

        ASSERT_EQ (built.links->count, 1);
        const auto& link = built.links->links[0];
        EXPECT_EQ (link.catalogIndex, toneIndex);
        EXPECT_FALSE (link.followsEye);

        // Going through the whole array also catches a depth written to a neighbouring macro,
        // which looking at the expected place would miss.
        for (int m = 1; m <= kNumMacros; ++m)
            EXPECT_EQ (link.macroDepth[m - 1], m == c.expectedMacro ? c.expectedDepth : 0.0f) << "macro " << m;
    }
}

// A second child for the same id and macro replaces the first depth and is not added to it: macro
// 3 ends at 0.75, not 1.25. Different macros on one parameter share a single link.
TEST (ParamLinksTest, LaterMacroChildForTheSameIdAndMacroWins)
{
    auto channel = currentChannel ("d1");
    channel.setProperty ("gain_f", false, nullptr);
    addMacro (channel, "gain", 3, 0.5);
    addMacro (channel, "gain", 4, -0.25);
    addMacro (channel, "gain", 3, 0.75);
    // This child has the same properties but another type. It comes last, so if types were ignored
    // its depth of -1 would win.
    juce::ValueTree notAMod ("MACRO");
    notAMod.setProperty ("id", "gain", nullptr);
    notAMod.setProperty ("m", 3, nullptr);
    notAMod.setProperty ("amt", -1.0, nullptr);
    channel.appendChild (notAMod, nullptr);

    const auto built = build (channel);
    const auto* link = findLink (*built.links, 1);

    ASSERT_NE (link, nullptr);
    EXPECT_FALSE (link->followsEye);
    EXPECT_EQ (link->macroDepth[2], 0.75f);
    EXPECT_EQ (link->macroDepth[3], -0.25f);
    EXPECT_EQ (link->macroDepth[0], 0.0f);
}

// With modes 0 and 1 the eye moves the cutoff from an open end of its range to the stored value,
// and with modes 2 and 3 it raises the mix from 0 instead. The mode therefore picks which
// parameter gets a link, not just where the link starts.
TEST (ParamLinksTest, FilterModeDecidesWhetherCutoffOrMixFollowsTheEye)
{
    struct Case
    {
        int mode;
        bool freqLinked;
        float freqStart;
        bool mixLinked;
    };

    const Case cases[] = {
        {0, true, 20000.0f, false}, {1, true, 20.0f, false}, {2, false, 0, true}, {3, false, 0, true}};

    const int freqIndex = catalogIndexForParam ("f1Freq");
    const int mixIndex = catalogIndexForParam ("f1Mix");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto channel = currentChannel ("f1");
        channel.setProperty ("f1Mode", c.mode, nullptr);
        channel.setProperty ("f1Freq", 1200.0, nullptr);
        const auto built = build (channel);

        const auto* freq = findLink (*built.links, freqIndex);
        const auto* mix = findLink (*built.links, mixIndex);
        // An assert, because the checks below read through these pointers and rely on them being
        // null exactly where no link is expected.
        ASSERT_EQ (freq != nullptr, c.freqLinked);
        ASSERT_EQ (mix != nullptr, c.mixLinked);

        if (freq != nullptr)
        {
            EXPECT_TRUE (freq->logScale);
            EXPECT_EQ (freq->startValue, c.freqStart);
            EXPECT_EQ (freq->endValue, 1200.0f);
        }

        if (mix != nullptr)
            EXPECT_EQ (mix->startValue, 0.0f);
    }
}

// Links write over the parameter's place in the working copy. The filter also holds its stored
// cutoff in the last place, and that one has to stay at 2000 while the moving cutoff changes.
TEST (ParamLinksTest, ApplyingWritesModuleChannelGainAndMixButNeverTheStoredCutoff)
{
    auto channel = currentChannel ("d1,f1");
    channel.setProperty ("gain", -12.0, nullptr);
    channel.setProperty ("mix", 0.8, nullptr);
    channel.setProperty ("mix_f", true, nullptr);
    channel.setProperty ("mix_s", 0.5, nullptr);
    channel.setProperty ("d1Drive", 24.0, nullptr);
    channel.setProperty ("f1Freq", 2000.0, nullptr);
    channel.setProperty ("f1Freq_s", 20.0, nullptr);
    addMacro (channel, "d1Tone", 2, 0.5);
    const auto built = build (channel);

    // At the eye's full turn with macros at rest the working copy is the stored record.
    auto working = built.record;
    applyParamLinks (working, *built.links, 1.0f, noMacros);
    EXPECT_EQ (working.mix, built.record.mix);
    EXPECT_EQ (working.gainDb, built.record.gainDb);

    for (int s = 0; s < built.record.slotCount; ++s)
        for (int p = 0; p < kMaxParamsPerModule; ++p)
            ASSERT_EQ (working.slots[s].params[p], built.record.slots[s].params[p]) << s << " " << p;

    // The same working copy is used again without a reset. That works because a link computes from
    // its own start and end values, not from what the copy holds, so repeated calls do not add up.
    const float macros[kNumMacros] = {0.0f, 1.0f};
    applyParamLinks (working, *built.links, 0.5f, macros);

    // Halfway, gain is between 0 and -12, mix between 0.5 and 0.8, and drive between 0 and 24. The
    // tone is pushed by macro 2 alone, and the cutoff takes the log midpoint: the square root of
    // 20 * 2000 is 200.
    EXPECT_NEAR (working.gainDb, -6.0f, 1e-5f);
    EXPECT_NEAR (working.mix, 0.65f, 1e-6f);
    EXPECT_NEAR (working.slots[0].params[1], 12.0f, 1e-5f);
    EXPECT_NEAR (working.slots[0].params[2], 1.0f, 1e-6f);
    EXPECT_NEAR (working.slots[1].params[2], 200.0f, 1e-2f);
    EXPECT_EQ (working.slots[1].params[kMaxParamsPerModule - 1], 2000.0f);

    // Parameters without a link keep their stored values.
    EXPECT_EQ (working.slots[0].params[3], built.record.slots[0].params[3]);
    EXPECT_EQ (working.slots[1].params[3], built.record.slots[1].params[3]);

    // The cards' evaluation and the renderer's agree.
    for (int i = 0; i < built.links->count; ++i)
    {
        const auto& link = built.links->links[i];
        const float value = evaluateParamLink (link, 0.5f, macros);

        // Channel links have no slot, so position 255 must be sorted out before it is used as an
        // index. Catalogue index 0 then means mix and 1 means gain.
        if (link.slotPosition == 255)
            EXPECT_EQ (value, link.catalogIndex == 0 ? working.mix : working.gainDb);
        else
            EXPECT_EQ (value, working.slots[link.slotPosition].params[link.paramNumber]);
    }
}

// Fills a whole channel with EQ modules and puts a macro child on each of their parameters, to
// show that the list's fixed capacity is enough. Raising the number of modules or the EQ's
// parameters puts this limit at risk.
TEST (ParamLinksTest, TenLargestModulesWithEverythingLinkedFitInTheList)
{
    const auto& eq = getModuleTypeInfo (ModuleType::eq);
    auto channel = currentChannel ("e1,e2,e3,e4,e5,e6,e7,e8,e9,e10");
    addMacro (channel, "mix", 1, 0.5);
    addMacro (channel, "gain", 2, 0.5);

    // The macros are dealt out in turn: parameter 0 gets macro 1, parameter 7 macro 8 and
    // parameter 8 macro 1 again. Children for choice and toggle parameters are added too and
    // should be dropped.
    for (int instance = 1; instance <= kMaxInstancesPerType; ++instance)
        for (int p = 0; p < eq.paramCount; ++p)
            addMacro (channel, makeSlotId (ModuleType::eq, instance) + eq.params[p].name, 1 + p % kNumMacros, -0.5);

    const auto built = build (channel);
    // The 2 stands for mix and gain, which are linked ahead of the modules. This is also why the
    // loop below starts at 2.
    const int expected = 2 + kMaxModulesPerChannel * continuousParamsOf (ModuleType::eq);

    ASSERT_EQ (built.record.slotCount, kMaxModulesPerChannel);
    EXPECT_EQ (built.links->count, expected);
    EXPECT_LE (built.links->count, kMaxLinksPerChannel);

    std::set<int> seen;

    for (int i = 2; i < built.links->count; ++i)
    {
        const auto& link = built.links->links[i];
        const auto& slot = built.record.slots[link.slotPosition];
        ASSERT_LT (link.slotPosition, kMaxModulesPerChannel);
        EXPECT_EQ (link.catalogIndex, catalogIndexOf (slot.stageId(), link.paramNumber));
        EXPECT_EQ (eq.params[link.paramNumber].kind, ParamKind::continuous);
        EXPECT_EQ (link.macroDepth[link.paramNumber % kNumMacros], -0.5f);
        // Inserting fails on a repeated index, so a parameter linked twice is found even when the
        // total happens to be right.
        EXPECT_TRUE (seen.insert (link.catalogIndex).second);
    }
}

// Bad numbers are replaced when the record is read, so evaluation can rely on finite input. The
// first part checks the replacements in one channel, and the second sweeps several channels
// through eye and macro positions.
TEST (ParamLinksTest, NonFiniteStoredValuesReadAsDefaultsAndNeverReachTheWorkingCopy)
{
    const auto file = juce::File (KOLVARAY_TEST_DATA_DIR).getChildFile ("engine/nan-values.xml");
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    const auto engine = juce::ValueTree::fromXml (*xml);
    ASSERT_TRUE (engine.isValid());

    const auto sceneD = engine.getChildWithName ("SCENE_D");
    const auto sceneE = engine.getChildWithName ("SCENE_E");
    const auto master = sceneD.getChildWithName ("MASTER");

    const auto masterBuilt = build (master);
    const auto& record = masterBuilt.record;
    ASSERT_EQ (record.slotCount, 3);
    EXPECT_EQ (record.mix, 1.0f);
    EXPECT_EQ (record.gainDb, 0.0f);
    EXPECT_EQ (record.slots[0].params[1], 12.0f); // d1Drive
    EXPECT_EQ (record.slots[0].params[6], 0.0f);  // d1Out
    EXPECT_EQ (record.slots[0].params[2], 0.0f);  // d1Tone, beyond float range
    EXPECT_FALSE (record.slots[0].behaviour.latencyCompensated);
    EXPECT_EQ (record.slots[1].params[0], 0.0f);    // f1Mode
    EXPECT_EQ (record.slots[1].params[2], 4000.0f); // f1Freq
    EXPECT_EQ (record.slots[1].params[kMaxParamsPerModule - 1], 4000.0f);

    // Links whose depth is not a number move nothing; the gain still follows the eye from 0 dB.
    const auto* gain = findLink (*masterBuilt.links, 1);
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->startValue, 0.0f);
    // The tone has a link only if a macro child with a usable depth asks for it, so null shows
    // that the bad depth was dropped.
    EXPECT_EQ (findLink (*masterBuilt.links, catalogIndexForParam ("d1Tone")), nullptr);
    EXPECT_EQ (findLink (*masterBuilt.links, 0), nullptr);

    const juce::ValueTree channels[] = {master, sceneD.getChild (1), sceneD.getChild (2),
                                        sceneE.getChildWithName ("MASTER")};

    const float eyes[] = {0.0f, 0.3f, 1.0f};
    // The three sets are macros at rest, macros at full, and a mixture.
    const float macroSets[][kNumMacros] = {{}, {1, 1, 1, 1, 1, 1, 1, 1}, {0.5f, 0, 1, 0.25f, 0, 0, 0, 1}};

    for (const auto& node : channels)
    {
        SCOPED_TRACE (node.getType().toString() + " " + node.getProperty ("order").toString());
        ASSERT_TRUE (node.isValid());
        const auto built = build (node);
        EXPECT_EQ (built.record.mix, 1.0f);
        EXPECT_EQ (built.record.gainDb, 0.0f);

        for (float eye : eyes)
        {
            for (const auto& macros : macroSets)
            {
                // A fresh copy for each combination keeps a bad value from one pass out of the
                // next.
                auto working = built.record;
                applyParamLinks (working, *built.links, eye, macros);
                ASSERT_TRUE (std::isfinite (working.mix) && std::isfinite (working.gainDb));

                // The inner loop covers the unused places and the filter's last place too, not
                // just the parameters the module has.
                for (int s = 0; s < working.slotCount; ++s)
                    for (float value : working.slots[s].params)
                        ASSERT_TRUE (std::isfinite (value)) << "slot " << s;
            }
        }
    }
}

} // namespace kolvaray

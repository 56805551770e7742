/*
 * Does a knob's arithmetic without keeping state: values to proportions and back, the place of
 * face and rings, and what a drag changes. A parameter's relation to the eye and the macros starts
 * in readKnobLink, which gathers it from the channel tree into a ParamLink. knobLinkView then
 * evaluates that link several times and sends the results through a KnobValueMap to get the
 * proportions for the rim. Margin, ring radius and hit test share the spacings 4.5 and 3.4 px, so
 * these must change together.
 */
#include "ui/toolkit/knob/KnobModel.h"

#include "engine/model/ParamCatalog.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // Needed before a clamp because jlimit lets a NaN through. Infinities take the fallback too,
    // so clampedProportion turns +inf into 0, not 1.
    float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    float clampedProportion (float proportion) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, finiteOr (proportion, 0.0f));
    }
} // namespace

float KnobValueMap::toProportion (float value) const
{
    if (!std::isfinite (value))
        return 0.0f;

    // isStepped guarantees at least two steps, so the divisor is never 0. With five steps, index 3
    // gives 3 / 4 = 0.75.
    if (isStepped())
        return (float) stepIndex (value) / (float) (steps.size() - 1);

    if (spec != nullptr)
    {
        const auto lo = spec->minValue, hi = spec->maxValue;

        if (!(lo < hi))
            return 0.0f;

        // Equal ratios take equal travel: from 20 to 20000, the value 200 gives log 10 / log 1000
        // = 1/3. The jmax keeps the ratio at 1 or more, so values below the range sit at 0.
        if (spec->logScale && lo > 0.0f)
            return clampedProportion (std::log (juce::jmax (value, lo) / lo) / std::log (hi / lo));

        return clampedProportion ((value - lo) / (hi - lo));
    }

    if (!(high != low))
        return 0.0f;

    const auto t = clampedProportion ((value - low) / (high - low));
    // The inverse of the power in fromProportion: with skew 2, a quarter of the range sits at half
    // the travel, and 0.5 squared leads back to 0.25.
    const auto k = skew > 0.0f && std::isfinite (skew) ? skew : 1.0f;
    return clampedProportion (std::pow (t, 1.0f / k));
}

float KnobValueMap::fromProportion (float proportion) const
{
    if (isStepped())
    {
        const auto n = (int) steps.size();
        // Picks the nearest step: with five steps, 0.6 gives 2.4 and so index 2. The clamp on the
        // proportion keeps a NaN out of the integer cast.
        const auto i = (int) std::nearbyint ((float) (n - 1) * clampedProportion (proportion));
        return steps[(size_t) juce::jlimit (0, n - 1, i)];
    }

    if (spec != nullptr)
    {
        const auto lo = spec->minValue, hi = spec->maxValue;
        const auto p = clampedProportion (proportion);

        // The top is returned as stored because exp of a log can miss it by a rounding error.
        if (spec->logScale && lo > 0.0f && lo < hi)
            return p >= 1.0f ? hi : lo * std::exp (std::log (hi / lo) * p);

        return lo + (hi - lo) * p;
    }

    const auto k = skew > 0.0f && std::isfinite (skew) ? skew : 1.0f;
    const auto p = finiteOr (proportion, 0.0f);
    // The floor at 0 avoids the NaN that a negative base with a fractional power gives.
    // Proportions above 1 run past high.
    return low + (high - low) * std::pow (juce::jmax (p, 0.0f), k);
}

int KnobValueMap::stepIndex (float value) const
{
    if (!isStepped())
        return 0;

    return juce::jlimit (0, (int) steps.size() - 1, stepIndexOf (value));
}

juce::String knobValueText (float value, float low, float high, int decimals, const juce::String& suffix,
                            const std::function<juce::String (float)>& textFromValue)
{
    // Sorted first, because jlimit needs its bounds in order and high may lie below low.
    const auto lo = juce::jmin (low, high), hi = juce::jmax (low, high);
    const auto v = juce::jlimit (lo, hi, finiteOr (value, lo));

    if (textFromValue != nullptr)
        return textFromValue (v);

    return juce::String ((double) v, decimals) + suffix;
}

ValueLineTexts splitValueText (const juce::String& text)
{
    const auto space = text.indexOfChar (' ');

    if (space < 0)
        return {text, {}};

    return {text.substring (0, space), text.substring (space + 1)};
}

float knobEyeDepth (const ModulationSnapshot* snapshot)
{
    return snapshot == nullptr ? 1.0f : eyeMapAmount (snapshot);
}

ParamLink readKnobLink (const juce::ValueTree& channel, int catalogueIndex, float value)
{
    const auto& entry = getParamCatalogEntry (catalogueIndex);
    const auto mode = filterModeFor (channel, catalogueIndex);
    const auto depths = macroAmountsFor (channel, entry.id);

    ParamLink link;
    // Clamped before the narrowing cast, in which -1 would become 65535.
    link.catalogIndex = (std::uint16_t) juce::jlimit (0, kParamCatalogSize - 1, catalogueIndex);
    link.followsEye = readFollowsEye (channel, catalogueIndex, mode);
    link.logScale = entry.logScale;
    link.startValue = readParamStart (channel, catalogueIndex, value, mode);
    link.endValue = value;
    link.minValue = entry.minValue;
    link.maxValue = entry.maxValue;

    for (int m = 0; m < kNumMacros; ++m)
        link.macroDepth[m] = depths[(size_t) m];

    link.macroRange = readMacroRange (channel);
    return link;
}

int countLinkedMacros (const ParamLink& link) noexcept
{
    int n = 0;

    for (auto depth : link.macroDepth)
        if (depth != 0.0f)
            ++n;

    return n;
}

float knobRingMargin (int linkedMacros, bool linkable) noexcept
{
    // Counts at least two rings, so the face does not shrink when the first or second macro is
    // linked. Four macros give 3 x 3.4 + 6 = 16.2 px, 1.5 px beyond the outermost ring.
    return linkable ? (float) (juce::jmax (linkedMacros, 2) - 1) * 3.4f + 4.5f + 1.5f : 0.0f;
}

juce::Rectangle<float> knobFaceFor (float width, float height, int linkedMacros, bool linkable)
{
    const auto m = knobRingMargin (linkedMacros, linkable);
    // An 80 x 110 px knob with two macros has a margin of 9.4, which leaves min (50.2, 45.2) =
    // 45.2 px for the face. Below the smallest size, the smallest size is used.
    const auto available = juce::jmin (height - knobRowsBelowFace - 8.0f - 2.0f * m, width - 16.0f - 2.0f * m);
    const auto smallest = linkedMacros <= 2 ? 42.0f : 30.0f;
    const auto d = available < smallest ? smallest : juce::jmin (58.0f, available);
    return {width / 2.0f - d / 2.0f, (height - m - (d + knobRowsBelowFace)) / 2.0f + m, d, d};
}

float knobRimRadius (const KnobGeometry& geometry) noexcept
{
    return geometry.ringWidth / 2.0f + geometry.arcRadius + 3.0f;
}

float macroRingRadius (float rimRadius, int ring) noexcept
{
    return rimRadius + 4.5f + 3.4f * (float) ring;
}

juce::Point<float> knobRimPoint (juce::Point<float> centre, float proportion, float radius)
{
    return knobPoint (centre, knobAngle (proportion), radius);
}

int macroRingAt (float distance, float rimRadius, const float (&depths)[kNumMacros]) noexcept
{
    if (!(distance >= rimRadius + 2.5f))
        return -1;

    int best = -1, ring = 0;
    float bestGap = 0.0f;

    for (int m = 0; m < kNumMacros; ++m)
    {
        if (depths[m] == 0.0f)
            continue;

        // ring counts linked macros only, whatever their numbers. With a rim of 30 and two links
        // the rings lie at 34.5 and 37.9, so a distance of 36 has gaps of 1.5 and 1.9 and picks
        // the first.
        const auto gap = std::abs (distance - macroRingRadius (rimRadius, ring++));

        if (best < 0 || gap < bestGap)
        {
            best = m;
            bestGap = gap;
        }
    }

    return best >= 0 && bestGap <= 4.2f ? best : -1;
}

bool grabsStart (const juce::ModifierKeys& mods, float distanceToStartDot) noexcept
{
    return mods.isAltDown() || distanceToStartDot < 7.0f;
}

float knobDragDelta (bool barStyle, juce::Point<float> down, juce::Point<float> now,
                     const juce::ModifierKeys& mods) noexcept
{
    const auto fine = mods.isShiftDown() || mods.isCtrlDown() ? 0.2f : 1.0f;
    // y grows downward, so the subtraction is turned round to make an upward drag positive. 28 px
    // up gives 0.1, or 0.02 with Shift.
    return barStyle ? (now.x - down.x) / 140.0f * fine : (down.y - now.y) / 280.0f * fine;
}

float macroAmountAfterDrag (float startAmount, float delta) noexcept
{
    const auto a = roundAmountToHundredth (juce::jlimit (-1.0f, 1.0f, finiteOr (startAmount + 2.0f * delta, 0.0f)));
    // setMacroLink takes 0 as a removal, so a drag through the centre must not produce it: 0.5
    // with a delta of -0.25 gives 0.01.
    return a == 0.0f ? 0.01f : a;
}

int macroNumberInDescription (const juce::String& description)
{
    const auto colon = description.indexOfChar (':');

    if (colon < 0)
        return 0;

    int number = 0;

    // Capping after each digit keeps a long run of digits from overflowing int. "macro:12" gives
    // 12 and "macro:3x" gives 3.
    for (auto p = description.getCharPointer() + colon + 1; p.isDigit(); ++p)
        number = juce::jmin (number * 10 + (int) (*p - '0'), 1000000);

    return number;
}

bool isMacroDescription (const juce::String& description)
{
    return description.startsWith ("macro:");
}

namespace knobTips
{
    const char* const followsEye =
        "FOLLOWS THE EYE. This mark on the rim is the knob moving with the eye: the small ring is where it "
        "starts (eye at CLEAN), the dot is where it is right now, and the arc is its whole run to the value at "
        "the eye's full turn. Drag the ring to move the start; double-click it to reset the start.";
    const char* const standard =
        "Drag: the value at the eye's full turn. Alt+drag (or Shift+Alt+drag) or drag the ring's dot: where it "
        "starts. Right-click: follow the eye, macros. Drop a macro name here to assign it.";
} // namespace knobTips

bool isOnEyeRim (float distance, float rimRadius) noexcept
{
    return std::abs (distance - rimRadius) < 4.2f;
}

bool KnobLinkView::operator== (const KnobLinkView& other) const noexcept
{
    if (follows != other.follows || moving != other.moving || start != other.start || end != other.end ||
        now != other.now || numMacros != other.numMacros)
        return false;

    for (int i = 0; i < numMacros; ++i)
    {
        const auto &a = macros[(size_t) i], &b = other.macros[(size_t) i];

        if (a.macro != b.macro || a.full != b.full || a.live != b.live)
            return false;
    }

    return true;
}

KnobLinkView knobLinkView (const ParamLink& link, float eyeDepth, const std::array<float, kNumMacros>& macroValues,
                           const KnobValueMap& map)
{
    std::array<float, kNumMacros> values{};
    const auto now = evaluateParamLink (link, eyeDepth, values.data());

    KnobLinkView view;
    view.follows = link.followsEye;
    view.start = map.toProportion (link.startValue);
    view.end = map.toProportion (link.endValue);
    view.moving = std::abs (view.start - view.end) > 0.001f;
    view.now = map.toProportion (now);

    for (int m = 0; m < kNumMacros; ++m)
    {
        if (link.macroDepth[m] == 0.0f)
            continue;

        auto& macro = view.macros[(size_t) view.numMacros++];
        macro.macro = m;

        // One macro at a time goes to full, to its live value and back to 0, so each span shows
        // that macro alone and not its sum with the earlier ones.
        values[(size_t) m] = 1.0f;
        macro.full = map.toProportion (evaluateParamLink (link, eyeDepth, values.data()));
        values[(size_t) m] = macroValues[(size_t) m];
        macro.live = map.toProportion (evaluateParamLink (link, eyeDepth, values.data()));
        values[(size_t) m] = 0.0f;
    }

    return view;
}

} // namespace kolvaray::ui

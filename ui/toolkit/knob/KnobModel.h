#pragma once

#include "engine/model/ModuleTypes.h"
#include "engine/model/ParamLinks.h"
#include "ui/toolkit/knob/KnobFace.h"
#include "ui/toolkit/look/Palette.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// The parts of a knob that need no component: how values map onto its travel, where its face and rings lie,
// what a gesture changes, the texts it shows and what its rim shows of the eye and the macros.
namespace kolvaray::ui
{

// Values onto the 0..1 travel and back: a list of steps, a log-scaled parameter row, or a plain range with a
// skew, tried in that order.
struct KnobValueMap
{
    float low = 0.0f, high = 1.0f, skew = 1.0f;
    const ParamSpec* spec = nullptr; // adopted only when log-scaled
    std::vector<float> steps;
    std::function<int (float)> stepIndexOf;

    bool isStepped() const noexcept { return steps.size() >= 2 && stepIndexOf != nullptr; }

    // A range of no width gives 0; so does a value that is not a number.
    float toProportion (float value) const;
    // The plain range does not clamp the proportion (callers do); a skew of 0 or less counts as 1.
    float fromProportion (float proportion) const;

    // The step a value sits on, 0..n - 1 (an unknown value counts as the first).
    int stepIndex (float value) const;
};

// The value as the knob shows it: clamped to the range, then through the owner's formatter or as a number with
// a number of decimals and the suffix.
juce::String knobValueText (float value, float low, float high, int decimals, const juce::String& suffix,
                            const std::function<juce::String (float)>& textFromValue);

// A value text split at its first space into number and unit ("START 12.0 dB": "START" and "12.0 dB").
ValueLineTexts splitValueText (const juce::String& text);

// The eye's progress toward the scene being edited, 0..1; 1 (the full turn) without a snapshot.
float knobEyeDepth (const ModulationSnapshot* snapshot);

// The link of one parameter as the engine evaluates it, read from its channel: follow flag and start (with
// the FILTER mode's defaults), the value as the end, the catalogue range and the macro depths and range.
ParamLink readKnobLink (const juce::ValueTree& channel, int catalogueIndex, float value);

// Macros with a depth on the link (a depth that is not a number counts as linked).
int countLinkedMacros (const ParamLink& link) noexcept;

// Layout: the 33 px under the face hold the value row and the caption row.
inline constexpr float knobRowsBelowFace = 33.0f;

// The margin a linkable knob keeps around its face for the rim and the macro rings; 0 for other knobs.
float knobRingMargin (int linkedMacros, bool linkable) noexcept;

// The square of the round face in a knob of a given size.
juce::Rectangle<float> knobFaceFor (float width, float height, int linkedMacros, bool linkable);

// The eye rim of a face, and the ring of the k-th linked macro outside it.
float knobRimRadius (const KnobGeometry& geometry) noexcept;
float macroRingRadius (float rimRadius, int ring) noexcept;

// The point at a proportion of the travel on a radius around the face centre.
juce::Point<float> knobRimPoint (juce::Point<float> centre, float proportion, float radius);

// The macro whose ring lies at a distance from the face centre (within 4.2 px, the nearer ring, the lower
// macro on ties), or -1; presses on the face and the rim pick none.
int macroRingAt (float distance, float rimRadius, const float (&depths)[kNumMacros]) noexcept;

// A press grabs the start (instead of the value) on the 7 px ring of the start dot, or anywhere with Alt held
// (Alt alone, or Shift+Alt where the window manager takes Alt+drag for itself).
bool grabsStart (const juce::ModifierKeys& mods, float distanceToStartDot) noexcept;

// The change of proportion of a drag from its press: up to raise (280 px the whole travel), sideways in the bar
// style (140 px), five times finer with Shift or Ctrl held.
float knobDragDelta (bool barStyle, juce::Point<float> down, juce::Point<float> now,
                     const juce::ModifierKeys& mods) noexcept;

// A macro amount dragged by a delta from its press: twice the value's speed, to a hundredth, never 0 (0.01).
float macroAmountAfterDrag (float startAmount, float delta) noexcept;

// The macro number (1..8 meant) in a drag description "macro:<n>": the leading digits after the first ":",
// 0 without digits.
int macroNumberInDescription (const juce::String& description);

bool isMacroDescription (const juce::String& description);

// Tooltips: on the rim of a knob that follows the eye, and the knob's own default.
namespace knobTips
{
    extern const char* const followsEye;
    extern const char* const standard;
} // namespace knobTips

// The position lies on the eye rim (within 4.2 px).
bool isOnEyeRim (float distance, float rimRadius) noexcept;

// What the rim and lanes show, as proportions of the travel: the eye run from the start to the value at the
// full turn with where the parameter is now, and per linked macro the span it can add and where it adds now.
struct KnobLinkView
{
    struct Macro
    {
        int macro = 0;
        float full = 0.0f, live = 0.0f;
    };

    bool follows = false;
    bool moving = false; // the eye moves the parameter (start and end differ)
    float start = 0.0f, end = 0.0f, now = 0.0f;
    int numMacros = 0;
    std::array<Macro, kNumMacros> macros{};

    bool operator== (const KnobLinkView& other) const noexcept;
};

KnobLinkView knobLinkView (const ParamLink& link, float eyeDepth, const std::array<float, kNumMacros>& macroValues,
                           const KnobValueMap& map);

} // namespace kolvaray::ui

#pragma once

#include "ui/toolkit/look/Tokens.h"

#include <juce_graphics/juce_graphics.h>

// What the editor window writes, as pure functions of the values it shows: the EYE page's labels and status
// lines, the footer dials' value texts and where they go.
namespace kolvaray::ui
{

struct EyeLabels
{
    juce::String headline; // CLEAN, DESTROY or ENHANCE
    juce::String reading;  // the eye in percent: "+37", "0", "-12"
    juce::String mood;     // NEUTRAL, or one of three words a side by how far the eye has turned
};

EyeLabels eyeLabelsFor (float eye);

// The oversampling the EYE page reports: the stored choice with AUTO resolved by the sample rate, 2 when the
// processor has no "oversample" parameter.
int statusOversamplingFactor (bool hasOversampleParameter, float oversampleValue, double sampleRate);

// Two lines, "LEVEL MATCHED" or "LEVEL MATCH OFF" over the oversampling and the shapers' own oversampling.
juce::String statusTextFor (float levelMatchValue, bool hasOversampleParameter, float oversampleValue,
                            double sampleRate);

enum class FooterDial
{
    mix,
    in,
    out
};

// "100%" for DRY/WET; IN and OUT with one decimal and a sign, small values read "+0.0".
juce::String dialValueTextFor (FooterDial dial, double value);

// The caption's design rectangle, just left of its dial; OUT moves right with its dial in the current output stage.
juce::Rectangle<float> dialValueAreaFor (FooterDial dial, bool usesV144Output);

// Where the subtitle goes, the only text of the header drawn in the eye tint.
juce::Rectangle<float> subtitleRect();

// The window's text styles at scale s: the role's size is the height drawn (the title draws at 17 s).
enum class EditorTextStyle
{
    title,
    label,
    caption,
    eyeValue,
    hint
};

house::tokens::TypeRole editorTextRole (EditorTextStyle style, float scale);

} // namespace kolvaray::ui

/*
 * Lays out the heading and the row of choices and reports a pick. A release on the row writes a
 * new choice first and then runs pick, which the panel forwards to onPicked; after detach the row
 * ignores releases.
 */
#include "ui/editor/callouts/OversamplePanel.h"

#include "ui/toolkit/bars/IconToggles.h"
#include "ui/toolkit/controls/ControlKit.h"
#include "ui/toolkit/look/Look.h"

namespace kolvaray::ui
{

OversamplePanel::PickSeg::PickSeg (const Palette* paletteToUse, juce::RangedAudioParameter& oversample)
    : ParamSeg (paletteToUse, oversample, oversamplingChoiceLabels()), parameter (oversample)
{
    setTextMargin (0.5f);
}

OversamplePanel::PickSeg::~PickSeg()
{
    pick = nullptr;
}

void OversamplePanel::PickSeg::mouseUp (const juce::MouseEvent& e)
{
    if (attachment == nullptr)
        return;

    const int index = segmentAtPoint (e.position);
    // The comparison is with the parameter itself, so a release on the stored choice writes
    // nothing but still picks below.
    const int stored = juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));

    if (index >= 0 && index != stored)
        choose (index);

    const auto p = e.position;
    const bool inside = p.x >= 0.0f && p.x < (float) getWidth() && p.y >= 0.0f && p.y < (float) getHeight();

    // This runs last, since the owner may close the panel from it and nothing here may touch the
    // row afterwards.
    if (inside && pick)
        pick();
}

juce::Rectangle<float> OversamplePanel::PickSeg::choiceArea (int index) const
{
    const auto rects = segmentRects (getLocalBounds().toFloat(), captionWidths (segmentCaptionFont(), labels), layout);
    return juce::isPositiveAndBelow (index, (int) rects.size()) ? rects[(size_t) index] : juce::Rectangle<float>();
}

void OversamplePanel::PickSeg::detach()
{
    attachment.reset();
    onChange = nullptr;
    pick = nullptr;
}

OversamplePanel::OversamplePanel (const Palette* palette, juce::RangedAudioParameter& oversample, float scaleToUse)
    : scale (scaleToUse), row (palette, oversample)
{
    setSize (juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale));

    row.pick = [this]
    {
        if (onPicked)
            onPicked();
    };
    row.setBounds (0, 0, designWidth, 26);
    // At scale 1.5 the row's 26 px become 39 and start at 33, ending at 72, which is the panel's
    // own height of 48 * 1.5.
    row.setTransform (juce::AffineTransform::scale (scale).translated (0.0f, 22.0f * scale));
    addAndMakeVisible (row);
}

OversamplePanel::~OversamplePanel()
{
    // The callback captures this, and row is destroyed only after this body has run.
    row.pick = nullptr;
}

void OversamplePanel::paint (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (juce::Colour (0xFF949DAB));
    g.setFont (look::font (house::tokens::sectionHeading, 0.0f));
    g.drawText ("OVERSAMPLING", 0, 0, designWidth, 16, juce::Justification::centredLeft, true);
}

} // namespace kolvaray::ui

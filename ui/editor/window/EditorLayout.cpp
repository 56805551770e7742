/*
 * Maps each child of the editor window to a rectangle in design pixels and converts that rectangle
 * for the current scale. isTransformed tells which conversion suits a child: scaledBounds for real
 * scaled bounds, placementTransform for a child that keeps its design size. The oversampling and
 * MACROS widths come in through Inputs, so they have to be measured before designRect can place
 * those buttons.
 */
#include "ui/editor/window/EditorLayout.h"

#include "ui/toolkit/bars/IconToggles.h"
#include "ui/toolkit/look/Look.h"

#include <cmath>

namespace kolvaray::ui::editorlayout
{

juce::Rectangle<float> designRect (Child child, const Inputs& inputs)
{
    constexpr float footerRow = 579.0f;

    switch (child)
    {
        case Child::reactorFace:
        case Child::engineView:
            // Both views fill the same area, from the header down to the footer's top at 44 + 520
            // = 564.
            return {0.0f, headerHeight, 1000.0f, 520.0f};
        case Child::viewToggle:
            return {445.0f, 578.0f, 110.0f, 28.0f};
        case Child::mixDial:
            return {678.0f, 568.0f, 48.0f, 48.0f};
        case Child::inDial:
            return {768.0f, 568.0f, 48.0f, 48.0f};
        case Child::outDial:
            // Without the V144 output the dial moves 49 pixels left, between the limiter toggle
            // and the ceiling control. dialValueAreaFor shifts its text by the same amount, so
            // change them together.
            return {inputs.usesV144Output ? 920.0f : 871.0f, 568.0f, 48.0f, 48.0f};
        case Child::inMeter:
            return {815.0f, 568.0f, 10.0f, 44.0f};
        case Child::outMeter:
            return {967.0f, 568.0f, 10.0f, 44.0f};
        case Child::levelMatchToggle:
            return {12.0f, footerRow, 32.0f, 26.0f};
        case Child::oversampleSelector:
            return {56.0f, footerRow, (float) inputs.oversampleWidth, 26.0f};
        case Child::macrosButton:
        {
            // Follows the selector with a gap of 12, or takes its place: a selector 90 wide puts
            // the button at 158, none puts it at 56.
            const float x = inputs.hasOversampleSelector ? 56.0f + (float) inputs.oversampleWidth + 12.0f : 56.0f;
            return {x, footerRow, (float) inputs.macrosWidth, 26.0f};
        }
        case Child::ceilingControl:
            return {918.0f, 572.0f, 46.0f, 40.0f};
        case Child::limiterToggle:
            return {840.0f, footerRow, 28.0f, 26.0f};
        case Child::statusStrip:
            return {288.0f, 15.0f, 118.0f, 14.0f};
        case Child::presetBar:
            return {410.0f, 9.0f, 404.0f, 26.0f};
        case Child::undoButtons:
            return {818.0f, 9.0f, 54.0f, 26.0f};
        case Child::saveButton:
            return {880.0f, 9.0f, 64.0f, 26.0f};
        case Child::gearButton:
            break;
    }

    // The gear button's rectangle. It stands after the switch so that every path returns a value.
    return {952.0f, 9.0f, 32.0f, 26.0f};
}

bool isTransformed (Child child) noexcept
{
    switch (child)
    {
        case Child::viewToggle:
        case Child::mixDial:
        case Child::inDial:
        case Child::outDial:
        case Child::inMeter:
        case Child::outMeter:
            return false;
        default:
            return true;
    }
}

juce::Rectangle<int> scaledBounds (juce::Rectangle<float> design, float scale)
{
    // Position and size are rounded separately, so a right edge may differ by a pixel from its own
    // rounded value: the view toggle at 0.72 gets x 320 and width 79.
    return {juce::roundToInt (design.getX() * scale), juce::roundToInt (design.getY() * scale),
            juce::roundToInt (design.getWidth() * scale), juce::roundToInt (design.getHeight() * scale)};
}

juce::AffineTransform placementTransform (juce::Rectangle<float> design, float scale)
{
    // The offset is already scaled, so the translation has to come after the scaling; the other
    // way round it would be scaled twice.
    return juce::AffineTransform::scale (scale).translated (design.getX() * scale, design.getY() * scale);
}

int measureOversampleWidth()
{
    const auto font = look::font (house::tokens::buttonCaption, 0.0f);
    float widest = 0.0f;

    // Takes the widest of all captions, so the button's width does not depend on the current
    // choice.
    for (const auto& label : oversamplingChoiceLabels())
        widest = juce::jmax (widest, font.getStringWidthFloat (label));

    return (int) std::ceil (widest) + 36;
}

int measureMacrosWidth()
{
    const auto font = look::font (house::tokens::toggleLabel, 0.0f);
    return (int) std::ceil (font.getStringWidthFloat ("MACROS")) + 32;
}

} // namespace kolvaray::ui::editorlayout

/*
 * Turns mouse gestures into writes to two parameters, the ceiling in dB and its on/off switch, and
 * paints the result as a caption, a value and a lamp dot. The gesture handlers never set the shown
 * value themselves: they write through the attachments, whose callbacks store the new value and
 * repaint, so host automation and the mouse take the same path. A press records a starting point,
 * a drag past the threshold opens a gesture on both parameters, and the release or the destructor
 * closes them. A release without a drag counts as a click.
 */
#include "ui/toolkit/bars/CeilingControl.h"

#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/WidgetAccent.h"

#include <cmath>

namespace kolvaray::ui
{

namespace ceilingSteps
{
    // NaN and infinity come back as 0, the top of the range, because lround has no defined result
    // for them. Rounding absorbs float error: -0.3f times 10 is slightly off -3 and still gives
    // -3.
    int tenthsOf (float db) noexcept
    {
        if (!std::isfinite (db))
            return maxTenths;

        return juce::jlimit (minTenths, maxTenths, (int) std::lround ((double) db * 10.0));
    }

    // Works from the total distance since the press, so nothing accumulates between events. From
    // -3.0 dB a fine drag 3 px down gives raw = -300 - 6 = -306, then floor (-30.1) = -31, which
    // is -3.1 dB; at 2 px it is still -3.0. The floor matters because integer division truncates
    // towards zero and would turn -301 / 10 into -30.
    DragResult dragTo (int startTenths, int dyPixels, bool fine) noexcept
    {
        // Hundredths of a dB, so that a fine pixel (2) stays a whole number.
        const auto raw = startTenths * 10 - dyPixels * (fine ? 2 : 10);

        // Tested before the clamp, which would hide the overshoot. From 0.0 dB a drag 3 px up
        // gives 30 and stays on at 0.0; the fourth pixel gives 40 and switches off.
        if (raw > switchOffHundredths)
            return {false, 0};

        // Nearest tenth, rounding down the middle; fine steps from whole tenths never land on it.
        const auto tenths = (int) std::floor ((double) (raw + 5) / 10.0);
        return {true, juce::jlimit (minTenths, maxTenths, tenths)};
    }
} // namespace ceilingSteps

namespace
{
    constexpr house::tokens::TypeRole ceilingText{3, 10.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0};

    float dbOf (int tenths) noexcept
    {
        return (float) tenths / 10.0f;
    }
} // namespace

const char* const CeilingControl::normalTooltip =
    "OUTPUT CEILING: the last thing the sound passes - a true-peak limiter after OUT, so nothing leaves the plug-in "
    "above this line (dBTP: between-sample peaks included). 0.0 by default; drag to set, click for OFF, double-click "
    "for 0.0. Nothing else after OUT limits the level.";

const char* const CeilingControl::legacyTooltip =
    "OUTPUT CEILING (session saved before v0.13): here it sets this session's v0.12 true-peak guard, which only acts "
    "on the effected sound and not when the chain ends in a LIMITER. INIT or a new instance gives the full output "
    "ceiling (it adds ~2 ms of latency, so old sessions keep theirs). Click for OFF, double-click for 0.0.";

CeilingControl::CeilingControl (const Palette* paletteToUse, juce::RangedAudioParameter& ceiling,
                                juce::RangedAudioParameter& ceilingOnParameter)
    : palette (paletteToUse), ceilingAttachment (ceiling,
                                                 [this] (float value)
                                                 {
                                                     ceilingDb = value;
                                                     repaint();
                                                 }),
      onAttachment (ceilingOnParameter,
                    [this] (float value)
                    {
                        ceilingOn = value > 0.5f;
                        repaint();
                    })
{
    // The initial updates run the callbacks at once, so they belong in the body: the value members
    // are declared after the attachments, and their default initialisers would overwrite anything
    // stored earlier.
    ceilingAttachment.sendInitialUpdate();
    onAttachment.sendInitialUpdate();
    updateTooltip();
}

CeilingControl::~CeilingControl()
{
    // A drag cut short by the editor closing still ends its gestures, so the host and the undo history see it.
    if (dragging)
    {
        ceilingAttachment.endGesture();
        onAttachment.endGesture();
    }
}

// Setting the legacy flag does not change the text by itself; it takes effect here.
void CeilingControl::updateTooltip()
{
    setTooltip (legacyGuard ? legacyTooltip : normalTooltip);
}

juce::String CeilingControl::valueText() const
{
    // Values above -0.05 would round to zero and could print as "-0.0", so they get a fixed text.
    if (!ceilingOn)
        return "OFF";

    return (ceilingDb > -0.05f ? juce::String ("0.0") : juce::String (ceilingDb, 1)) + " dB";
}

void CeilingControl::mouseDown (const juce::MouseEvent&)
{
    // The start is fixed for the whole drag. From off it lies above the switch-off point, so
    // dragging up stays off, while 3 px down gives 60 - 30 = 30, which switches on at 0.0 dB.
    dragging = false;
    dragStartTenths = ceilingOn ? ceilingSteps::tenthsOf (ceilingDb) : ceilingSteps::offStartTenths;
}

void CeilingControl::mouseDrag (const juce::MouseEvent& e)
{
    const auto dy = e.getDistanceFromDragStartY();

    if (!dragging)
    {
        // Below the threshold nothing is written and the release still counts as a click. Once
        // passed, the drag stays a drag even if the pointer returns to its start.
        if (std::abs (dy) < ceilingSteps::dragThresholdPixels)
            return;

        dragging = true;
        // Both gestures open together because one drag can cross the switch-off point in either
        // direction; every path that ends the drag must close both.
        ceilingAttachment.beginGesture();
        onAttachment.beginGesture();
    }

    const auto step = ceilingSteps::dragTo (dragStartTenths, dy, e.mods.isShiftDown());

    if (step.on)
    {
        ceilingAttachment.setValueAsPartOfGesture (dbOf (step.tenths));
        onAttachment.setValueAsPartOfGesture (1.0f);
    }
    else
    {
        // The ceiling parameter keeps its last value, so switching on again by click brings it
        // back.
        onAttachment.setValueAsPartOfGesture (0.0f);
    }
}

void CeilingControl::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        ceilingAttachment.endGesture();
        onAttachment.endGesture();
        dragging = false;
        repaint();
        return;
    }

    const auto p = e.getPosition();

    // The second release of a double-click has a click count of 2 and is skipped here. The first
    // has already toggled, which does no harm because the double-click handler then writes both
    // parameters outright.
    if (e.getNumberOfClicks() == 1 && getLocalBounds().contains (p))
        onAttachment.setValueAsCompleteGesture (ceilingOn ? 0.0f : 1.0f);
}

void CeilingControl::mouseDoubleClick (const juce::MouseEvent&)
{
    ceilingAttachment.setValueAsCompleteGesture (0.0f);
    onAttachment.setValueAsCompleteGesture (1.0f);
}

void CeilingControl::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // While off the wheel does nothing, so it cannot change a value that is not on display.
    if (!ceilingOn || wheel.deltaY == 0.0f)
        return;

    // Only the sign of the movement counts: each event is one tenth, however large the delta.
    const auto tenths = ceilingSteps::tenthsOf (ceilingDb) + (wheel.deltaY > 0.0f ? 1 : -1);
    ceilingAttachment.setValueAsCompleteGesture (
        dbOf (juce::jlimit (ceilingSteps::minTenths, ceilingSteps::maxTenths, tenths)));
}

void CeilingControl::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto contentHeight = juce::jmin (30.0f, h);
    const auto y0 = (h - contentHeight) / 2.0f;
    const auto upper = juce::Rectangle<float> (0.0f, y0, w, contentHeight / 2.0f);
    const auto lower =
        juce::Rectangle<float> (0.0f, y0 + contentHeight / 2.0f, w, contentHeight - contentHeight / 2.0f);

    // The drag flag keeps the highlight up when the pointer leaves the control in mid-drag.
    if (isMouseOver() || dragging)
    {
        g.setColour (juce::Colour (0x2E5F6670));
        g.fillRoundedRectangle (
            {-2.0f, y0 - 4.0f, juce::jmax (w + 4.0f, 0.0f), juce::jmax (contentHeight + 8.0f, 0.0f)}, 3.0f);
    }

    const auto font = look::font (ceilingText, 0.0f);
    const auto value = valueText();
    g.setFont (font);

    g.setColour (juce::Colour (look::textColours::dim));
    g.drawText ("CEILING", upper, juce::Justification::centredRight, true);

    g.setColour (juce::Colour (ceilingOn ? look::textColours::bright : look::textColours::dim));
    g.drawText (value, lower, juce::Justification::centredRight, true);

    // The text is right-aligned, so its left edge is the width minus the measured text. Starting 8
    // px before that, the 4 px dot leaves a 4 px gap and moves with the length of the value.
    g.setColour (ceilingOn ? widgetAccent (palette) : juce::Colour (0x805F6670));
    g.fillEllipse (w - font.getStringWidthFloat (value) - 8.0f, lower.getCentreY() - 2.0f, 4.0f, 4.0f);
}

} // namespace kolvaray::ui

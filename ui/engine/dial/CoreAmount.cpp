/*
 * Shows one numeric property of a scene tree as a filled bar and edits it by dragging or
 * double-clicking. The current value is not kept here: paint and mouseDown read it through
 * value(), and both edits end in write(), which stores it and repaints. mouseDown has to come
 * before mouseDrag, since it records the start value, point and tree that the drag works from.
 */
#include "ui/engine/dial/CoreAmount.h"

#include "processor/UndoSession.h"
#include "ui/engine/dial/DialLists.h"
#include "ui/toolkit/look/Look.h"

namespace kolvaray::ui
{

namespace
{
    constexpr house::tokens::TypeRole amountRole{4, 10.5f, 14.0f, 0.04f, 0xFFC3C9D2, 0};

    const juce::Colour wellColour (0xFF0B0B10);
} // namespace

double CoreAmount::valueAfterDrag (float startValue, float movement, float top, float fine)
{
    // With a top of 1.5, a start of 1.0 and 20 px of movement this gives 1.15, or 1.03 when fine
    // is 0.2.
    return amountAfterDrag (startValue, movement, 200.0f, top, fine);
}

juce::String CoreAmount::text (const juce::String& caption, float v)
{
    return caption + "  " + percentText (v);
}

float CoreAmount::fillWidth (float v, float top, float w)
{
    return top > 0.0f ? juce::jmax (0.0f, v * w / top) : 0.0f;
}

CoreAmount::CoreAmount (const Palette* paletteToUse) : palette (paletteToUse)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

CoreAmount::~CoreAmount() = default;

void CoreAmount::setup (const juce::Identifier& propertyId, const char* caption, float top, float fallback)
{
    property = propertyId;
    label = caption;
    maximum = top;
    defaultValue = fallback;
    repaint();
}

void CoreAmount::setState (const juce::ValueTree& sceneTree)
{
    state = sceneTree;
    repaint();
}

float CoreAmount::value() const
{
    return sceneAmount (state, property, defaultValue);
}

void CoreAmount::setValue (double v)
{
    write (state, v);
}

void CoreAmount::write (juce::ValueTree& tree, double v)
{
    // The tree is passed in because a drag writes to pressedState and a double-click to state.
    // Without a valid tree nothing is stored.
    if (tree.isValid())
        tree.setProperty (property, v, undo::undoManagerForEdit (tree));

    repaint();
}

void CoreAmount::paint (juce::Graphics& g)
{
    static const Palette fallback;
    const auto& colours = palette != nullptr ? *palette : fallback;
    // One pixel less than the size, with the half-pixel offset below, puts the 1 px outline on
    // whole pixels inside the bounds.
    const auto w = (float) juce::jmax (0, getWidth() - 1);
    const auto h = (float) juce::jmax (0, getHeight() - 1);
    const juce::Rectangle<float> well (0.5f, 0.5f, w, h);
    const auto accent = colours.sceneAccent();
    const auto v = value();

    g.setColour (wellColour);
    g.fillRoundedRectangle (well, 6.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x40));
    g.fillRoundedRectangle (well.withWidth (fillWidth (v, maximum, w)), 6.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (well, 6.0f, 1.0f);

    g.setFont (look::font (amountRole, 0.0f));
    g.setColour (colours.text);
    g.drawText (text (label, v), well, juce::Justification::centred, true);
}

void CoreAmount::mouseDown (const juce::MouseEvent& e)
{
    dragStartValue = value();
    dragStart = e.position;
    pressedState = state;
}

void CoreAmount::mouseDrag (const juce::MouseEvent& e)
{
    const auto fine = e.mods.isShiftDown() || e.mods.isCtrlDown() ? 0.2f : 1.0f;
    // Screen y grows downwards, so it is subtracted the other way round to make upward movement
    // positive.
    const auto movement = (e.position.x - dragStart.x) + (dragStart.y - e.position.y);
    // The movement is the total since the press, added to the value at the press, so rounding does
    // not build up from one event to the next.
    write (pressedState, valueAfterDrag (dragStartValue, movement, maximum, fine));
}

void CoreAmount::mouseDoubleClick (const juce::MouseEvent&)
{
    setValue (defaultValue);
}

} // namespace kolvaray::ui

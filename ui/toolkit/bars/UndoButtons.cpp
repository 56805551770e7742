/*
 * Splits one component into an undo half and a redo half and forwards clicks to an undo manager
 * owned elsewhere. buttonBounds() is the single source of the geometry: buttonAt() tests against
 * it for hover, click and tooltip, and paint() places the arrows in it. No enabled state is
 * stored; canUndo() and canRedo() are asked at each paint, click and tooltip, so a change
 * broadcast needs to trigger only a repaint.
 */
#include "ui/toolkit/bars/UndoButtons.h"

#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{

UndoButtons::UndoButtons (juce::UndoManager& manager) : undoManager (manager)
{
    // The manager is held by reference and used again in the destructor, so it must outlive this
    // component.
    undoManager.addChangeListener (this);
}

UndoButtons::~UndoButtons()
{
    undoManager.removeChangeListener (this);
}

juce::Rectangle<float> UndoButtons::buttonBounds (int buttonCode) const
{
    // Each button is its half less 1 px at either side, so a 2 px dead strip lies between them.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto half = w / 2.0f;
    // At width 60 each half is 30 and each button 28 wide: undo covers 1 to 29, redo 31 to 59.
    // Below a width of 4 the buttons become empty instead of negative.
    const auto buttonWidth = juce::jmax (half - 2.0f, 0.0f);

    if (buttonCode == undoCode)
        return {1.0f, 0.0f, buttonWidth, h};

    if (buttonCode == redoCode)
        return {w - half + 1.0f, 0.0f, buttonWidth, h};

    return {};
}

int UndoButtons::buttonAt (juce::Point<float> p) const
{
    for (const auto code : {undoCode, redoCode})
    {
        const auto r = buttonBounds (code);

        // Left and top edges count as inside, right and bottom do not, so a button of zero width
        // contains no point.
        if (p.x >= r.getX() && p.x < r.getRight() && p.y >= 0.0f && p.y < r.getBottom())
            return code;
    }

    return noButton;
}

juce::String UndoButtons::tipFor (int buttonCode) const
{
    if (buttonCode == undoCode)
    {
        if (!undoManager.canUndo())
            return "Nothing to undo";

        const auto name = undoManager.getUndoDescription();
        return "Undo (Ctrl+Z): " + (name.isEmpty() ? juce::String ("the last change") : name);
    }

    if (buttonCode == redoCode)
    {
        if (!undoManager.canRedo())
            return "Nothing to redo";

        const auto name = undoManager.getRedoDescription();
        return "Redo (Ctrl+Y): " + (name.isEmpty() ? juce::String ("the change you undid") : name);
    }

    return {};
}

juce::String UndoButtons::getTooltip()
{
    // The pointer's position is read afresh, so the tip does not depend on hoverButton being
    // current.
    return tipFor (buttonAt (getMouseXYRelative().toFloat()));
}

void UndoButtons::mouseMove (const juce::MouseEvent& e)
{
    const auto code = buttonAt (e.position);

    // Moves within one button change nothing on screen, so a repaint happens only when the pointer
    // enters or leaves one.
    if (code != hoverButton)
    {
        hoverButton = code;
        repaint();
    }
}

void UndoButtons::mouseExit (const juce::MouseEvent&)
{
    if (hoverButton != noButton)
    {
        hoverButton = noButton;
        repaint();
    }
}

void UndoButtons::mouseUp (const juce::MouseEvent& e)
{
    // A press that turned into a drag is dropped, which lets the user back out of a click.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const auto code = buttonAt (e.position);

    if (code == undoCode && undoManager.canUndo())
        undoManager.undo();
    else if (code == redoCode && undoManager.canRedo())
        undoManager.redo();

    repaint();
}

juce::Colour UndoButtons::arrowColour (bool enabled, bool hovered)
{
    if (!enabled)
        return juce::Colour (look::textColours::faint);

    return juce::Colour (hovered ? look::textColours::bright : look::textColours::text);
}

void UndoButtons::drawArrow (juce::Graphics& g, juce::Rectangle<float> r, Arrow which, bool enabled, bool hovered)
{
    // Drawn in icon units: the head at one end, the shaft turning down at the other.
    juce::Path path;

    if (which == Arrow::undo)
    {
        path.startNewSubPath (4.0f, -3.0f);
        path.lineTo (0.0f, 0.0f);
        path.lineTo (4.0f, 3.0f);
        path.startNewSubPath (0.0f, 0.0f);
        path.lineTo (8.0f, 0.0f);
        path.cubicTo (11.0f, 0.0f, 12.0f, 2.0f, 12.0f, 4.0f);
    }
    else
    {
        path.startNewSubPath (8.0f, -3.0f);
        path.lineTo (12.0f, 0.0f);
        path.lineTo (8.0f, 3.0f);
        path.startNewSubPath (12.0f, 0.0f);
        path.lineTo (4.0f, 0.0f);
        path.cubicTo (1.0f, 0.0f, 0.0f, 2.0f, 0.0f, 4.0f);
    }

    // The icon is 12 units wide, 15 px after scaling, so moving it left by 7.5 px centres it. Its
    // height runs from -3 to 4 units, or -3.75 to 5 px, and the 0.5 px lift brings the middle of
    // that span close to the centre.
    path.applyTransform (
        juce::AffineTransform::scale (1.25f).translated (r.getCentreX() - 7.5f, r.getCentreY() - 0.5f));

    g.setColour (arrowColour (enabled, hovered));
    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void UndoButtons::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto plate = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    drawButtonPlate (g, plate, {isMouseOver(), false, true}, 7.0f, juce::Colour (0x14FFFFFF));
    drawSheen (g, plate, 7.0f);

    // The divider keeps 6 px clear at top and bottom, so it exists only above a height of 12: at
    // 24 it is 12 px long.
    if (h - 6.0f > 6.0f)
    {
        g.setColour (juce::Colour (0x8C5F6670));
        g.fillRect (juce::Rectangle<float> ((float) (getWidth() / 2), 6.0f, 1.0f, h - 12.0f));
    }

    drawArrow (g, buttonBounds (undoCode), Arrow::undo, undoManager.canUndo(), hoverButton == undoCode);
    drawArrow (g, buttonBounds (redoCode), Arrow::redo, undoManager.canRedo(), hoverButton == redoCode);
}

} // namespace kolvaray::ui

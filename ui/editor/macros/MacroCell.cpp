/*
 * Draws one macro's dial and name and turns mouse input into parameter changes, renames and link
 * edits. A press picks a drag mode, the drag acts on that mode, and the release ends it; the
 * parameter is written through the attachment, whose callback brings the new value back for
 * painting. Names and links are read from the tree at the moment they are needed. The layout and
 * drawing functions are free functions so that another cell can use the same geometry.
 */
#include "ui/editor/macros/MacroCell.h"

#include "processor/HostParameters.h"
#include "processor/UndoSession.h"
#include "ui/toolkit/knob/MacroMenu.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr float largeDial = 46.0f, smallDial = 26.0f;
    constexpr float rangePixels = 150.0f;
    constexpr float fineFactor = 0.2f;
    constexpr int nameDragThreshold = 5;
    // Degrees clockwise from the top: the track covers 270 of them and leaves the gap at the
    // bottom.
    constexpr float arcStart = -135.0f, arcEnd = 135.0f;

    constexpr house::tokens::TypeRole labelRole{4, 12.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0};
    constexpr house::tokens::TypeRole largeValueRole{4, 14.5f, 14.0f, 0.04f, 0xFFF2F4F7, 0};
    constexpr house::tokens::TypeRole smallValueRole{4, 12.5f, 14.0f, 0.04f, 0xFFF2F4F7, 0};
    constexpr house::tokens::TypeRole largeNameRole{4, 12.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0};
    constexpr house::tokens::TypeRole smallNameRole{4, 10.5f, 14.0f, 0.02f, 0xFFC3C9D2, 0};

    const juce::Colour unlinkedAccent{0xFF2E323B};
    const juce::Colour trackColour{0xFF20232A};
    const juce::Colour faceColour{0xFF0A0B0E};
    const juce::Colour brightText{0xFFF2F4F7};
    const juce::Colour plainText{0xFFC3C9D2};
    const juce::Colour dimText{0xFF949DAB};

    const char* const standardTooltip = "Drag the dial: the macro's value. Drag the NAME onto any knob to assign it. "
                                        "Right-click: its targets and amounts. Double-click the name to rename.";

    float arcThickness (bool large)
    {
        return large ? 4.0f : 2.6f;
    }

    void strokeArc (juce::Graphics& g, const MacroCellLayout& layout, float toDegrees, bool large)
    {
        juce::Path arc;
        arc.addCentredArc (layout.centre.x, layout.centre.y, layout.radius, layout.radius, 0.0f,
                           juce::degreesToRadians (arcStart), juce::degreesToRadians (toDegrees), true);
        g.strokePath (arc, juce::PathStrokeType (arcThickness (large), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }
} // namespace

// Both sizes come from the same formulas. A small cell 64 wide and 68 high gets a dial box at x
// 19, y 1, its centre at (32, 14), arcs of radius 11 and a name strip from y 53 to 68.
MacroCellLayout layoutMacroCell (float width, float height, bool large)
{
    MacroCellLayout layout;
    const auto d = large ? largeDial : smallDial;
    layout.dialSize = d;
    // The dial keeps 1 px above it while the cell has room for that; in a lower cell the gap
    // shrinks and then turns negative, which keeps the dial centred on the height.
    layout.dial = {(width - d) / 2.0f, (juce::jmin (height, d + 2.0f) - d) / 2.0f, d, d};
    layout.centre = layout.dial.getCentre();
    // Two pixels inside the box leave room for half the arc's thickness: 2 px for the large arc,
    // 1.3 px for the small one.
    layout.radius = d / 2.0f - 2.0f;

    // Capped at the cell's height, so the strip never starts above the top edge.
    const auto nameHeight = juce::jmin (height, large ? 17.0f : 15.0f);
    layout.nameStrip = {0.0f, height - nameHeight, width, nameHeight};
    return layout;
}

// Works from the value and position at the press, not from the last drag event, so rounding does
// not add up. From 0.5, a drag 30 px upward gives 0.5 + 30 / 150 = 0.7, and 0.54 when fine.
float macroDragValue (float startValue, float startY, float y, bool fine) noexcept
{
    const auto delta = (startY - y) / rangePixels * (fine ? fineFactor : 1.0f);
    return juce::jlimit (0.0f, 1.0f, startValue + delta);
}

juce::String macroCellTooltip (bool hasTargets)
{
    return hasTargets
               ? juce::String (standardTooltip)
               : "No targets yet: drag the NAME onto any knob to assign this macro. " + juce::String (standardTooltip);
}

// Item ids carry the position in targets: the third target gets 102 for its amount bar and 302 for
// "Remove". handleTargetsChoice must therefore be given the same list in the same order.
juce::PopupMenu buildTargetsMenu (const std::vector<MacroTarget>& targets, int index)
{
    juce::PopupMenu menu;
    // Only the colour lookup clamps the index, to stay inside the table; the links are written
    // with the index as given.
    const auto colour = macroColours[(size_t) juce::jlimit (0, kNumMacros - 1, index)];

    if (targets.empty())
        menu.addItem (targetsmenu::noTargets, "No targets - drag the name onto a knob", false);

    for (size_t j = 0; j < targets.size(); ++j)
    {
        const auto& target = targets[j];
        const auto channel = target.channel;
        const auto id = target.link.getProperty ("id").toString();

        juce::PopupMenu sub;
        sub.addCustomItem (
            targetsmenu::firstAmount + (int) j,
            std::make_unique<AmountItem> ("AMOUNT", colour, linkAmountOf (target.link),
                                          [channel, index, id] (float amount)
                                          { setMacroLink (channel, index, id, amount == 0.0f ? 0.001f : amount); }),
            nullptr, "AMOUNT");
        sub.addItem (targetsmenu::firstRemove + (int) j, "Remove");
        menu.addSubMenu (target.label, sub);
    }

    menu.addSeparator();
    menu.addItem (targetsmenu::clearAll, "Clear all", !targets.empty());
    menu.addItem (targetsmenu::rename, "Rename");
    return menu;
}

void drawMacroTrack (juce::Graphics& g, const MacroCellLayout& layout, bool large, juce::Colour colour)
{
    g.setColour (colour);
    strokeArc (g, layout, arcEnd, large);
}

void drawMacroPlus (juce::Graphics& g, const MacroCellLayout& layout, bool large, juce::Colour colour)
{
    // At least 3 px per arm: a large dial gives 6.9, a small one 3.9.
    const auto half = juce::jmax (layout.dialSize * 0.15f, 3.0f);
    const auto thickness = large ? 2.0f : 1.5f;
    const auto c = layout.centre;

    g.setColour (colour);
    g.drawLine (c.x - half, c.y, c.x + half, c.y, thickness);
    g.drawLine (c.x, c.y - half, c.x, c.y + half, thickness);
}

void drawMacroName (juce::Graphics& g, const MacroCellLayout& layout, bool large, const juce::String& text,
                    juce::Colour colour, float minimumHorizontalScale)
{
    g.setColour (colour);
    g.setFont (look::font (large ? largeNameRole : smallNameRole, 0.0f));
    g.drawFittedText (text, layout.nameStrip.toNearestInt(), juce::Justification::centred, 1, minimumHorizontalScale);
}

MacroCell::MacroCell (juce::RangedAudioParameter& parameter, int macroIndex,
                      std::function<juce::ValueTree()> treeGetter)
    : index (macroIndex), getTree (std::move (treeGetter)),
      attachment (parameter, [this] (float newValue) { valueChanged (newValue); })
{
    setTooltip (macroCellTooltip (true));
    setRepaintsOnMouseActivity (true);

    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (look::font (labelRole, 0.0f));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (labelRole.colour));
    nameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (labelRole.colour));
    nameLabel.setColour (juce::Label::backgroundWhenEditingColourId, faceColour);
    nameLabel.onTextChange = [this] { commitRename(); };
    nameLabel.onEditorHide = [this] { nameLabel.setVisible (false); };
    // Added hidden: paint draws the name, and the label shows only during a rename. While it is
    // hidden, presses on the strip reach the cell, which needs them for name drags and
    // double-clicks.
    addChildComponent (nameLabel);

    // Fetches the parameter's present value through valueChanged; without it the dial would show 0
    // until the next change.
    attachment.sendInitialUpdate();
}

MacroCell::~MacroCell() = default;

void MacroCell::valueChanged (float newValue)
{
    // Skips the repaint when the value comes back unchanged.
    if (newValue == value)
        return;

    value = newValue;
    repaint();
}

void MacroCell::setLarge (bool shouldBeLarge)
{
    if (large == shouldBeLarge)
        return;

    large = shouldBeLarge;
    // The component's size may stay the same while the strip height changes from 15 to 17, so the
    // label is laid out here by hand.
    resized();
    repaint();
}

void MacroCell::setHasTargets (bool macroHasTargets)
{
    withTargets = macroHasTargets;
    setTooltip (macroCellTooltip (withTargets));
    repaint();
}

juce::String MacroCell::displayName() const
{
    return macroDisplayName (getTree(), index);
}

// Fills the label without a notification, so that opening the editor does not itself run
// commitRename. The label goes away again through onEditorHide, whether the edit was kept or
// dropped.
void MacroCell::startRename()
{
    nameLabel.setText (displayName(), juce::dontSendNotification);
    nameLabel.setVisible (true);
    nameLabel.showEditor();
}

void MacroCell::commitRename()
{
    // The tree is fetched now rather than at startRename, so the name goes into the current one.
    // With an invalid tree nothing is stored and the repaint shows the name as it was.
    auto tree = getTree();

    if (tree.isValid())
        tree.setProperty (macroNameId (index), macroNameFromInput (nameLabel.getText(), index),
                          undo::undoManagerForEdit (tree));

    repaint();
}

bool MacroCell::inNameStrip (juce::Point<float> position) const
{
    return layout().nameStrip.contains (position);
}

void MacroCell::resized()
{
    nameLabel.setBounds (layout().nameStrip.toNearestInt());
}

void MacroCell::paint (juce::Graphics& g)
{
    const auto geometry = layout();
    const auto accent =
        withTargets ? juce::Colour (macroColours[(size_t) juce::jlimit (0, kNumMacros - 1, index)]) : unlinkedAccent;
    const auto over = isMouseOver (true);
    // Clamped for drawing only; value keeps what the parameter reported.
    const auto shown = juce::jlimit (0.0f, 1.0f, value);

    drawMacroTrack (g, geometry, large, withTargets ? trackColour : trackColour.withAlpha ((juce::uint8) 128));

    // At 0 no arc is drawn at all, since its rounded ends would otherwise have nothing to span. A
    // value of 0.5 ends at 0.5 * 270 - 135 = 0 degrees, the top.
    if (shown > 0.0f)
    {
        g.setColour (accent);
        strokeArc (g, geometry, shown * 270.0f + arcStart, large);
    }

    // The face is inset by a share of the arc radius: a large dial has radius 21, so k is 6.72 and
    // the face has radius 16.28. The sheen gets the same radius and covers exactly the face.
    const auto k = 0.32f * geometry.radius;
    g.setColour (faceColour);
    g.fillEllipse (geometry.dial.reduced (k));
    drawDomeSheen (g, geometry.centre, geometry.dialSize / 2.0f - k);

    if (withTargets)
    {
        g.setColour (brightText);
        g.setFont (look::font (large ? largeValueRole : smallValueRole, 0.0f));
        g.drawText (macroValueToText (shown), geometry.dial, juce::Justification::centred, true);
    }
    else
    {
        drawMacroPlus (g, geometry, large, plainText.withAlpha (over ? 0.95f : 0.7f));
    }

    drawMacroName (g, geometry, large, displayName(), over ? brightText : (withTargets ? plainText : dimText),
                   large ? 1.0f : 0.8f);

    if (withTargets)
    {
        g.setColour (accent);
        g.fillRect (juce::Rectangle<float> ((float) getWidth() / 2.0f - 9.0f, geometry.nameStrip.getBottom() - 2.0f,
                                            18.0f, 2.0f));
    }
}

void MacroCell::mouseDown (const juce::MouseEvent& e)
{
    // Starts from no drag, so the menu branch below leaves mouseUp with no gesture to end.
    dragMode = dragNone;

    if (e.mods.isPopupMenu())
    {
        showTargetsMenu();
        return;
    }

    if (inNameStrip (e.position))
    {
        dragMode = dragName;
        return;
    }

    dragMode = dragValue;
    // Opens the gesture that mouseUp closes. The two stay paired through dragMode, so a change
    // that clears the mode in the middle of a value drag must also end the gesture.
    attachment.beginGesture();
    dragStartValue = value;
    dragStartY = e.position.y;
}

void MacroCell::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == dragValue)
    {
        attachment.setValueAsPartOfGesture (
            macroDragValue (dragStartValue, dragStartY, e.position.y, e.mods.isShiftDown() || e.mods.isCtrlDown()));
        return;
    }

    // Under 5 px a press on the name is still a click, which leaves room for the double-click that
    // renames.
    if (dragMode != dragName || e.getDistanceFromDragStart() < nameDragThreshold)
        return;

    // Cleared before the drag starts, so further mouse moves of the same press do not start a
    // second one.
    dragMode = dragNone;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging ("macro:" + juce::String (index + 1), this, juce::ScaledImage(), false);
}

void MacroCell::mouseUp (const juce::MouseEvent&)
{
    if (dragMode == dragValue)
        attachment.endGesture();

    dragMode = dragNone;
}

// JUCE calls this after mouseUp, so the gesture of the second press has ended and the reset to 0
// is a complete gesture of its own.
void MacroCell::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (inNameStrip (e.position))
        startRename();
    else
        attachment.setValueAsCompleteGesture (0.0f);
}

void MacroCell::showTargetsMenu()
{
    auto targets = collectTargets (getTree(), index);
    auto menu = buildTargetsMenu (targets, index);

    // The menu answers later. The safe pointer covers a cell deleted meanwhile, and the copied
    // list keeps the item ids matched to their links even if the tree has changed.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<MacroCell> (this), targets] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleTargetsChoice (result, targets);
                        });
}

void MacroCell::handleTargetsChoice (int result, const std::vector<MacroTarget>& targets)
{
    // JUCE reports 0 when the menu is dismissed without a choice.
    if (result < 1)
        return;

    if (result == targetsmenu::clearAll)
    {
        clearMacroLinks (index, getTree());
        return;
    }

    if (result == targetsmenu::rename)
    {
        startRename();
        return;
    }

    // For "Remove" of the third target, 302 - 300 = 2. Ids of amount bars come out negative and
    // fall through, as their callback has already written the amount.
    const auto j = result - targetsmenu::firstRemove;

    if (j >= 0 && j < (int) targets.size())
        setMacroLink (targets[(size_t) j].channel, index, targets[(size_t) j].link.getProperty ("id").toString(), 0.0f);
}

} // namespace kolvaray::ui

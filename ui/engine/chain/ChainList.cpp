/*
 * Shows a channel's components as rows and turns pointer input into chain edits. The arithmetic
 * sits in ChainListGeometry and in free functions that keep no state; paint and the mouse handlers
 * call the same geometry, so what is drawn and what is hit agree. mouseDown picks the gesture and
 * keeps its slot in pressedId; mouseDrag and mouseUp act on that id, and clearing it ends the
 * gesture early. Edits name a slot by id, not by row, since the chain may change while a drag or a
 * menu is open.
 */
#include "ui/engine/chain/ChainList.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "processor/UndoSession.h"
#include "ui/engine/chain/AddMenu.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/WidgetAccent.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{
namespace
{
    constexpr house::tokens::TypeRole numberRole{5, 11.0f, 12.0f, 0.0f, 0xFF949DAB, 0};
    constexpr house::tokens::TypeRole labelRole{2, 12.0f, 14.0f, 0.0f, 0xFFC3C9D2, 0};
    constexpr house::tokens::TypeRole addRole{4, 10.5f, 14.0f, 0.08f, 0xFFF2F4F7, 1};

    constexpr float ringStart = -0.75f * juce::MathConstants<float>::pi; // -135 degrees, 0 at the top
    // Angles run clockwise, so a Mix of 0.5 ends at -135 + 135 = 0, straight up.
    constexpr float ringSpan = 1.5f * juce::MathConstants<float>::pi;    // 270 degrees

    // Starts at 1 because JUCE reports 0 for a menu closed without a pick.
    enum MenuItem
    {
        removeItem = 1,
        moveToStartItem,
        moveToEndItem,
        resetItem,
        powerItem
    };

    // The Mix parameter's property of a slot, or none for an id of no kind.
    juce::Identifier mixPropertyOf (const juce::String& slotId, const ParamSpec** spec = nullptr)
    {
        int kind = 0, instance = 0;

        if (!parseParamId (slotId, kind, instance))
            return {};

        const auto& info = getModuleTypeInfo (kind);

        // An index outside the kind's parameter table means that it has no Mix.
        if (info.mixIndex < 0 || info.mixIndex >= info.paramCount)
            return {};

        // Written on success only, so a caller must check the returned id for null before it reads
        // the spec.
        if (spec != nullptr)
            *spec = &info.params[info.mixIndex];

        return slotId + info.params[info.mixIndex].name;
    }

    juce::Colour withAlphaTimes (juce::Colour colour, float alpha)
    {
        return colour.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    }
} // namespace

ChainListGeometry ChainListGeometry::forSize (float width, float height)
{
    ChainListGeometry g;
    g.width = width;
    g.height = height;
    // The 4 px added make up for the gap after the last row, which may fall outside: a height of
    // 300 gives a step of 304 / 11 = 27.6, and the eleventh row ends at 300. From 436 px on the
    // step stays at 40 and the rest is left empty below. A list without a height yet gets the full
    // step. The step thus stays above 0, which dropIndexAt needs to divide by it.
    g.rowStep = height < 1.0f ? 40.0f : juce::jmin ((height + 4.0f) / 11.0f, 40.0f);
    // A shrunken ring is 10 px less than the step. With the 3 px that mixHitArea adds all round it
    // just fills the row height of step - 4 and does not reach into a neighbour.
    g.ringSide = height < 1.0f ? 18.0f : juce::jmax (0.0f, juce::jmin (g.rowStep - 10.0f, 18.0f));
    return g;
}

juce::Rectangle<float> ChainListGeometry::row (int place) const
{
    return {0.0f, (float) place * rowStep, width, rowHeight()};
}

juce::Rectangle<float> ChainListGeometry::lampColumn (int place) const
{
    const auto r = row (place);
    // Spans 4 to 26 px; chainRowTextBoxes starts the number at 26, so the two must move together.
    return {4.0f, r.getY(), juce::jmin (juce::jmax (width - 4.0f, 0.0f), 22.0f), r.getHeight()};
}

juce::Rectangle<float> ChainListGeometry::removeButton (int place) const
{
    const auto r = row (place);
    const auto column = juce::jmin (28.0f, width);
    // In a 300 px list the 28 px column starts at 272 and the button covers 276 to 296.
    return {width - column + (column - 20.0f) / 2.0f, r.getCentreY() - 10.0f, 20.0f, 20.0f};
}

juce::Rectangle<float> ChainListGeometry::mixRing (int place) const
{
    const auto r = row (place);
    const auto column = juce::jmin (juce::jmax (width - 32.0f, 0.0f), 22.0f);
    // The column ends 32 px from the right edge, 4 px before the remove column. In a 300 px list
    // it runs from 246 to 268 and an 18 px ring from 248 to 266; the hit area ends at 269, clear
    // of the remove button at 276.
    const auto columnX = width - 32.0f - column;
    return {columnX + (column - ringSide) / 2.0f, r.getCentreY() - ringSide / 2.0f, ringSide, ringSide};
}

int ChainListGeometry::rowAt (juce::Point<float> point, int count) const
{
    if (point.x < 0.0f || point.x >= width)
        return -1;

    for (int i = 0; i < juce::jmin (count, 10); ++i)
    {
        const auto top = (float) i * rowStep;

        // The top edge counts and the bottom one does not: with a step of 40, y = 35 is row 0, 36
        // up to 40 is the gap, and 40 is row 1.
        if (point.y >= top && point.y < top + rowHeight())
            return i;
    }

    return -1;
}

int ChainListGeometry::dropIndexAt (float y, int count) const
{
    // Unlike in rowAt, a gap counts towards the row above it and points outside are clamped: with
    // a step of 40 and four rows, 130 and 500 both give 3, and -10 gives 0. An empty chain gives
    // 0.
    return juce::jlimit (0, juce::jmax (count - 1, 0), (int) std::floor (y / rowStep));
}

// The buttons within a row are tested in the same order as in mouseDown, so where they overlap in
// a narrow list the tooltip names what a left click does.
ChainListArea chainListAreaAt (const ChainListGeometry& geometry, juce::Point<float> point, int count)
{
    if (geometry.addRow (count).contains (point))
        return ChainListArea::addRow;

    const int row = geometry.rowAt (point, count);

    if (row < 0)
        return ChainListArea::none;

    if (geometry.removeButton (row).contains (point))
        return ChainListArea::removeButton;

    if (geometry.lampColumn (row).contains (point))
        return ChainListArea::lamp;

    if (geometry.mixHitArea (row).contains (point))
        return ChainListArea::mixRing;

    return ChainListArea::row;
}

juce::String chainListTooltip (ChainListArea area)
{
    switch (area)
    {
        case ChainListArea::addRow:
            return "Add a component (up to " + juce::String (kMaxModulesPerChannel) + " per channel)";
        case ChainListArea::removeButton:
            return "Remove this component (its settings are kept if you add it back)";
        case ChainListArea::lamp:
            return "On / off: bypass this component (its settings and place are kept)";
        case ChainListArea::mixRing:
            return "MIX: drag up / down for this component's dry / wet. Double-click: 100%";
        case ChainListArea::row:
            return "Click: open it on the right. Drag: reorder. Right-click: more";
        case ChainListArea::none:
            break;
    }

    return {};
}

ChainRowText chainRowTextBoxes (juce::Rectangle<float> row)
{
    // Room goes first to the number, then to the ring (22), then to the remove button (26), so the
    // label is the first to vanish, at a row width of 110. A 300 px row has 264 to share: the
    // number takes 18 at x = 26 and the label 190 at x = 48, ending 8 px before the ring's column.
    const auto avail = juce::jmax (row.getWidth() - 26.0f - 10.0f, 0.0f);
    const auto n = juce::jmin (avail, 18.0f);
    const auto m = juce::jmin (avail - n, 22.0f);
    const auto r = juce::jmin (avail - n - m, 26.0f);

    ChainRowText boxes;
    boxes.number = {row.getX() + 26.0f, row.getY(), n, row.getHeight()};
    boxes.label = {boxes.number.getRight() + 4.0f, row.getY(), juce::jmax (avail - n - m - r - 8.0f, 0.0f),
                   row.getHeight()};
    return boxes;
}

juce::String chainRowLabel (const juce::String& slotId, bool on, bool mixDragged, float mix)
{
    if (mixDragged)
        return "MIX " + juce::String (juce::roundToInt (mix * 100.0f)) + "%";

    return eng::slotDisplayName (slotId) + (on ? "" : "  OFF");
}

int reorderGapIndex (const juce::StringArray& ids, const juce::String& draggedId, int dropPlace)
{
    // In the chain A B C D, dragging B to place 2 gives gap 3, before D, and so A C B D with B in
    // place 2. Dragging D up to place 1 gives gap 1 as it stands. A drop on its own place gives
    // the gap just behind it, which keeps the order. An id that is not in the chain returns the
    // place unchanged.
    const int from = ids.indexOf (draggedId);
    return from >= 0 && dropPlace >= from ? dropPlace + 1 : dropPlace;
}

float mixAfterDrag (float mixAtGrab, float dy, bool fine)
{
    const auto rate = fine ? 0.2f : 1.0f;
    // Works from the value at the grab and the whole travel, not from the last step, so rounding
    // does not pile up. From 0.5, 50 px up gives 0.5 + 50 / 200 = 0.75, or 0.55 when fine.
    return juce::jlimit (0.0f, 1.0f, mixAtGrab - (float) juce::roundToInt (dy) / 200.0f * rate);
}

juce::PopupMenu chainComponentMenu (bool on)
{
    juce::PopupMenu menu;
    menu.addItem (removeItem, "Remove component");
    menu.addItem (moveToStartItem, "Move to start");
    menu.addItem (moveToEndItem, "Move to end");
    menu.addItem (resetItem, "Reset component");
    menu.addItem (powerItem, on ? "Turn off (bypass)" : "Turn on");
    return menu;
}

bool applyChainComponentChoice (juce::ValueTree channel, bool isBand, const juce::String& slotId, int item)
{
    if (item <= 0 || !channel.isValid() || !eng::chainSlotIds (channel, isBand).contains (slotId))
        return false;

    switch (item)
    {
        case removeItem:
            eng::removeComponent (channel, isBand, slotId);
            return true;
        case moveToStartItem:
            eng::moveComponent (channel, isBand, slotId, 0);
            return true;
        case moveToEndItem:
            // The limit stands for the end of the chain, so for a shorter chain the gap index
            // passed lies past its last gap.
            eng::moveComponent (channel, isBand, slotId, kMaxModulesPerChannel);
            return true;
        case resetItem:
            eng::resetComponent (channel, slotId);
            return true;
        case powerItem:
            channel.setProperty (eng::powerId (slotId), !readSlotPower (channel, slotId),
                                 undo::undoManagerForEdit (channel));
            return true;
        default:
            // An unknown id counts as no change, and handleMenuResult then skips its repaint.
            return false;
    }
}

// Both the rows and the menu look keep this pointer, so the palette must outlive the list.
ChainList::ChainList (const Palette* paletteToUse) : palette (paletteToUse), menuLook (paletteToUse) {}

// Members are destroyed after this body, so menuLook still exists while the menus close. The JUCE
// call closes every active menu of the application, not just this list's.
ChainList::~ChainList()
{
    // The add menu draws with menuLook: no menu may outlive it.
    juce::PopupMenu::dismissAllActiveMenus();
}

juce::StringArray ChainList::chainIds() const
{
    return eng::chainSlotIds (channel, isBand);
}

ChainListGeometry ChainList::geometry() const
{
    return ChainListGeometry::forSize ((float) getWidth(), (float) getHeight());
}

bool ChainList::isOn (const juce::String& slotId) const
{
    return readSlotPower (channel, slotId);
}

void ChainList::setOn (const juce::String& slotId, bool on)
{
    if (channel.isValid())
        channel.setProperty (eng::powerId (slotId), on, undo::undoManagerForEdit (channel));

    repaint();
}

float ChainList::getMix (const juce::String& slotId) const
{
    const ParamSpec* spec = nullptr;
    const auto id = mixPropertyOf (slotId, &spec);
    // The null check also guards the spec, which mixPropertyOf leaves unset when it returns no id.
    // With no Mix to read, the component counts as fully wet.
    return id.isNull() || !channel.isValid() ? 1.0f : readModuleParam (channel, id.toString(), *spec);
}

void ChainList::setMix (const juce::String& slotId, float value)
{
    const auto id = mixPropertyOf (slotId);

    if (channel.isValid() && !id.isNull())
        channel.setProperty (id, (double) juce::jlimit (0.0f, 1.0f, value), undo::undoManagerForEdit (channel));

    repaint();
}

bool ChainList::canAdd() const
{
    return chainIds().size() < kMaxModulesPerChannel;
}

void ChainList::mouseMove (const juce::MouseEvent& e)
{
    const auto ids = chainIds();
    const auto g = geometry();
    const int row = g.rowAt (e.position, ids.size());

    // Repaints on a change of row alone; the tooltip can change within a row, so it is set on each
    // move.
    if (row != hoverRow)
    {
        hoverRow = row;
        repaint();
    }

    setTooltip (chainListTooltip (chainListAreaAt (g, e.position, ids.size())));
}

void ChainList::mouseExit (const juce::MouseEvent&)
{
    hoverRow = -1;
    repaint();
}

void ChainList::mouseDown (const juce::MouseEvent& e)
{
    const auto ids = chainIds();
    const auto g = geometry();
    const int row = g.rowAt (e.position, ids.size());
    // Holds the id, not the row, so the gesture stays with its component if the chain changes. A
    // press outside the rows leaves it empty, and mouseDrag and mouseUp then have nothing to act
    // on.
    pressedId = row >= 0 ? ids[row] : juce::String();
    reorderDragging = false;

    if (row < 0)
    {
        if (g.addRow (ids.size()).contains (e.position) && canAdd())
            openAddMenu();

        return;
    }

    if (e.mods.isRightButtonDown())
    {
        // The id is copied and pressedId cleared first, so the release that follows neither
        // selects nor moves the component. The remove and lamp branches do the same.
        const auto id = pressedId;
        pressedId.clear();
        openComponentMenu (id);
        return;
    }

    if (g.removeButton (row).contains (e.position))
    {
        const auto id = pressedId;
        pressedId.clear();
        eng::removeComponent (channel, isBand, id);
        // The rows below move up under a still pointer, so the old hover row would light up
        // another component.
        hoverRow = -1;
        repaint();
    }
    else if (g.lampColumn (row).contains (e.position))
    {
        const auto id = pressedId;
        pressedId.clear();
        setOn (id, !isOn (id));
    }
    else if (g.mixHitArea (row).contains (e.position))
    {
        // pressedId stays set: mouseDrag needs it, and the release also selects this component.
        mixDragging = true;
        mixAtGrab = getMix (pressedId);
    }
}

void ChainList::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedId.isEmpty())
        return;

    // Comes before the distance test, so a ring drag cannot turn into a reorder.
    if (mixDragging)
    {
        setMix (pressedId, mixAfterDrag (mixAtGrab, e.position.y - e.mouseDownPosition.y,
                                         e.mods.isShiftDown() || e.mods.isCtrlDown()));
        return;
    }

    // Below this travel the press is still a click: 3.4 px rounds to 3 and is ignored, 3.6 starts
    // the reorder. Once started it lasts until the release, even if the pointer comes back.
    if (juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) >= 4)
    {
        reorderDragging = true;
        dragY = e.position.y;
        repaint();
    }
}

void ChainList::mouseUp (const juce::MouseEvent& e)
{
    if (pressedId.isNotEmpty() && reorderDragging)
    {
        // The chain is read again, as it may have changed since the press. place is where the
        // component should end up; reorderGapIndex turns it into a gap of the chain before the
        // move.
        const auto ids = chainIds();
        const auto place = geometry().dropIndexAt (e.position.y, ids.size());
        eng::moveComponent (channel, isBand, pressedId, reorderGapIndex (ids, pressedId, place));
    }

    // The select may rebuild the owner's card; take the id first.
    const auto selected = pressedId;
    reorderDragging = mixDragging = false;
    pressedId.clear();
    repaint();

    // A plain click, a ring drag and a reorder all end in a select. The drag state is reset before
    // the call, so the owner finds the list idle, and no member is touched afterwards.
    if (selected.isNotEmpty() && onSelect)
        onSelect (selected);
}

void ChainList::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto ids = chainIds();
    const auto g = geometry();
    const int row = g.rowAt (e.position, ids.size());

    // The row comes from the event, since mouseUp clears pressedId. A double-click off the ring
    // does nothing more than its two clicks.
    if (row >= 0 && g.mixHitArea (row).contains (e.position))
        setMix (ids[row], 1.0f);
}

void ChainList::handleMenuResult (const juce::String& slotId, int result)
{
    if (applyChainComponentChoice (channel, isBand, slotId, result))
        repaint();
}

void ChainList::openComponentMenu (const juce::String& slotId)
{
    if (slotId.isEmpty())
        return;

    // The call returns at once and the pick arrives later, so the callback holds the slot id by
    // value and a SafePointer, which turns null if the list is deleted first.
    chainComponentMenu (isOn (slotId))
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<ChainList> (this), slotId] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleMenuResult (slotId, result);
                        });
}

void ChainList::openAddMenu()
{
    addmenu::openAddMenu (*this, menuLook,
                          [safe = juce::Component::SafePointer<ChainList> (this)] (int kind)
                          {
                              if (safe == nullptr)
                                  return;

                              // With an empty id there is nothing to select. The repaint goes
                              // before onSelect, so the list is not used again once the owner has
                              // reacted.
                              const auto id = eng::addComponent (safe->channel, safe->isBand, kind);
                              safe->repaint();

                              if (id.isNotEmpty() && safe->onSelect)
                                  safe->onSelect (id);
                          });
}

void ChainList::paint (juce::Graphics& g)
{
    const auto ids = chainIds();
    const auto geo = geometry();
    // If the dragged slot has left the chain, indexOf gives -1, dropRow becomes -1 too, and the
    // list is drawn as if nothing were dragged.
    const int dragged = reorderDragging ? ids.indexOf (pressedId) : -1;
    const int dropRow = dragged >= 0 ? geo.dropIndexAt (dragY, ids.size()) : -1;

    // i counts the chain and place the rows on screen; place jumps over the drop row to leave it
    // open. With A B C D and A dragged to place 2, B and C take 0 and 1, 2 stays free and D goes
    // to 3, just as the drop will leave them.
    for (int i = 0, place = 0; i < ids.size(); ++i)
    {
        if (i == dragged)
            continue;

        if (place == dropRow)
            ++place;

        // The number comes from i, so rows keep their old numbers until the drop changes the
        // chain.
        paintRow (g, ids[i], i, geo.row (place), i == hoverRow && !reorderDragging, false);
        ++place;
    }

    if (dragged >= 0)
    {
        const auto shades = widgetShades (palette);
        const auto place = geo.row (dropRow);
        g.setColour (shades.base.withAlpha ((juce::uint8) 0x2E));
        g.fillRoundedRectangle (place, 7.0f);
        g.setColour (shades.light);
        // The insertion line lies within the 4 px gap above the open place.
        g.fillRect (juce::Rectangle<float> (0.0f, place.getY() - 2.5f, geo.width, 2.0f));

        // Drawn after the other rows so that it floats over them, centred on the pointer's height.
        paintRow (g, ids[dragged], dragged,
                  {0.0f, dragY - geo.rowHeight() / 2.0f, geo.width, geo.height < 1.0f ? 36.0f : geo.rowHeight()}, false,
                  true);
    }

    paintAddRow (g, geo.addRow (ids.size()), ids.size() >= kMaxModulesPerChannel);
}

void ChainList::paintRow (juce::Graphics& g, const juce::String& slotId, int chainIndex, juce::Rectangle<float> bounds,
                          bool hovered, bool dragged)
{
    const auto shades = widgetShades (palette);
    const bool on = isOn (slotId);
    const bool selected = slotId == selectedId;
    // The factors multiply: a component that is off and being dragged is drawn at 0.42 x 0.7 =
    // 0.29.
    const float a = (on ? 1.0f : 0.42f) * (dragged ? 0.7f : 1.0f);
    // The geometry's rectangles of the first place, moved to this row (a dragged row lies between places).
    const auto geo = geometry();
    // Moves by y alone, which is exact because place 0 starts at y = 0; bounds must therefore
    // start at x = 0.
    const auto atRow = [&] (juce::Rectangle<float> r) { return r.translated (0.0f, bounds.getY()); };

    drawButtonPlate (g, bounds, {hovered || dragged, false, true}, 7.0f,
                     withAlphaTimes (shades.base, (selected ? 0.95f : 0.35f) * a));

    if (selected)
    {
        g.setColour (withAlphaTimes (shades.light, a));
        g.fillRoundedRectangle (
            {bounds.getX(), bounds.getY() + 6.0f, 3.0f, juce::jmax (0.0f, bounds.getHeight() - 12.0f)}, 1.5f);
    }

    const auto lampColumn = atRow (geo.lampColumn (0));
    drawLamp (g, juce::Rectangle<float> (11.0f, 11.0f).withCentre (lampColumn.getCentre()), on, shades.base,
              shades.light, {false, false, true});

    const auto boxes = chainRowTextBoxes (bounds);
    g.setFont (look::font (numberRole, 0.0f));
    g.setColour (withAlphaTimes (juce::Colour (0xFF949DAB), a));
    g.drawText (juce::String (chainIndex + 1), boxes.number, juce::Justification::centredLeft, false);

    const float mix = juce::jlimit (0.0f, 1.0f, getMix (slotId));
    const auto ring = atRow (geo.mixRing (0));
    // The 2 px stroke reaches 1 px beyond the radius, so taking off 1.5 keeps it inside the box:
    // an 18 px ring gets 7.5. At a side of 3 px or less no ring is drawn.
    const auto radius = ring.getWidth() / 2.0f - 1.5f;

    if (radius > 0.0f)
    {
        const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        juce::Path track, value;
        track.addCentredArc (ring.getCentreX(), ring.getCentreY(), radius, radius, 0.0f, ringStart,
                             ringStart + ringSpan, true);
        g.setColour (withAlphaTimes (juce::Colour (0xFF20232A), a));
        g.strokePath (track, stroke);

        // At 0 the bare track shows; at 0.25 the arc covers 67.5 of the 270 degrees.
        if (mix > 0.0f)
        {
            value.addCentredArc (ring.getCentreX(), ring.getCentreY(), radius, radius, 0.0f, ringStart,
                                 ringStart + ringSpan * mix, true);
            g.setColour (withAlphaTimes (shades.light, a));
            g.strokePath (value, stroke);
        }
    }

    const bool ringDragged = mixDragging && slotId == pressedId;
    const auto label = chainRowLabel (slotId, on, ringDragged, mix);

    // The percentage is not faded by a, so it stays readable on a row that is off.
    if (ringDragged)
    {
        g.setFont (look::font (numberRole, 0.0f));
        g.setColour (juce::Colour (0xFFF2F4F7));
    }
    else
    {
        g.setFont (look::font (labelRole, 0.0f));
        g.setColour (withAlphaTimes (juce::Colour (selected ? 0xFFF2F4F7 : 0xFFC3C9D2), a));
    }

    // A long name is squeezed to as little as 80% of its width before it is cut short.
    g.drawFittedText (label, boxes.label.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);

    // The cross measures 8 px, while removeButton takes clicks over 20 px.
    const auto cross = atRow (geo.removeButton (0)).withSizeKeepingCentre (8.0f, 8.0f);
    g.setColour (withAlphaTimes (juce::Colour (hovered ? 0xFFF2F4F7 : 0xFF949DAB), a));
    g.drawLine ({cross.getTopLeft(), cross.getBottomRight()}, 1.5f);
    g.drawLine ({cross.getBottomLeft(), cross.getTopRight()}, 1.5f);
}

void ChainList::paintAddRow (juce::Graphics& g, juce::Rectangle<float> bounds, bool full)
{
    juce::Path outline, dashed;
    outline.addRoundedRectangle (bounds.reduced (0.5f), 7.0f);
    const float dashes[] = {4.0f, 3.0f};
    // 4 px drawn, 3 px left out. The resulting path already outlines the dashes, so it is filled,
    // not stroked.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (juce::Colour (full ? 0xFF5F6670 : 0xFF949DAB));
    g.fillPath (dashed);

    g.setFont (look::font (addRole, 0.0f));
    g.setColour (juce::Colour (full ? 0xFF949DAB : 0xFFF2F4F7));
    g.drawText (full ? "ALL " + juce::String (kMaxModulesPerChannel) + " SLOTS USED" : "+  ADD COMPONENT", bounds,
                juce::Justification::centred, false);
}

} // namespace kolvaray::ui

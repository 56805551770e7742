/*
 * Shows one channel's chain as a row of ten tiles and turns mouse input into chain edits. An edit
 * goes to the channel tree and sets dirty; the next paint, mouse move, press or level update then
 * reads the record again before using it. Painting draws the tile bodies from a per-position image
 * cache and the meters straight on top, since levels change far more often than bodies. A press on
 * a tile is held until the mouse is released, when it becomes either a click that opens the
 * component or a drag that moves it.
 */
#include "ui/engine/chain/ChainTileRow.h"

#include "engine/model/Identifiers.h"
#include "processor/UndoSession.h"
#include "ui/engine/chain/AddMenu.h"
#include "ui/engine/chain/ChainList.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/engine/chain/TileSummary.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // A press that travels less than this many pixels still counts as a click.
    constexpr int dragThreshold = 5;
    constexpr float veilAlpha = 0.62f;

    // Builds the id in the same way as eng::chainSlotIds, so a pressed tile can be found again in
    // the chain.
    juce::String slotIdOf (const SlotRecord& slot)
    {
        return makeSlotId (slot.typeId, slot.instance);
    }

    // Rounds heat to twelfths, so that small changes do not alter the tile's cache key and force a
    // new render: 0.53 becomes 6/12 = 0.5 and 0.55 becomes 7/12 = 0.583.
    float quantisedHeat (float heat)
    {
        return (float) std::round (12.0f * heat) / 12.0f;
    }
} // namespace

ChainTileRow::ChainTileRow (const Palette* paletteToUse, LiveChainFn liveChainToUse)
    : palette (paletteToUse), menuLook (paletteToUse), liveChain (std::move (liveChainToUse))
{
}

ChainTileRow::~ChainTileRow()
{
    // An open add menu paints with menuLook.
    juce::PopupMenu::dismissAllActiveMenus();
}

void ChainTileRow::refreshRecord()
{
    if (!dirty)
        return;

    dirty = false;

    if (channel.isValid())
    {
        record = readChannelRecord (channel, isBand);
    }
    else
    {
        // Without a channel the record is rebuilt from scratch, so nothing of the previous channel
        // stays in it.
        record = ChannelRecord{};
        initChannelRecord (record);
    }
}

float ChainTileRow::tileWidth() const noexcept
{
    // Ten tiles share the width left by nine gaps: a row 654 wide gives (654 - 54) / 10 = 60 per
    // tile, so position 3 starts at 198.
    return ((float) getWidth() - gap * (numPositions - 1)) / (float) numPositions;
}

juce::Rectangle<float> ChainTileRow::tileBounds (int position) const noexcept
{
    const float tw = tileWidth();
    return {(tw + gap) * (float) position, 0.0f, tw, (float) getHeight()};
}

// Returns -1 in the gaps as well as outside the row: with tiles 60 wide, x = 62 belongs to no
// tile. The right edge is exclusive.
int ChainTileRow::positionAt (juce::Point<float> point) const noexcept
{
    if (point.y < 0.0f || point.y >= (float) getHeight())
        return -1;

    for (int p = 0; p < numPositions; ++p)
    {
        const auto r = tileBounds (p);

        if (point.x >= r.getX() && point.x < r.getRight())
            return p;
    }

    return -1;
}

// Unlike positionAt, a gap counts with the tile to its left, so a drag has a target all along the
// row. The result is held to the places in use: with tiles 60 wide, x = 200 gives 3, but 2 in a
// chain of three. The inner jmax keeps the range valid for an empty chain.
int ChainTileRow::dropPositionAt (float x) const noexcept
{
    const int p = (int) std::floor (x / (tileWidth() + gap));
    return juce::jlimit (0, juce::jmax (0, (int) record.slotCount - 1), p);
}

juce::Rectangle<float> ChainTileRow::lampHitArea (int position) const noexcept
{
    // The area reaches 5 pixels beyond the lamp on each side, to make it easier to hit.
    return chainTileLayout (tileBounds (position), 0.0f).lampArea.expanded (5.0f);
}

bool ChainTileRow::isSlotOn (const juce::String& slotId) const
{
    return readSlotPower (channel, slotId);
}

void ChainTileRow::setSlotOn (const juce::String& slotId, bool on)
{
    if (channel.isValid())
        channel.setProperty (eng::powerId (slotId), on, undo::undoManagerForEdit (channel));

    dirty = true;
    repaint();
}

juce::String ChainTileRow::tooltipAt (int position, juce::Point<float> point) const
{
    if (position < 0)
        return {};

    if (isComponentTile (position))
    {
        if (lampHitArea (position).contains (point))
            return "On / off: bypass this component (its settings and place are kept)";

        return "Click: open it. Drag: reorder. Right-click: more. The bar is how hard it is working right now.";
    }

    return "Add a component (up to " + juce::String (kMaxModulesPerChannel) + " per channel)";
}

void ChainTileRow::mouseMove (const juce::MouseEvent& e)
{
    refreshRecord();
    const int p = positionAt (e.position);
    // Empty places and gaps count as no hover, so only component tiles light up.
    const int hovered = isComponentTile (p) ? p : -1;

    if (hovered != hover)
    {
        hover = hovered;
        repaint();
    }

    // While the chain has room, each empty place is clickable, not just the one showing the add
    // tile.
    const bool clickable = isComponentTile (p) || (p >= 0 && record.slotCount < kMaxModulesPerChannel);
    setMouseCursor (clickable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (tooltipAt (p, e.position));
}

void ChainTileRow::mouseExit (const juce::MouseEvent&)
{
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

void ChainTileRow::mouseDown (const juce::MouseEvent& e)
{
    refreshRecord();
    // The press state is cleared first, so a right click, a lamp click or a press on an empty
    // place leaves pressedId empty and the release does nothing more than repaint.
    dragging = false;
    pressedIndex = -1;
    pressedId.clear();

    const int p = positionAt (e.position);

    if (p < 0)
        return;

    if (isComponentTile (p))
    {
        const auto id = slotIdOf (record.slots[p]);

        // The right button is tested before the lamp, so a right click on the lamp opens the menu
        // and does not switch the component.
        if (e.mods.isRightButtonDown())
            showComponentMenu (id);
        else if (lampHitArea (p).contains (e.position))
            setSlotOn (id, !isSlotOn (id));
        else
        {
            // Opening waits for the release, because this press may still turn into a drag.
            pressedId = id;
            pressedIndex = p;
        }

        return;
    }

    if (e.mods.isRightButtonDown() || record.slotCount >= kMaxModulesPerChannel)
        return;

    addmenu::openAddMenu (*this, menuLook,
                          [safe = juce::Component::SafePointer<ChainTileRow> (this)] (int kind)
                          {
                              auto* row = safe.getComponent();

                              if (row == nullptr || kind <= 0)
                                  return;

                              const auto id = eng::addComponent (row->channel, row->isBand, kind);
                              // Set even when the add is refused, since addComponent may already
                              // have converted the channel's layout.
                              row->dirty = true;
                              row->repaint();

                              if (id.isNotEmpty() && row->onOpen)
                                  row->onOpen (id);
                          });
}

void ChainTileRow::mouseDrag (const juce::MouseEvent& e)
{
    // Once dragging is set it lasts until the release, so moving back near the start does not turn
    // the drag into a click.
    if (pressedId.isEmpty() || e.getDistanceFromDragStart() < dragThreshold)
        return;

    dragging = true;
    dragX = e.position.x;
    repaint();
}

void ChainTileRow::mouseUp (const juce::MouseEvent& e)
{
    const auto id = pressedId;
    const bool wasDragging = dragging;
    pressedId.clear();
    dragging = false;

    if (id.isEmpty())
    {
        repaint();
        return;
    }

    if (!wasDragging)
    {
        if (onOpen)
            onOpen (id);

        return;
    }

    // The move counts its gap before taking the component out.
    int target = dropPositionAt (e.position.x);
    // The index is looked up in the tree again, as the chain may have changed since the press; an
    // id no longer there gives -1, and the move then writes nothing. Dragging from place 1 to
    // place 2 asks for gap 3, which moveComponent turns back into index 2. Dragging to the left
    // needs no correction.
    const int from = eng::chainSlotIds (channel, isBand).indexOf (id);

    if (from >= 0 && target >= from)
        ++target;

    eng::moveComponent (channel, isBand, id, target);
    dirty = true;
    repaint();
}

void ChainTileRow::showComponentMenu (const juce::String& slotId)
{
    chainComponentMenu (isSlotOn (slotId))
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<ChainTileRow> (this), slotId] (int item)
                        {
                            // The slot is remembered by id and not by index, so a chain reordered
                            // while the menu is open still gets the command on the right
                            // component.
                            if (auto* row = safe.getComponent(); row != nullptr)
                                row->applyComponentMenuChoice (slotId, item);
                        });
}

void ChainTileRow::applyComponentMenuChoice (const juce::String& slotId, int item)
{
    if (!applyChainComponentChoice (channel, isBand, slotId, item))
        return;

    dirty = true;
    repaint();
}

void ChainTileRow::updateLiveLevels()
{
    // The record has to be current before the loop below, which pairs slots and levels by index.
    if (dirty)
    {
        refreshRecord();
        repaint();
    }

    const auto* chain = liveChain ? liveChain (channelIndex) : nullptr;
    const float chainLevel = chainLevelOf (chain);
    const float tw = tileWidth();

    for (int i = 0; i < record.slotCount; ++i)
    {
        const auto now = slotTileLevels (chain, record.slots[i], chainLevel, destroySide, heatDrive);

        if (!tileLevelsMoved (levels[(size_t) i], now))
            continue;

        // Levels are stored only when the tile is repainted, so the next comparison is against
        // what was last sent to the screen and a slow drift still adds up to a repaint.
        levels[(size_t) i] = now;
        repaint (juce::roundToInt ((tw + gap) * (float) i), 0, juce::roundToInt (tw), getHeight());
    }
}

// Joins what the body is drawn from into one text, for example "c5.2#0|summary|-0.583-d" followed
// by the base colour. An input newly used in the tile's drawing must be added here, or the old
// image stays on screen after it changes.
juce::String ChainTileRow::componentTileKey (const TileArgs& args, const juce::String& summary)
{
    // The accent joins the key: the page shades it with the eye, and the unlit-heat lamp is drawn in it.
    return "c" + juce::String (args.slot.typeId) + "." + juce::String (args.slot.instance) + "#" +
           juce::String (args.chainIndex) + "|" + summary + "|" + (args.slot.bypassed ? "b" : "-") +
           juce::String (args.heat, 3) + (args.hovered ? "h" : "-") + (args.colours.destroySide ? "d" : "e") +
           args.colours.base.toDisplayString (false);
}

juce::String ChainTileRow::emptyTileKey (int position, bool isAddTile)
{
    // The leading "e" keeps these keys apart from component keys, which start with "c", so a place
    // that becomes empty is rendered anew.
    return "e" + juce::String (position) + (isAddTile ? "+" : "-");
}

void ChainTileRow::drawThroughCache (juce::Graphics& g, int position, juce::Rectangle<float> bounds, float pixelScale,
                                     const juce::String& contentKey,
                                     const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& body)
{
    // The position indexes the cache below, and an area without size would end up as a divisor in
    // the scale.
    if (position < 0 || position >= numPositions || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    // Where one unit is one device pixel the body is rendered at the tile's place within its pixel and blitted
    // at whole pixels: the same picture as a scaled draw, without resampling every tile on every frame.
    const bool unitPixels = pixelScale == 1.0f;
    const juce::Point<float> origin (std::floor (bounds.getX()), std::floor (bounds.getY()));
    // A tile at x = 66.4 gets origin 66 and phase 0.4: the image is placed at the whole pixel and
    // the fraction is drawn into it.
    const auto phase = unitPixels ? bounds.getPosition() - origin : juce::Point<float>();

    auto& entry = imageCache[(size_t) position];
    auto key = contentKey + "@" + juce::String (pixelScale, 2) + ":" + juce::String (bounds.getWidth(), 1) + "x" +
               juce::String (bounds.getHeight(), 1);

    // The fraction is part of the rendered picture, so a tile that shifts by part of a pixel needs
    // a new one.
    if (unitPixels)
        key << "+" << juce::String (phase.x, 2) << "," << juce::String (phase.y, 2);

    if (key != entry.key || !entry.image.isValid())
    {
        // The phase counts towards the size, or the shifted tile would lose its right edge: width
        // 60.5 at phase 0.7 needs 62 pixels.
        const int w = juce::jmax (1, (int) std::ceil ((bounds.getWidth() + phase.x) * pixelScale));
        const int h = juce::jmax (1, (int) std::ceil ((bounds.getHeight() + phase.y) * pixelScale));
        entry.image = juce::Image (juce::Image::ARGB, w, h, true);
        entry.key = key;

        juce::Graphics ig (entry.image);

        // Scales by the rounded image size and not by pixelScale, so the body fills the image
        // exactly: width 60.3 at 1.5 gives 91 pixels and a factor of about 1.509.
        if (!unitPixels)
            ig.addTransform (
                juce::AffineTransform::scale ((float) w / bounds.getWidth(), (float) h / bounds.getHeight()));

        body (ig, bounds.withPosition (phase));
    }

    // drawImage composites at the current colour's opacity, which the previous tile's meter may have left lower.
    g.setOpacity (1.0f);

    if (unitPixels)
        g.drawImageAt (entry.image, (int) origin.x, (int) origin.y);
    else
        g.drawImage (entry.image, bounds);
}

void ChainTileRow::drawCachedTile (juce::Graphics& g, int position, juce::Rectangle<float> bounds, float pixelScale,
                                   const juce::String& contentKey, const TileArgs& args)
{
    // Capturing args by reference is fine because the body runs, if at all, before
    // drawThroughCache returns.
    drawThroughCache (g, position, bounds, pixelScale, contentKey,
                      [&args] (juce::Graphics& ig, juce::Rectangle<float> r)
                      { paintChainTile (ig, r, args.slot, args.chainIndex, args.heat, args.colours, args.hovered); });
}

void ChainTileRow::drawCachedEmptyTile (juce::Graphics& g, int position, juce::Rectangle<float> bounds,
                                        float pixelScale, const juce::String& contentKey, bool isAddTile)
{
    drawThroughCache (g, position, bounds, pixelScale, contentKey,
                      [position, isAddTile] (juce::Graphics& ig, juce::Rectangle<float> r)
                      { paintEmptyChainTile (ig, r, position, isAddTile); });
}

void ChainTileRow::drawMeter (juce::Graphics& g, juce::Rectangle<float> bounds, int chainIndex)
{
    const auto& slot = record.slots[chainIndex];
    const auto& live = levels[(size_t) chainIndex];
    // A bypassed slot gets a fixed, dimmed colour in place of its heat. The heat here is the exact
    // value, as nothing of the meter is cached.
    const auto colour = slot.bypassed ? juce::Colour (tileColour::meter) : levelColour (live.heat, destroySide);
    drawMeterStrip (g, chainTileLayout (bounds, 0.0f).meterArea, live.level, colour, slot.bypassed ? 0.42f : 1.0f);
}

void ChainTileRow::paint (juce::Graphics& g)
{
    refreshRecord();
    const auto colours = tileColoursFor (palette, destroySide, grain);
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int count = record.slotCount;

    // Without a drag both values are -1, which matches no tile below, so the tiles lie in plain
    // chain order.
    const int dropPosition = dragging ? dropPositionAt (dragX) : -1;
    const int draggedIndex = dragging ? pressedIndex : -1;

    int p = 0;

    for (int i = 0; i < count; ++i)
    {
        if (i == draggedIndex)
            continue;

        // Leaves the drop place open. In A B C D with B held over place 2, A goes to 0, C to 1 and
        // D to 3.
        if (p == dropPosition)
            ++p;

        const auto bounds = tileBounds (p);
        const TileArgs args{record.slots[i], i, quantisedHeat (levels[(size_t) i].heat), colours,
                            i == hover && !dragging};
        drawCachedTile (g, p, bounds, pixelScale, componentTileKey (args, chainTileSubtitle (record.slots[i])), args);
        drawMeter (g, bounds, i);
        ++p;
    }

    // The chain may have become shorter since the press, so the index is checked against the
    // current count.
    if (dragging && draggedIndex >= 0 && draggedIndex < count)
    {
        const float tw = tileWidth();
        juce::Path gapShape;
        gapShape.addRoundedRectangle (tileBounds (dropPosition), 8.0f);
        g.setColour (colours.base.withAlpha ((juce::uint8) 0x29));
        g.fillPath (gapShape);

        const auto bounds = juce::Rectangle<float> (dragX - tw / 2.0f, 0.0f, tw, (float) getHeight());
        // The layer fades tile and meter as one picture; the floating tile is painted directly,
        // since the cache entries belong to the resting positions.
        g.beginTransparencyLayer (0.78f);
        paintChainTile (g, bounds, record.slots[draggedIndex], draggedIndex,
                        quantisedHeat (levels[(size_t) draggedIndex].heat), colours, false);
        drawMeter (g, bounds, draggedIndex);
        g.endTransparencyLayer();
    }

    // The first place after the chain is the add tile; a full chain of ten draws none.
    for (int position = count; position < numPositions; ++position)
        drawCachedEmptyTile (g, position, tileBounds (position), pixelScale, emptyTileKey (position, position == count),
                             position == count);

    // The veil covers all ten places and grows as liveness falls: 0.5 gives an opacity of 0.31.
    // Close to 1 it would not be visible and is skipped.
    if (liveness < 0.999f)
    {
        g.setColour (juce::Colour (tileColour::veil).withAlpha ((1.0f - liveness) * veilAlpha));

        for (int position = 0; position < numPositions; ++position)
            g.fillRoundedRectangle (tileBounds (position), 8.0f);
    }
}

} // namespace kolvaray::ui

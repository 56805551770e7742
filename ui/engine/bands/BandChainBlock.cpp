/*
 * Shows the bands as a grid of blocks, each with a power lamp, a name, its chain as tiles or dots
 * and a level meter. The layout is worked out afresh from the band count and component size by
 * gridShape and blockBounds, and painting and hit testing share it, so they cannot disagree. Chain
 * contents are read from the trees into `records` when `dirty` is set; updateLiveLevels stores
 * levels in `liveStates`, which keeps one entry per record, and repaints the blocks that moved. A
 * lamp click edits the band's tree, while other clicks go out through the callbacks.
 */
#include "ui/engine/bands/BandChainBlock.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "processor/UndoSession.h"
#include "ui/engine/bands/BandModel.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/engine/chain/ComponentGlyph.h"
#include "ui/engine/chain/TilePainters.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr float maxBlockWidth = 238.0f;
    constexpr float blockRadius = 8.0f;
    constexpr float veilAlpha = 0.62f;

    // Division rounded up: 7 bands in 2 rows give (7 + 1) / 2 = 4 columns. `rows` must be at least
    // 1.
    int columnsFor (int bandCount, int rows) noexcept
    {
        return (bandCount + rows - 1) / rows;
    }

    // Shares out what the gaps between columns leave. No columns counts as one in the division;
    // gaps wider than the component give a negative width, which blockBounds clamps.
    float blockWidthFor (int columns, float width) noexcept
    {
        return (width - (float) (columns - 1) * BandChainBlock::columnGap) / (float) std::max (columns, 1);
    }

    // A band without the property counts as on.
    bool bandOn (const juce::ValueTree& band)
    {
        return (bool) band.getProperty (EngineIds::on, true);
    }
} // namespace

BandChainBlock::BandChainBlock (const Palette* paletteToUse, LiveChainFn liveChainToUse)
    : palette (paletteToUse), liveChain (std::move (liveChainToUse))
{
}

BandChainBlock::~BandChainBlock() = default;

// Rebuilds the records from the band trees, but only after a change has set `dirty`, so the
// painting and mouse methods can call it freely.
void BandChainBlock::refreshRecords()
{
    if (!dirty)
        return;

    dirty = false;
    records.clear();
    records.reserve ((size_t) bands.size());

    for (const auto& band : bands)
        records.push_back (readChannelRecord (band, true));

    // With an unchanged band count the last levels stay until the next update; a different count
    // starts over from default states.
    if (liveStates.size() != records.size())
        liveStates.assign (records.size(), BandLiveState{});
}

// Refreshes first, so the caller sees the current chain. The reference points into `records` and
// must not be kept across a later rebuild.
const ChannelRecord& BandChainBlock::channelRecordOf (int band)
{
    static const ChannelRecord empty;
    refreshRecords();
    return band >= 0 && band < (int) records.size() ? records[(size_t) band] : empty;
}

// Prefers full blocks in one row, then in two, then compact blocks in one or two. Two bands at
// width 120 fail the one-row test, but in two rows they need one column of 120, which passes 110.
// One band at width 100 fails both full tests and gets one compact row.
BandGridShape BandChainBlock::gridShape (int bandCount, float width) noexcept
{
    const auto blockWidth = [&] (int rows) { return blockWidthFor (columnsFor (bandCount, rows), width); };

    if (blockWidth (1) >= 128.0f)
        return {1, false};

    if (blockWidth (2) >= 110.0f)
        return {2, false};

    for (const int rows : {1, 2})
        if (blockWidth (rows) >= 84.0f)
            return {rows, true};

    // The last resort has no width test, so blocks here can be narrower than 84.
    return {3, true};
}

// Depends on band count and width, not on height or a single band, so the blocks share one style.
bool BandChainBlock::isCompact() const noexcept
{
    return gridShape (bands.size(), (float) getWidth()).compact;
}

juce::Rectangle<float> BandChainBlock::blockBounds (int band) const noexcept
{
    const int count = bands.size();

    if (band < 0 || band >= count)
        return {};

    const auto shape = gridShape (count, (float) getWidth());
    const int columns = columnsFor (count, shape.rows);
    const float fullWidth = blockWidthFor (columns, (float) getWidth());
    // From four bands on, the width is capped and space may stay free at the right; fewer bands
    // stretch to fill the row.
    const float width = count >= 4 ? std::min (fullWidth, maxBlockWidth) : fullWidth;
    const float rowGap = shape.compact ? 4.0f : 6.0f;
    // Rows share the height up to a cap: 160 high with two full rows gives (160 - 6) / 2 = 77, cut
    // to 76.
    const float height =
        std::max (0.0f, std::min (((float) getHeight() - (float) (shape.rows - 1) * rowGap) / (float) shape.rows,
                                  shape.compact ? 30.0f : 76.0f));
    // Fills row by row: 5 bands in 2 rows make 3 columns, so band 4 sits in column 1 of row 1. A
    // valid band means at least one column, so the division is defined.
    const int column = band % columns;
    const int row = band / columns;
    return {(width + columnGap) * (float) column, (height + rowGap) * (float) row, std::max (width, 0.0f), height};
}

juce::Rectangle<float> BandChainBlock::headerBounds (int band) const noexcept
{
    const auto b = blockBounds (band);

    if (isCompact())
        return {b.getX() + 6.0f, b.getY() + 3.0f, std::max (b.getWidth() - 12.0f, 0.0f), 12.0f};

    return {b.getX() + 7.0f, b.getY() + 5.0f, std::max (b.getWidth() - 14.0f, 0.0f), 15.0f};
}

juce::Rectangle<float> BandChainBlock::lampBounds (int band) const noexcept
{
    const auto h = headerBounds (band);
    const float c = std::min (h.getWidth(), 12.0f);
    return {h.getX() + (c - 10.0f) / 2.0f, h.getY() + (h.getHeight() - 10.0f) / 2.0f, 10.0f, 10.0f};
}

// In compact blocks this area reaches 18 below the block's top while the tiles start at 17, so the
// lamp must be tested before the tiles.
juce::Rectangle<float> BandChainBlock::lampHitArea (int band) const noexcept
{
    return lampBounds (band).expanded (4.0f);
}

juce::Rectangle<float> BandChainBlock::tilesBounds (int band) const noexcept
{
    const auto b = blockBounds (band);

    if (isCompact())
        return {b.getX() + 6.0f, b.getY() + 17.0f, std::max (b.getWidth() - 12.0f, 0.0f), 8.0f};

    // Inside 5 pixels of padding, 18 go to the header and its gap and 6 to the meter and its gap.
    // A block 76 high has 66 inside, leaving tiles of 42. In a low block the header share is
    // served first and the tiles shrink to zero.
    const float r = std::max (b.getHeight() - 10.0f, 0.0f);
    const float t = std::min (r, 18.0f);
    return {b.getX() + 7.0f, b.getY() + 5.0f + t, std::max (b.getWidth() - 14.0f, 0.0f),
            (r - t) - std::min (r - t, 6.0f)};
}

// Measured up from the bottom padding: in a full block 76 high the strip runs from 68 to 71, 3
// pixels below the tiles. In a compact block 30 high it starts at 25, right where the tiles end.
juce::Rectangle<float> BandChainBlock::meterBounds (int band) const noexcept
{
    const auto b = blockBounds (band);

    if (isCompact())
    {
        const float r = std::max (b.getHeight() - 6.0f, 0.0f);
        const float m = std::min (r, 2.0f);
        return {b.getX() + 6.0f, b.getY() + 3.0f + r - m, std::max (b.getWidth() - 12.0f, 0.0f), m};
    }

    const float r = std::max (b.getHeight() - 10.0f, 0.0f);
    const float m = std::min (r, 3.0f);
    return {b.getX() + 7.0f, b.getY() + 5.0f + r - m, std::max (b.getWidth() - 14.0f, 0.0f), m};
}

juce::Rectangle<float> BandChainBlock::miniTileBounds (int band, int tile) const noexcept
{
    const auto area = tilesBounds (band);
    // Compact tiles touch, which matches the dot cells in paintCompactBlock and leaves no dead
    // spots between them for the mouse.
    const float tileGap = isCompact() ? 0.0f : 2.0f;
    // The 9 is the number of gaps and must stay one below kMaxModulesPerChannel, or the row would
    // not end at the area's right edge.
    const float width = (area.getWidth() - 9.0f * tileGap) / (float) kMaxModulesPerChannel;
    return {area.getX() + (width + tileGap) * (float) tile, area.getY(), width, area.getHeight()};
}

// Gives -1 for a point in the gaps between blocks or beside the grid.
int BandChainBlock::blockAt (juce::Point<float> point) const noexcept
{
    for (int band = 0; band < bands.size(); ++band)
        if (blockBounds (band).contains (point))
            return band;

    return -1;
}

// Tests filled slots only, so a click on an empty position counts as a click on the band.
int BandChainBlock::tileAt (int band, juce::Point<float> point)
{
    const auto& record = channelRecordOf (band);

    for (int tile = 0; tile < record.slotCount; ++tile)
        if (miniTileBounds (band, tile).contains (point))
            return tile;

    return -1;
}

// Builds the id from the module's type and instance rather than its position; a tile outside the
// chain gives an empty string.
juce::String BandChainBlock::slotIdAt (int band, int tile)
{
    const auto& record = channelRecordOf (band);

    if (tile < 0 || tile >= record.slotCount)
        return {};

    return makeSlotId (record.slots[tile].typeId, record.slots[tile].instance);
}

// Tests lamp, tile and block in the same order as mouseUp, so the text describes what a click
// there will do.
juce::String BandChainBlock::tooltipAt (int band, juce::Point<float> point)
{
    if (lampHitArea (band).contains (point))
        return "Band on / off (the band's channel power; its chain keeps its settings)";

    if (const int tile = tileAt (band, point); tile >= 0)
        return "Click: open this band on " + eng::slotDisplayName (slotIdAt (band, tile)) +
               ". Right-click: the band menu";

    return "Click: open this band's channel. Right-click: solo, mute, delete and more";
}

// Solo hides mute, and compact names leave out OFF. Band 2, soloed and off, reads "BAND 3  S  OFF"
// in full, or "B3 S" when compact.
juce::String BandChainBlock::blockName (int band, bool on, bool solo, bool mute, bool compact)
{
    auto name = (compact ? "B" : "BAND ") + juce::String (band + 1);
    const auto mark = compact ? " " : "  ";

    if (solo)
        name << mark << "S";
    else if (mute)
        name << mark << (compact ? "M" : "MUTE");

    if (!on && !compact)
        name << "  OFF";

    return name;
}

void BandChainBlock::mouseMove (const juce::MouseEvent& e)
{
    const int band = blockAt (e.position);

    // Only a change of block needs a repaint, for the highlight. The tooltip is set on each move,
    // since it also changes between lamp and tiles inside one block.
    if (band != hoverBand)
    {
        hoverBand = band;
        repaint();
    }

    setMouseCursor (band >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (band >= 0 ? tooltipAt (band, e.position) : juce::String());
}

void BandChainBlock::mouseExit (const juce::MouseEvent&)
{
    if (hoverBand != -1)
    {
        hoverBand = -1;
        repaint();
    }
}

// Acts where the button is released. The order matters: the right button opens the menu even over
// the lamp, and the lamp goes before the tiles, whose areas can overlap.
void BandChainBlock::mouseUp (const juce::MouseEvent& e)
{
    const int band = blockAt (e.position);

    if (band < 0)
        return;

    if (e.mods.isRightButtonDown())
    {
        if (onBandMenu)
            onBandMenu (band, e.position);

        return;
    }

    if (lampHitArea (band).contains (e.position))
    {
        // The page's tree listener brings the new state back through syncChains.
        auto tree = bands[band];
        // A ValueTree copy shares its data with the original, so this changes the band itself,
        // with the undo manager chosen for that tree.
        tree.setProperty (EngineIds::on, !bandOn (tree), undo::undoManagerForEdit (tree));
        return;
    }

    if (const int tile = tileAt (band, e.position); tile >= 0)
    {
        if (onOpenSlot)
            onOpenSlot (band, slotIdAt (band, tile));

        return;
    }

    if (onOpenBand)
        onOpenBand (band);
}

// Does not refresh anything, unlike channelRecordOf; paint() has refreshed before it gets here. An
// unknown band gives a default state.
const BandLiveState& BandChainBlock::liveStateOf (int band) const noexcept
{
    static const BandLiveState silent;
    return band >= 0 && band < (int) liveStates.size() ? liveStates[(size_t) band] : silent;
}

void BandChainBlock::updateLiveLevels()
{
    // A changed chain can alter the names, tiles and layout, so the whole component is repainted,
    // not just the blocks whose levels moved.
    if (dirty)
    {
        refreshRecords();
        repaint();
    }

    // The band's slot property picks the live chain, not its position in the grid. Without a
    // liveChain function the pointer is null and is passed on, so the level helpers must accept
    // null.
    for (int band = 0; band < (int) records.size() && band < bands.size(); ++band)
    {
        const auto* chain =
            liveChain ? liveChain (readWholeNumber (bands.getReference (band).getProperty (EngineIds::slot), 0))
                      : nullptr;
        const float chainLevel = chainLevelOf (chain);
        auto& state = liveStates[(size_t) band];
        const auto& record = records[(size_t) band];
        bool moved = false;

        // Compares with the level last stored, not last measured, so a slow drift of tiny steps
        // still shows once it adds up to more than liveLevelStep.
        if (std::abs (chainLevel - state.level) > liveLevelStep)
        {
            state.level = chainLevel;
            moved = true;
        }

        for (int i = 0; i < record.slotCount; ++i)
        {
            const TileLevels shown{state.tileLevels[(size_t) i], state.tileHeats[(size_t) i]};
            const auto now = slotTileLevels (chain, record.slots[i], chainLevel, destroySide, heatDrive);

            if (tileLevelsMoved (shown, now))
            {
                state.tileLevels[(size_t) i] = now.level;
                state.tileHeats[(size_t) i] = now.heat;
                moved = true;
            }
        }

        if (moved)
            repaint (blockBounds (band).getSmallestIntegerContainer());
    }
}

void BandChainBlock::paint (juce::Graphics& g)
{
    // Comes first so that records and live states match the bands before a block reads them.
    refreshRecords();

    for (int band = 0; band < bands.size(); ++band)
        paintBlock (g, band);

    // Fades the blocks as liveness falls: 1 draws no veil, 0.5 a veil of alpha 0.31, and 0 the
    // full 0.62.
    if (liveness < 0.999f)
    {
        g.setColour (juce::Colour (tileColour::veil).withAlpha ((1.0f - liveness) * veilAlpha));

        for (int band = 0; band < bands.size(); ++band)
            g.fillRoundedRectangle (blockBounds (band), blockRadius);
    }
}

void BandChainBlock::paintBlock (juce::Graphics& g, int band)
{
    const auto tree = bands[band];
    const bool on = bandOn (tree);
    const bool solo = (bool) tree.getProperty (EngineIds::solo, false);
    // Solo wins over mute, so a band with both set is neither marked nor dimmed as muted.
    const bool showMuted = (bool) tree.getProperty (EngineIds::mute, false) && !solo;
    const float alpha = on ? 1.0f : 0.42f;
    const auto colours = tileColoursFor (palette, destroySide, grain);
    const auto& record = channelRecordOf (band);
    const auto& live = liveStateOf (band);

    // Drawn before the layouts part, so compact blocks get the same plate; paintCompactBlock does
    // not draw one itself.
    drawTilePlate (g, blockBounds (band), band == hoverBand, colours.base, on ? 0.32f : 0.12f, 1.0f,
                   destroySide ? grain : nullptr);

    if (isCompact())
    {
        paintCompactBlock (g, band, record, alpha);
        return;
    }

    const auto header = headerBounds (band);
    const float c = std::min (header.getWidth(), 12.0f);
    drawRoundLamp (g, lampBounds (band), on, colours.base, colours.light);

    // The name starts after the lamp cell and a gap of up to 6. In a header of 12 or less both are
    // used up and no room is left for the name.
    const float nameX = header.getX() + c + std::min (header.getWidth() - c, 6.0f);
    const auto name = blockName (band, on, solo, showMuted, false);

    const auto nameFont = look::font (tileText::name, 0.0f);
    const float nameRoom = std::max (header.getRight() - nameX, 0.0f);
    const float nameWidth = std::min (nameFont.getStringWidthFloat (name) + 4.0f, nameRoom);
    g.setFont (nameFont);
    g.setColour (juce::Colour (on && !showMuted ? tileColour::bright : tileColour::dim));
    g.drawText (name, juce::Rectangle<float> (nameX, header.getY(), nameWidth, header.getHeight()),
                juce::Justification::centredLeft, true);

    // Narrower blocks leave out the frequency range. It gets what the name leaves: at block width
    // 160 the header runs from 7 to 153, so a name of 60 starting at 25 leaves 68 pixels from 85.
    if (blockBounds (band).getWidth() >= 150.0f)
    {
        const auto range = formatHzShort (eng::bandLo (tree)) + " - " + formatHzShort (eng::bandHi (tree));
        const float rangeX = nameX + nameWidth;
        g.setFont (look::font (tileText::hint, 0.0f));
        g.setColour (juce::Colour (tileColour::dim).withMultipliedAlpha (alpha));
        g.drawText (range,
                    juce::Rectangle<float> (rangeX, header.getY(), std::max (header.getRight() - rangeX, 0.0f),
                                            header.getHeight()),
                    juce::Justification::centredRight, true);
    }

    paintBlockTiles (g, band, record, alpha);
    drawMeterStrip (g, meterBounds (band), live.level, juce::Colour (tileColour::meter), alpha);
}

void BandChainBlock::paintBlockTiles (juce::Graphics& g, int band, const ChannelRecord& record, float alpha)
{
    const auto area = tilesBounds (band);
    const auto& live = liveStateOf (band);

    // Where the text would not fit, an empty chain falls through to the loop and shows as a row of
    // outlines.
    if (record.slotCount == 0 && area.getWidth() > 90.0f)
    {
        g.setFont (look::font (tileText::hint, 0.0f));
        g.setColour (juce::Colour (tileColour::dim).withMultipliedAlpha (alpha));
        g.drawText ("EMPTY - plays dry", area, juce::Justification::centredLeft, true);
        return;
    }

    constexpr float radius = 2.5f;

    for (int t = 0; t < kMaxModulesPerChannel; ++t)
    {
        const auto r = miniTileBounds (band, t);

        if (t >= record.slotCount)
        {
            g.setColour (juce::Colour (tileColour::emptyOutline).withAlpha (0.45f * alpha));
            g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
            continue;
        }

        const auto& slot = record.slots[t];
        const float level = live.tileLevels[(size_t) t];
        const float heat = live.tileHeats[(size_t) t];

        g.setColour (juce::Colour (0xFF47484C).withAlpha (alpha));
        g.fillRoundedRectangle (r, radius);

        // The fill rises from the bottom: level 0.5 in a tile 42 high covers the lower 21. Less
        // than one pixel is not drawn.
        if (const float lv = r.getHeight() * std::clamp (level, 0.0f, 1.0f); lv >= 1.0f)
        {
            g.setColour (levelColour (heat, destroySide).withMultipliedAlpha (alpha));
            g.fillRoundedRectangle (r.withTop (r.getBottom() - lv), radius);
        }

        const auto outline = slot.bypassed ? juce::Colour (tileColour::faint).withAlpha ((juce::uint8) 0x99)
                                           : juce::Colours::white.withAlpha ((juce::uint8) 0x38);
        g.setColour (outline.withMultipliedAlpha (alpha));
        g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);

        // Small tiles show level and outline only. A tile of 20 x 42 gets a 16 x 11 glyph, 2 in
        // and 15.5 down.
        if (r.getHeight() >= 24.0f && r.getWidth() >= 14.0f)
        {
            const float gw = std::min (r.getWidth() - 4.0f, 16.0f);
            const auto glyph =
                addmenu::componentGlyph (slot.typeId, {r.getX() + (r.getWidth() - gw) / 2.0f,
                                                       r.getY() + (r.getHeight() - 11.0f) / 2.0f, gw, 11.0f});
            // The wide stroke goes first as a border that sets the glyph off from the level fill;
            // in the other order it would cover the thin one.
            g.setColour (juce::Colour (tileColour::track).withAlpha (0.85f * alpha));
            g.strokePath (glyph,
                          juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (juce::Colour (slot.bypassed ? tileColour::dim : tileColour::bright).withAlpha (alpha));
            g.strokePath (glyph,
                          juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
}

// Relies on paintBlock for the plate and for the dimming alpha of a band that is off, and draws
// the rest in one text line, a row of dots and the meter.
void BandChainBlock::paintCompactBlock (juce::Graphics& g, int band, const ChannelRecord& record, float alpha)
{
    const auto tree = bands[band];
    const bool on = bandOn (tree);
    const bool solo = (bool) tree.getProperty (EngineIds::solo, false);
    const bool showMuted = (bool) tree.getProperty (EngineIds::mute, false) && !solo;
    const auto colours = tileColoursFor (palette, destroySide, grain);
    const auto& live = liveStateOf (band);

    const auto header = headerBounds (band);
    const float c = std::min (header.getWidth(), 12.0f);
    drawRoundLamp (g, lampBounds (band), on, colours.base, colours.light);

    const float nameX = header.getX() + c + std::min (header.getWidth() - c, 4.0f);
    const auto name = blockName (band, on, solo, showMuted, true);

    const auto nameFont = look::font (tileText::compactName, 0.0f);
    const float nameWidth =
        std::min (nameFont.getStringWidthFloat (name) + 3.0f, std::max (header.getRight() - nameX, 0.0f));
    g.setFont (nameFont);
    g.setColour (juce::Colour (on && !showMuted ? tileColour::bright : tileColour::dim));
    g.drawText (name, juce::Rectangle<float> (nameX, header.getY(), nameWidth, header.getHeight()),
                juce::Justification::centredLeft, true);

    // The count of used slots takes the room right of the name and shrinks to nothing when the
    // name fills the header.
    const float countX = nameX + nameWidth;
    g.setFont (look::font (tileText::summary, 0.0f));
    g.setColour (juce::Colour (tileColour::dim).withMultipliedAlpha (alpha));
    g.drawText (
        juce::String (record.slotCount) + "/" + juce::String (kMaxModulesPerChannel),
        juce::Rectangle<float> (countX, header.getY(), std::max (header.getRight() - countX, 0.0f), header.getHeight()),
        juce::Justification::centredRight, true);

    const auto area = tilesBounds (band);
    const float cell = area.getWidth() / (float) kMaxModulesPerChannel;

    for (int t = 0; t < kMaxModulesPerChannel; ++t)
    {
        // Centres a 6-pixel dot in its cell: in a cell 12 wide and 8 high it sits 3 in and 1 down.
        const juce::Rectangle<float> dot (area.getX() + cell * (float) t + (cell - 6.0f) / 2.0f,
                                          area.getY() + (area.getHeight() - 6.0f) / 2.0f, 6.0f, 6.0f);

        // Three looks tell the slots apart: a 2.5-pixel speck for an empty one, a ring for a
        // bypassed one and a filled dot for an active one.
        if (t >= record.slotCount)
        {
            g.setColour (juce::Colour (tileColour::emptyOutline).withAlpha (0.7f * alpha));
            g.fillEllipse (dot.reduced (1.75f));
        }
        else if (record.slots[t].bypassed)
        {
            g.setColour (juce::Colour (tileColour::faint).withAlpha (0.8f * alpha));
            g.drawEllipse (dot.reduced (0.5f), 1.0f);
        }
        else
        {
            const float level = std::clamp (live.tileLevels[(size_t) t], 0.0f, 1.0f);
            g.setColour (juce::Colour (tileColour::track).withAlpha (alpha));
            g.fillEllipse (dot);
            // Alpha runs from 0.45 at level 0 to 1 at full level, so a silent module stays
            // visible; the dot painted beneath shows through at low levels.
            g.setColour (
                levelColour (live.tileHeats[(size_t) t], destroySide).withAlpha ((level * 0.55f + 0.45f) * alpha));
            g.fillEllipse (dot);
        }
    }

    drawMeterStrip (g, meterBounds (band), live.level, juce::Colour (tileColour::meter), alpha);
}

} // namespace kolvaray::ui

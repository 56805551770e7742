/*
 * Edits one channel at a time: a header with toggles, a list of the chain's slots, and a pane with
 * the card of the selected slot. open() binds the editor to a channel tree, and every selection,
 * whether from the list, from open() or from a changed order, goes through selectSlot, which keeps
 * the list, the pane and the remembered position in step. The tree is the shared state: controls
 * are bound to it, and its change callbacks decide between a repaint, a new selection and a
 * rebuilt card. Geometry is computed apart from the component, so paint and resized read the same
 * layout.
 */
#include "ui/engine/channel/ChannelEditor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/WidgetAccent.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>
#include <utility>

namespace kolvaray::ui
{
namespace
{
    constexpr house::tokens::TypeRole titleRole{0, 18.0f, 22.0f, 0.0f, 0xFFF2F4F7, 0};
    constexpr house::tokens::TypeRole lineRole{2, 11.0f, 14.0f, 0.0f, 0xFF949DAB, 0};

    // A band edge as the cards may take its logarithm: a missing or non-finite value reads as the default.
    float bandEdge (const juce::ValueTree& channel, const juce::Identifier& id, float fallback)
    {
        // The fallback replaces only a missing or non-finite value; the limit then pulls a finite
        // one such as 0 up to 20, so its logarithm exists.
        return juce::jlimit (20.0f, 20000.0f, readFiniteFloat (channel.getProperty (id), fallback));
    }
} // namespace

ChannelEditorLayout layoutChannelEditor (int width, int height, int soloWidth, int channelOnWidth)
{
    ChannelEditorLayout layout;
    // The margins are 16 at each side and 10 at top and bottom. The sizes below are held at zero
    // or more, so a window that is too small gives empty areas and not negative ones.
    const int a = juce::jmax (width - 32, 0);
    const int b = juce::jmax (height - 20, 0);
    const int h = juce::jmin (b, 46);
    const int titleHeight = juce::jmin (h, 26);
    layout.headerHeight = h;
    layout.title = {16, 10, a, titleHeight};
    layout.subtitle = {16, 10 + titleHeight, juce::jmax (a - 330, 0), h - titleHeight};

    // Each control takes a slice from the right and sits at its full size in the slice's middle.
    juce::Rectangle<int> header (16, 10, a, h);
    const auto cut = [&header] (int w, int controlHeight)
    { return header.removeFromRight (w).withSizeKeepingCentre (w, controlHeight); };

    // Cut from the right edge inwards, so the order of these calls is the order on screen read
    // from right to left.
    layout.close = cut (100, 28);
    header.removeFromRight (12);
    layout.solo = cut (soloWidth, 26);
    header.removeFromRight (8);
    layout.channelOn = cut (channelOnWidth, 26);

    const int gap = juce::jmin (4, b - h);
    const int bodyTop = 10 + h + gap;
    const int bodyHeight = b - h - gap;
    const int column = juce::jmin (a, 232);
    layout.listArea = {16, bodyTop, column, bodyHeight};

    const int innerWidth = juce::jmax (column - 20, 0);
    // The first 32 pixels of the list's panel are left for its "Chain" header, which paint draws.
    const int innerTop = bodyTop + juce::jmin (32, bodyHeight);
    const int innerBottom = juce::jmax (innerTop, layout.listArea.getBottom() - 8);
    const int rowHeight = juce::jmin (innerBottom - innerTop, 37);
    // At the full column of 232 the inner width is 212, which gives two knobs of 103 with 6
    // between them.
    const int blendWidth = juce::jmax ((innerWidth - 6) / 2, 0);
    const int knobGap = juce::jmin (6, innerWidth - blendWidth);
    layout.blend = {26, innerTop, blendWidth, rowHeight};
    // The gain takes what remains after the halving, so an odd pixel goes to it and the row still
    // ends at the inner edge.
    layout.gain = {26 + blendWidth + knobGap, innerTop, innerWidth - blendWidth - knobGap, rowHeight};

    const int listTop = juce::jmin (innerTop + rowHeight + 6, innerBottom);
    layout.chainList = {26, listTop, innerWidth, innerBottom - listTop};

    // At a width of 1000 the usable width is 968; less the column and the gap of 8 the pane gets
    // 728, from x 256 to the right margin at 984.
    const int paneWidth = juce::jmax (a - 232, 0);
    const int paneGap = juce::jmin (paneWidth, 8);
    layout.pane = {16 + column + paneGap, bodyTop, paneWidth - paneGap, bodyHeight};
    return layout;
}

int headerToggleWidth (const juce::String& caption)
{
    const auto font = look::font (house::tokens::toggleLabel, 0.0f);
    // Measured in capitals and rounded up, plus 36 pixels for what surrounds the caption.
    return (int) std::ceil (font.getStringWidthFloat (caption.toUpperCase())) + 36;
}

juce::String channelTitleText (const juce::String& name)
{
    return name.substring (0, 1).toUpperCase() + name.substring (1).toLowerCase();
}

juce::String channelSubtitleText (bool isBand, float bandLo, float bandHi)
{
    return isBand ? formatHzShort (bandLo) + " - " + formatHzShort (bandHi) + " Hz" : juce::String ("Full spectrum");
}

juce::String channelSlotsLine (const juce::String& subtitle, int count)
{
    return subtitle + "   -   " + juce::String (count) + " of " + juce::String (kMaxModulesPerChannel) + " slots used";
}

juce::String paneCaptionText (const juce::StringArray& ids, const juce::String& slotId, bool on)
{
    const int position = slotId.isEmpty() ? -1 : ids.indexOf (slotId);

    // No selection, or one that has left the chain, gives an empty caption.
    if (position < 0)
        return {};

    return "slot " + juce::String (position + 1) + " of " + juce::String (ids.size()) +
           (on ? "" : "  -  OFF (bypassed in the chain)");
}

ChannelEditor::ChannelEditor (const Palette* paletteToUse, ChainAccessor accessor)
    : palette (paletteToUse), chainFor (std::move (accessor)), chainList (paletteToUse), pane (paletteToUse),
      channelOn (paletteToUse), solo (paletteToUse), blend (paletteToUse), gain (paletteToUse),
      close (paletteToUse, "CLOSE")
{
    // It covers the page under it with the page's own background: nothing beneath needs painting.
    setOpaque (true);

    for (auto* child :
         std::initializer_list<juce::Component*>{&chainList, &pane, &channelOn, &solo, &blend, &gain, &close})
        addAndMakeVisible (child);

    chainList.onSelect = [this] (const juce::String& slotId) { selectSlot (slotId); };

    channelOn.setup ("CHANNEL ON", EngineIds::on, true);
    solo.setup ("SOLO", EngineIds::solo, false);

    blend.setBarStyle (true);
    gain.setBarStyle (true);

    blend.setup ("BLEND", EngineIds::mix, 0.0f, 1.0f, 1.0f, 1.0f, {}, 1);
    blend.textFromValue = [] (float value) { return juce::String (juce::roundToInt (value * 100.0f)) + "%"; };
    blend.setTooltip ("BLEND: this channel's own dry / wet - its processed sound against its own input. The bottom "
                      "DRY/WET blends the whole plug-in. Drag sideways (shift: fine), double-click: 100%, "
                      "right-click: follow the eye, macros.");

    gain.setup ("GAIN", EngineIds::gain, -36.0f, 36.0f, 0.0f, 1.0f, " dB", 1);
    gain.setTooltip ("GAIN: this channel's own level, +-36 dB (a band's is also the level line on its band in the "
                     "engine view - the same value). The bottom IN / OUT are the whole plug-in's. Double-click: 0 dB.");

    close.lit = true;
    close.onClick = [this]
    {
        if (onClose)
            onClose();
    };
}

ChannelEditor::~ChannelEditor()
{
    // The tree's data may outlive the editor, so the editor must not stay registered as its
    // listener.
    channel.removeListener (this);
}

void ChannelEditor::open (juce::ValueTree channelTree, int channelNumber, const juce::String& channelName, bool band)
{
    // Detached from the old channel before the handle is replaced.
    channel.removeListener (this);
    channel = std::move (channelTree);
    channelIndex = channelNumber;
    name = channelName;
    isBand = band;

    // Converted before the listener is added, so changes made by the conversion do not call back
    // into an editor that is only half set up.
    eng::convertLegacyChannel (channel, isBand);
    channel.addListener (this);
    // A rebuild still queued for the previous channel finds an empty id and does nothing.
    pendingRebuildId.clear();

    // Only a band reads its edges; any other channel covers the whole 20..20000 Hz. They are set
    // before selectSlot, which hands them to the new card.
    bandLo = isBand ? bandEdge (channel, EngineIds::lo, 20.0f) : 20.0f;
    bandHi = isBand ? bandEdge (channel, EngineIds::hi, 20000.0f) : 20000.0f;
    subtitle = channelSubtitleText (isBand, bandLo, bandHi);

    chainList.channel = channel;
    chainList.isBand = isBand;
    chainList.hoverRow = -1;
    chainList.repaint();

    for (auto* toggle : {&channelOn, &solo})
    {
        toggle->setState (channel);
        toggle->repaint();
    }

    blend.setState (channel);
    gain.setState (channel);
    solo.setVisible (isBand);

    resized();
    // Slot ids can repeat from channel to channel. Without clearing this, a first slot with the
    // same id would keep the card bound to the old channel.
    cardId.clear();

    const auto ids = eng::chainSlotIds (channel, isBand);
    selectSlot (ids.isEmpty() ? juce::String() : ids[0]);
    repaint();
}

LiveSource ChannelEditor::liveSourceFor (const juce::String& slotId)
{
    int kind = 0, instance = 0;
    // kind and instance stay 0 if the id does not set them. The returned function holds a plain
    // pointer to the editor, so it must not be called after the editor is gone.
    parseParamId (slotId, kind, instance);

    // The accessor and the channel are read at every call: the engine swaps its chains, and the editor is
    // opened for one channel after another while its card lives only as long as one selection.
    return [this, kind, stageId = stageIdOf (kind, instance)]
    { return fetchLive (chainFor ? chainFor (channelIndex) : nullptr, kind, stageId); };
}

void ChannelEditor::selectSlot (const juce::String& requested)
{
    const auto ids = eng::chainSlotIds (channel, isBand);
    // An id that is not in the chain selects nothing.
    const auto id = ids.contains (requested) ? requested : juce::String();
    chainList.selectedId = id;

    // True when an empty selection has no card and a real one has a card. This catches the move to
    // an empty chain after open() cleared cardId: both ids are empty then, but the old card is
    // still in the pane and has to go.
    const bool paneMatches = id.isEmpty() == (pane.card == nullptr);

    if (id == cardId && paneMatches)
    {
        // The same card stays, with its state; only its position, the slot count or its power may
        // have changed.
        refreshPaneCaption();
    }
    else
    {
        cardId = id;
        std::unique_ptr<CardBody> card;

        if (id.isNotEmpty())
        {
            card = makeCard (palette, id, liveSourceFor (id), channel);

            if (card != nullptr)
                card->setSlotState (channel, bandLo, bandHi);
        }

        pane.slotId = id;
        pane.caption = paneCaptionText (ids, id, chainList.isOn (id));
        pane.takeCard (std::move (card));
    }

    // Remembered for the day the slot leaves the chain: valueTreePropertyChanged then selects what
    // stands at this position.
    selectedPos = juce::jmax (ids.indexOf (id), 0);
    chainList.repaint();
    pane.repaint();
}

void ChannelEditor::refreshPaneCaption()
{
    const auto& id = chainList.selectedId;
    pane.caption = paneCaptionText (eng::chainSlotIds (channel, isBand), id, chainList.isOn (id));
}

juce::String ChannelEditor::slotsLineText() const
{
    return channelSlotsLine (subtitle, eng::chainSlotIds (channel, isBand).size());
}

void ChannelEditor::scheduleCardRebuild()
{
    // The slot shown at the latest change: an earlier slot's pending rebuild must not swallow it.
    pendingRebuildId = cardId;

    if (rebuildPending)
        return;

    // However many changes arrive before the message runs, one call is posted. It is posted and
    // not made here because tree callbacks run inside the property change, which may come from the
    // very card that is to be replaced.
    rebuildPending = true;
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<ChannelEditor> (this)]
        {
            // The editor may be deleted before the message is delivered.
            if (safe != nullptr)
                safe->runCardRebuild();
        });
}

void ChannelEditor::runCardRebuild()
{
    // Reset before the work, so a change made during the rebuild can post another.
    rebuildPending = false;
    const auto id = std::exchange (pendingRebuildId, {});

    // If the selection has moved on since the change, its card was built later from the current
    // tree and needs no rebuild.
    if (channel.isValid() && id.isNotEmpty() && id == cardId)
    {
        // With the id cleared, selectSlot takes the slot as new and makes a fresh card.
        cardId.clear();
        selectSlot (chainList.selectedId);
    }
}

void ChannelEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees are reported here too, and are ignored.
    if (tree != channel)
        return;

    const auto propertyName = property.toString();

    if (property == EngineIds::order)
    {
        const auto ids = eng::chainSlotIds (channel, isBand);
        auto id = chainList.selectedId;

        // When the selected slot is gone, the one now at its position takes over, or the last one.
        // With the last of five removed, position 4 becomes 3; with the second removed, the former
        // third is selected.
        if (!ids.contains (id))
            id = ids.isEmpty() ? juce::String() : ids[juce::jmin (ids.size() - 1, juce::jmax (selectedPos, 0))];

        // Called even if the selection survives, because a reorder changes its position and
        // caption.
        selectSlot (id);
        repaint();
    }
    else if (cardId.isNotEmpty() && propertyName == cardId + "Model")
    {
        // A different model calls for a different card, so a repaint would not do. Only the slot
        // on show matters, as the others have no card.
        scheduleCardRebuild();
    }
    else if (propertyName.endsWith ("Mix"))
    {
        chainList.repaint();
    }
    else if (propertyName.endsWith ("Power"))
    {
        chainList.repaint();
        // The caption names the bypassed state, so it has to follow the power switch.
        refreshPaneCaption();
        pane.repaint();
    }
    else if (propertyName.endsWith ("_s") || propertyName.endsWith ("_f"))
    {
        repaint();
        pane.repaint();
    }
    else if (property == EngineIds::on || property == EngineIds::solo)
    {
        // The toggles read their property only when they paint: an undo or another view must repaint them.
        channelOn.repaint();
        solo.repaint();
    }
}

void ChannelEditor::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == channel)
    {
        repaint();
        pane.repaint();
    }
}

void ChannelEditor::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent == channel)
    {
        repaint();
        pane.repaint();
    }
}

void ChannelEditor::resized()
{
    // Space for SOLO is reserved even while it is hidden, so CHANNEL ON keeps its place from one
    // channel to the next.
    const auto layout =
        layoutChannelEditor (getWidth(), getHeight(), headerToggleWidth ("SOLO"), headerToggleWidth ("CHANNEL ON"));
    close.setBounds (layout.close);
    solo.setBounds (layout.solo);
    channelOn.setBounds (layout.channelOn);
    blend.setBounds (layout.blend);
    gain.setBounds (layout.gain);
    chainList.setBounds (layout.chainList);
    pane.setBounds (layout.pane);
    // Kept for paint, which draws the panel there and uses the area as part of the cache key.
    listArea = layout.listArea;
}

void ChannelEditor::paint (juce::Graphics& g)
{
    // The toggle widths can be 0 here, because only the title and the subtitle are read and
    // neither depends on them.
    const auto layout = layoutChannelEditor (getWidth(), getHeight(), 0, 0);
    const auto shades = widgetShades (palette);

    // The page background and the list's panel are large gradients: they come from a cached image.
    backgroundCache.draw (g, getLocalBounds(), listArea.toString() + " " + shades.base.toDisplayString (true), true,
                          [&] (juce::Graphics& layer)
                          {
                              drawPageBackground (layer, getLocalBounds().toFloat());
                              drawPanelHeader (layer, listArea.toFloat(), "Chain", true, shades, true);
                          });

    g.setFont (look::font (titleRole, 0.0f));
    g.setColour (shades.base);
    g.drawText (titleText(), layout.title, juce::Justification::topLeft, true);

    g.setFont (look::font (lineRole, 0.0f));
    g.setColour (juce::Colour (0xFF949DAB));
    g.drawText (slotsLineText(), layout.subtitle, juce::Justification::topLeft, true);
}

} // namespace kolvaray::ui

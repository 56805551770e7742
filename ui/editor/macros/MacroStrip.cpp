/*
 * Lays out the macro cells and the add cell, either as a docked row or as a popover that fades and
 * slides in. A timer calls refresh, which polls the tree, updates which cells have targets and,
 * when the set of shown macros changes, places the strip again. Placement sets the size in design
 * pixels and leaves scale, position and fade to the component's transform and alpha. A second
 * timer moves progress between 0 and 1 while the popover opens or closes; the geometry functions
 * are free of state.
 */
#include "ui/editor/macros/MacroStrip.h"

#include "engine/model/EngineTree.h"
#include "processor/HostParameters.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

namespace macrostrip
{
    namespace
    {
        constexpr int allShown = 0xFF;
        constexpr int slotWidth = 64, slotHeight = 68, pitch = 68, slotTop = 439;
        constexpr double centreX = 500.0;
        constexpr float slide = 14.0f;
    } // namespace

    // One slot per shown macro, plus one for the add cell while any is hidden: mask 15 gives 5,
    // mask 255 gives 8.
    int visibleCount (int shownMask) noexcept
    {
        const auto shown = juce::countNumberOfBits ((juce::uint32) (shownMask & allShown));
        return shown + ((shownMask & allShown) != allShown ? 1 : 0);
    }

    // Centres the row of slots on x 500. With 5 slots, slot 0 starts at (0 - 2) * 68 + 500 - 32 =
    // 332 and slot 4 at 604.
    juce::Rectangle<int> popoverSlot (int slot, int count)
    {
        const auto left = ((double) slot - (double) (count - 1) / 2.0) * pitch + centreX - slotWidth / 2.0;
        return {juce::roundToInt (left), slotTop, slotWidth, slotHeight};
    }

    // The union of the slots with a border around it. For 5 slots they span x 332 to 668, so the
    // panel starts at x 318 and is 364 wide and 89 high.
    juce::Rectangle<int> popoverPanel (int count)
    {
        auto slots = popoverSlot (0, count);

        for (int p = 1; p < count; ++p)
            slots = slots.getUnion (popoverSlot (p, count));

        return {slots.getX() - 14, slots.getY() - 12, slots.getWidth() + 28, slots.getHeight() + 21};
    }

    juce::Rectangle<int> stripBounds (int count, bool popover)
    {
        if (!popover)
            return {count * dockedSlotWidth, dockedHeight};

        const auto panel = popoverPanel (count);
        return {panel.getWidth() + 2 * margin, panel.getHeight() + 2 * margin};
    }

    juce::Rectangle<int> slotInStrip (int slot, int count, bool popover)
    {
        if (!popover)
            return {slot * dockedSlotWidth, 0, dockedSlotWidth, dockedHeight};

        // The strip's own origin is the panel's corner moved out by the margin, which leaves room
        // for the shadow. Subtracting it turns window positions into positions inside the strip.
        const auto origin = popoverPanel (count).getPosition() - juce::Point<int> (margin, margin);
        return popoverSlot (slot, count) - origin;
    }

    float advancePopover (float progress, bool open, double dtSeconds) noexcept
    {
        // The limits keep a late timer from skipping the animation and a negative time from
        // running it backwards.
        const auto dt = juce::jlimit (0.0, longestStep, dtSeconds);

        if (open)
            return juce::jmin (1.0f, progress + (float) (dt / openSeconds));

        return juce::jmax (0.0f, progress - (float) (dt / closeSeconds));
    }

    Placement popoverPlacement (juce::Rectangle<int> panel, float progress, bool open, float scale, float top)
    {
        // Cubic easing: at progress 0.5, e is 0.125, so the popover is at alpha 0.875 and 1.75
        // design pixels below its resting place.
        const auto e = std::pow (1.0f - progress, 3.0f);
        Placement placement;
        placement.alpha = progress >= 1.0f ? 1.0f : 1.0f - e;
        // The offsets are multiplied by the scale because the translation is applied after
        // scaling.
        placement.transform = juce::AffineTransform::scale (scale).translated (
            (float) (panel.getX() - margin) * scale, ((float) (panel.getY() - margin) + top + slide * e) * scale);
        // Visible at progress 0 while opening, so the first frame is not lost, and kept visible
        // while closing until progress reaches 0.
        placement.visible = open || progress > 0.0f;
        return placement;
    }

    juce::String PanelKey::toString() const
    {
        return juce::String (width) + "x" + juce::String (height) + " " + juce::String::toHexString (accent) + " @" +
               juce::String (pixelScale);
    }

    void paintPanel (juce::Graphics& g, juce::Rectangle<float> panel, juce::Colour accent)
    {
        juce::Path outline;
        outline.addRoundedRectangle (panel, 10.0f);
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x99), 16, {0, 6}).drawForPath (g, outline);
        drawPanelHeader (g, panel, {}, false, look::accentShades (accent), false);
    }

    Placement dockedPlacement (float scale)
    {
        Placement placement;
        placement.transform = juce::AffineTransform::scale (scale).translated (dockedX * scale, dockedY * scale);
        return placement;
    }
} // namespace macrostrip

MacroStrip::MacroStrip (const Palette* paletteToUse, juce::AudioProcessorValueTreeState& parameterState,
                        std::function<juce::ValueTree()> treeGetter)
    : palette (paletteToUse), getTree (std::move (treeGetter))
{
    for (int i = 0; i < (int) cells.size(); ++i)
    {
        auto* parameter = parameterState.getParameter (macroParameterId (i));
        jassert (parameter != nullptr);

        // Leaves the cell null, so every loop over cells has to test for it.
        if (parameter == nullptr)
            continue;

        // Uses the member, since the constructor's argument was moved from.
        cells[(size_t) i] = std::make_unique<MacroCell> (*parameter, i, getTree);
        addAndMakeVisible (*cells[(size_t) i]);
    }

    addAndMakeVisible (addCell);
    addCell.onClick = [this] { addMacro(); };

    // Fills the masks and places the strip once before the timer takes over.
    refresh();
    startTimer (macrostrip::refreshMs);
}

MacroStrip::~MacroStrip()
{
    // Both timers stop before the members their callbacks use are destroyed.
    anim.stopTimer();
    stopTimer();
}

void MacroStrip::Anim::timerCallback()
{
    strip.stepAnimation (juce::Time::getMillisecondCounterHiRes());
}

MacroCell* MacroStrip::getCell (int index) const
{
    return index >= 0 && index < (int) cells.size() ? cells[(size_t) index].get() : nullptr;
}

void MacroStrip::setOpen (bool shouldBeOpen)
{
    if (open == shouldBeOpen)
        return;

    open = shouldBeOpen;

    if (onOpenChanged)
        onOpenChanged (open);

    if (popoverMode)
    {
        // Starts the clock now, so the first step does not count the time since the last
        // animation. Progress is left alone, so reversing halfway carries on from where the
        // popover stands.
        animLastMs = juce::Time::getMillisecondCounterHiRes();
        anim.startTimer (macrostrip::animationMs);
        applyPlacement();
    }
    else
    {
        // The docked row has no animation; progress still follows, to match the open state.
        progress = open ? 1.0f : 0.0f;
    }
}

void MacroStrip::setPopoverMode (bool popover)
{
    if (popoverMode == popover)
        return;

    // Ends a running animation at its final state, since a change of mode shows the strip settled.
    anim.stopTimer();
    progress = open ? 1.0f : 0.0f;
    popoverMode = popover;
    setCellsLarge (popover);
    // Comes last because it reads the new mode to pick the size and the transform.
    place (scale, top);
}

void MacroStrip::setCellsLarge (bool large)
{
    for (auto& cell : cells)
        if (cell != nullptr)
            cell->setLarge (large);

    addCell.setLarge (large);
}

void MacroStrip::place (float newScale, float newTop)
{
    scale = newScale;
    top = newTop;
    const auto bounds = macrostrip::stripBounds (visibleCount(), popoverMode);
    setSize (bounds.getWidth(), bounds.getHeight());
    // setSize lays out only when the size changes. Seven macros with the add cell take 8 slots,
    // and so do eight macros without it, so the cells must be arranged here as well.
    resized();
    applyPlacement();
}

void MacroStrip::applyPlacement()
{
    const auto placement = popoverMode ? macrostrip::popoverPlacement (macrostrip::popoverPanel (visibleCount()),
                                                                       progress, open, scale, top)
                                       : macrostrip::dockedPlacement (scale);
    setAlpha (placement.alpha);
    setTransform (placement.transform);
    setVisible (placement.visible);
}

void MacroStrip::stepAnimation (double nowMs)
{
    const auto dt = (nowMs - animLastMs) / 1000.0;
    animLastMs = nowMs;
    progress = macrostrip::advancePopover (progress, open, dt);

    // The exact comparison works because advancePopover clamps to exactly 1 or 0 at the ends.
    if (progress == (open ? 1.0f : 0.0f))
        anim.stopTimer();

    applyPlacement();
}

void MacroStrip::refresh()
{
    const auto tree = getTree();
    const auto used = usedMacroMask (tree);

    // Done before the early return below, because a macro can gain or lose its links without the
    // set of shown macros changing.
    for (auto& cell : cells)
        if (cell != nullptr)
            if (const auto linked = (used & (1 << cell->getIndex())) != 0; linked != cell->hasTargets())
                cell->setHasTargets (linked);

    // A linked macro is shown even if its bit in the stored mask is clear, so a macro in use
    // cannot be hidden.
    const auto shown = macrosAliveMask (tree) | used;

    // The flag lets the first call through whatever aliveMask holds.
    if (aliveMaskValid && shown == aliveMask)
        return;

    aliveMask = shown;
    aliveMaskValid = true;

    if (const auto next = lowestClearMacro (shown); next >= 0)
        addCell.setNextMacro (next);

    place (scale, top);
}

void MacroStrip::addMacro()
{
    auto tree = getTree();
    const auto alive = macrosAliveMask (tree);

    // Bringing a macro in is not an edit of the sound: no undo step.
    if (const auto next = lowestClearMacro (alive | usedMacroMask (tree)); next >= 0 && tree.isValid())
        tree.setProperty (EngineIds::macrosAlive, alive | (1 << next), nullptr);

    // Shows the new cell at once instead of on the next timer tick.
    refresh();
}

void MacroStrip::resized()
{
    const auto count = visibleCount();
    int slot = 0;

    // Shown macros close up in index order: with M1, M2 and M5 shown they take slots 0, 1 and 2,
    // and the add cell takes slot 3.
    for (int i = 0; i < (int) cells.size(); ++i)
    {
        const auto shown = (aliveMask & (1 << i)) != 0;

        if (auto* cell = cells[(size_t) i].get())
        {
            cell->setVisible (shown);

            if (shown)
                cell->setBounds (macrostrip::slotInStrip (slot, count, popoverMode));
        }

        // Counts a shown macro even when its cell is null, so the slots agree with the mask.
        if (shown)
            ++slot;
    }

    const auto someHidden = lowestClearMacro (aliveMask) >= 0;
    addCell.setVisible (someHidden);

    if (someHidden)
        addCell.setBounds (macrostrip::slotInStrip (slot, count, popoverMode));
}

juce::Rectangle<int> MacroStrip::panelInStrip() const
{
    const auto panel = macrostrip::popoverPanel (visibleCount());
    return {macrostrip::margin, macrostrip::margin, panel.getWidth(), panel.getHeight()};
}

bool MacroStrip::hitTest (int x, int y)
{
    if (!popoverMode)
        return true;

    // The shadow margin lets clicks through to what lies behind, and a popover that is fading out
    // takes none.
    return open && panelInStrip().contains (x, y);
}

void MacroStrip::paint (juce::Graphics& g)
{
    if (!popoverMode)
        return;

    const auto area = panelInStrip().toFloat();
    const auto accent = palette != nullptr ? palette->ice : Palette{}.ice;
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // The shadow's blur is the cost of a frame; the panel changes only with the count, the accent or the scale.
    if (!(pixelScale > 0.0f && pixelScale <= 8.0f))
    {
        macrostrip::paintPanel (g, area, accent);
        return;
    }

    const macrostrip::PanelKey key{getWidth(), getHeight(), accent.getARGB(), pixelScale};

    // Fade and slide are not in the key, so the frames of an animation reuse one image.
    if (!(key == panelKey) || !panelImage.isValid())
    {
        // Rounded up, so a fractional scale does not cut off the last row or column.
        panelImage = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) std::ceil ((float) key.width * pixelScale)),
                                  juce::jmax (1, (int) std::ceil ((float) key.height * pixelScale)), true);
        juce::Graphics image (panelImage);
        image.addTransform (juce::AffineTransform::scale (pixelScale));
        macrostrip::paintPanel (image, area, accent);
        panelKey = key;
        ++panelRenders;
    }

    // Undoes the scale the image was painted at, so one image pixel covers one physical pixel.
    g.drawImageTransformed (panelImage, juce::AffineTransform::scale (1.0f / pixelScale));
}

} // namespace kolvaray::ui

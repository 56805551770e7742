/*
 * Builds the right-click menu of a band, carries out the chosen item, and picks the tooltip for
 * what lies under the pointer. A menu runs from bandIndexForMenu through showBandMenu and
 * buildBandMenu, then, once the user has chosen, through handleBandMenuResult to
 * applyBandMenuItem. Indices are places in sortedBands() and hold only for the moment, so the
 * band's slot is what crosses the asynchronous gap. The tooltips depend on lastMouse and
 * hoveredLink, which must be up to date before getTooltip is asked.
 */
#include "ui/engine/page/EngineView.h"

#include "engine/model/EngineTree.h"
#include "processor/UndoSession.h"
#include "ui/engine/bands/BandStrip.h"

// The band menu and the page's tooltips.
namespace kolvaray
{

namespace
{
    // The ids start at 1 because JUCE reports 0 for a menu dismissed without a choice.
    enum BandMenuItem
    {
        openItem = 1,
        soloItem = 2,
        muteItem = 3,
        onItem = 4,
        levelItem = 5,
        deleteItem = 6,
        splitBelowItem = 7,
        splitAboveItem = 8
    };

    const char* const splitTip =
        "SPLIT: unglue these two bands. They stay where they are and become independent again.";
    const char* const sharedEdgeTip = "These two bands share one crossover: drag to move both edges. SPLIT here (or "
                                      "right-click > Split from BAND) separates them.";
    // Indexed by the result of ui::bandStripButtonAt, so the order must stay solo, mute, delete.
    const char* const buttonTips[3] = {
        "Solo this band: only soloed bands are heard. Solo wins over mute, so a soloed band plays even if it is muted.",
        "Mute this band's output after its chain (10 ms fade). Its channel keeps running; a soloed band is never "
        "muted.",
        "Delete this band (it asks first when the band holds components; Ctrl+Z brings it back).",
    };
    const char* const levelTip =
        "Drag the line: this band's level, the channel's OUT GAIN (the OUT card shows the same "
        "value). Shift: fine. Double-click: 0 dB.";
} // namespace

int EngineView::bandIndexForMenu (juce::Point<float> point) const
{
    if (!multiMode || !spectrumArea.contains (point.roundToInt()) || isInLabelStrip (point))
        return -1;

    const auto bands = sortedBands();

    // Tabs come before bandIndexAt, so a point on a tab picks that tab's band whatever lies
    // beneath it.
    for (int i = 0; i < bands.size(); ++i)
        if (bandTabRect (bands.getReference (i)).contains (point))
            return i;

    return bandIndexAt (point);
}

juce::PopupMenu EngineView::buildBandMenu (int index) const
{
    const auto bands = sortedBands();
    juce::PopupMenu menu;

    if (!juce::isPositiveAndBelow (index, bands.size()))
        return menu;

    const auto& band = bands.getReference (index);
    menu.addSectionHeader ("BAND " + juce::String (index + 1));
    menu.addItem (openItem, "Open channel");
    menu.addItem (soloItem, "Solo", true, static_cast<bool> (band.getProperty (EngineIds::solo, false)));
    menu.addItem (muteItem, "Mute", true, static_cast<bool> (band.getProperty (EngineIds::mute, false)));
    menu.addItem (onItem, "Channel on", true, static_cast<bool> (band.getProperty (EngineIds::on, true)));
    // Greyed out when the gain is already 0 dB; a missing gain counts as 0.
    menu.addItem (levelItem, "Level to 0 dB", static_cast<double> (band.getProperty (EngineIds::gain, 0.0)) != 0.0);

    // Labels count from 1 and indices from 0: for index 1, shown as BAND 2, the lower neighbour is
    // BAND 1 and the upper one BAND 3.
    if (isLinkedToPrevious (index))
        menu.addItem (splitBelowItem, "Split from BAND " + juce::String (index));

    if (isLinkedToPrevious (index + 1))
        menu.addItem (splitAboveItem, "Split from BAND " + juce::String (index + 2));

    menu.addSeparator();
    menu.addItem (deleteItem, "Delete band");
    return menu;
}

void EngineView::showBandMenu (int index, juce::Point<float> point)
{
    const auto bands = sortedBands();

    if (!juce::isPositiveAndBelow (index, bands.size()))
        return;

    // The slot is kept instead of the index, since bands may be added, removed or reordered while
    // the menu is open.
    const int slot = readWholeNumber (bands.getReference (index).getProperty (EngineIds::slot), 0);
    const auto screen = localPointToGlobal (point).roundToInt();
    // The page can be deleted before the menu closes; the callback then finds a null pointer and
    // does nothing.
    const juce::Component::SafePointer<EngineView> page (this);

    buildBandMenu (index).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea ({screen.x, screen.y, 1, 1}),
        [page, slot] (int result)
        {
            if (page != nullptr)
                page->handleBandMenuResult (slot, result);
        });
}

void EngineView::handleBandMenuResult (int slot, int result)
{
    if (result == 0)
        return;

    // Looks the band up afresh; if its slot is gone, the choice is dropped.
    const auto bands = sortedBands();

    for (int i = 0; i < bands.size(); ++i)
    {
        if (readWholeNumber (bands.getReference (i).getProperty (EngineIds::slot), -1) == slot)
        {
            applyBandMenuItem (i, result);
            return;
        }
    }
}

void EngineView::applyBandMenuItem (int index, int item)
{
    const auto bands = sortedBands();

    if (!juce::isPositiveAndBelow (index, bands.size()))
        return;

    // A ValueTree copy refers to the same shared data, so edits through it reach the scene.
    auto band = bands[index];

    switch (item)
    {
        case openItem:
            openBand (index);
            break;
        case soloItem:
            // The last argument of these toggles equals the fallback buildBandMenu ticks its items
            // by: false for solo and mute, true for on.
            ui::toggleBandFlag (band, EngineIds::solo, false);
            break;
        case muteItem:
            ui::toggleBandFlag (band, EngineIds::mute, false);
            break;
        case onItem:
            ui::toggleBandFlag (band, EngineIds::on, true);
            break;
        case levelItem:
            band.setProperty (EngineIds::gain, 0.0, undo::undoManagerForEdit (band));
            break;
        case deleteItem:
            requestDeleteBand (band);
            break;
        case splitBelowItem:
            splitFromPrevious (index);
            break;
        case splitAboveItem:
            // The link above belongs to the next band: for index 1, band 2 is split from its
            // previous one.
            splitFromPrevious (index + 1);
            break;
        default:
            break;
    }
}

juce::String EngineView::getTooltip()
{
    if (!multiMode)
        return {};

    const auto p = lastMouse;

    // A hovered shared edge wins over the strip buttons and level lines of the bands it joins.
    if (hoveredLink.isValid())
    {
        return eng::splitHandle (bandRect (hoveredLink)).contains (p) ? splitTip : sharedEdgeTip;
    }

    for (const auto& band : sortedBands())
    {
        const auto column = bandRect (band), tab = bandTabRect (band);
        // Buttons are tested before the level line, so where both are hit the button's tip shows.
        const int button = ui::bandStripButtonAt (column, tab, p);

        if (button >= 0)
            return buttonTips[button];

        if (ui::gainHandleHit (column, tab, ui::bandGainDb (band), p))
            return levelTip;
    }

    return {};
}

} // namespace kolvaray

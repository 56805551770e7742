/*
 * Edits one integer property of a slot's tree by arrow clicks, the wheel or a popup list. The free
 * functions decide the click zone, the step target, the wheel step and the menu's content without
 * touching the component, and Chooser applies their answers. Every route to a new value ends in
 * setIndex(), which writes through the undo manager and then calls onChange. Positions in the
 * visible order and stored choice indices are different numbers; shownAt() converts the first to
 * the second. setup() and setState() must both have run before an edit can reach the right
 * property.
 */
#include "ui/toolkit/controls/Chooser.h"

#include "engine/model/SlotRecords.h"
#include "processor/UndoSession.h"
#include "ui/toolkit/controls/ControlKit.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr float stepZoneWidth = 26.0f;
    constexpr float arrowWidth = 24.0f;
    constexpr float smoothWheelStep = 0.2f;

    int shownAt (int position, const std::function<int (int)>& orderToIndex)
    {
        return orderToIndex ? orderToIndex (position) : position;
    }
} // namespace

ChooserZone chooserZoneAt (float x, float width) noexcept
{
    if (x < stepZoneWidth)
        return ChooserZone::stepBack;

    // On a field narrower than 52 px the end zones overlap and stepping back wins, as it is tested
    // first: at width 40, x = 20 steps back.
    return x > width - stepZoneWidth ? ChooserZone::stepForward : ChooserZone::popup;
}

int chooserStepTarget (int current, int delta, int visibleCount, const std::function<int (int)>& orderToIndex)
{
    visibleCount = juce::jmax (1, visibleCount);
    // The start value for a choice that is not in the visible order: forward computes -1 + 1 = 0,
    // the first, and back computes 0 - 1, which wraps to the last.
    int position = delta < 1 ? 0 : -1;

    for (int p = 0; p < visibleCount; ++p)
        if (shownAt (p, orderToIndex) == current)
            position = p;

    // With five visible choices, a step back from position 0 gives (-1 + 5 + 0) % 5 = 4. The
    // second modulo is for larger negative deltas, since % keeps the sign in C++: -7 from 0 gives
    // -2 first, then 3.
    const int target = ((delta + visibleCount + position) % visibleCount + visibleCount) % visibleCount;
    return shownAt (target, orderToIndex);
}

int chooserWheelStep (float& accumulator, const juce::MouseWheelDetails& wheel) noexcept
{
    const float dy = wheel.deltaY;

    // Written as a negated comparison so that NaN also ends here, along with sideways, diagonal
    // and zero movement.
    if (!(std::abs (dy) > std::abs (wheel.deltaX)))
        return 0;

    if (!wheel.isSmooth)
    {
        // A notch discards what smooth scrolling had gathered, so the two kinds of movement do not
        // add up.
        accumulator = 0.0f;
        return dy < 0.0f ? 1 : -1;
    }

    if ((accumulator < 0.0f && dy > 0.0f) || (accumulator > 0.0f && dy < 0.0f))
        accumulator = 0.0f;

    accumulator += dy;

    if (!(std::abs (accumulator) >= smoothWheelStep))
        return 0;

    const int stepBy = accumulator < 0.0f ? 1 : -1;
    // The excess is dropped: two events of -0.12 reach -0.24, step forward once and start again
    // from 0. One event makes at most one step, however large it is.
    accumulator = 0.0f;
    return stepBy;
}

ChooserMenu chooserMenu (int current, int visibleCount, const std::function<juce::String (int)>& itemText,
                         const std::function<juce::String (int)>& groupText,
                         const std::function<int (int)>& orderToIndex)
{
    const auto textOf = [&itemText] (int index) { return itemText ? itemText (index) : juce::String(); };

    ChooserMenu menu;
    bool currentListed = false;

    for (int p = 0; p < juce::jmax (1, visibleCount); ++p)
    {
        const int index = shownAt (p, orderToIndex);

        // Menu id 0 means "dismissed": a negative index could never be picked.
        if (index < 0)
            continue;

        const auto group = groupText ? groupText (index) : juce::String();

        // Compared with the last section only, which keeps the visible order: groups A, A, B, A
        // make three submenus, not two.
        if (menu.sections.empty() || menu.sections.back().group != group)
            menu.sections.push_back ({group, {}});

        menu.sections.back().items.push_back ({index, textOf (index), index == current});
        currentListed = currentListed || index == current;
    }

    // Without this entry a stored choice outside the visible order would have no tick anywhere in
    // the menu.
    if (!currentListed)
        menu.hidden = ChooserMenuItem{current, textOf (current) + "  (hidden)", true};

    return menu;
}

Chooser::Chooser (const Palette* paletteToUse) : palette (paletteToUse) {}

Chooser::~Chooser() = default;

void Chooser::setup (const juce::Identifier& propertyId, int numChoices, int defaultChoice, TextOf newItemText,
                     TextOf newGroupText, IndexOf newOrderToIndex, int numVisible)
{
    id = propertyId;
    // At least one choice, so the upper limit count - 1 in getIndex() cannot fall below 0.
    count = juce::jmax (1, numChoices);
    defaultIndex = defaultChoice;
    itemText = std::move (newItemText);
    groupText = std::move (newGroupText);
    orderToIndex = std::move (newOrderToIndex);
    visibleCount = numVisible <= 0 ? count : numVisible;
}

void Chooser::setState (const juce::ValueTree& slotState)
{
    // A ValueTree is a handle to shared data, so later edits land in the owner's tree and not in a
    // copy.
    state = slotState;
}

int Chooser::getIndex() const
{
    if (!state.isValid())
        return defaultIndex;

    const int v = readSlotChoice (state, id.toString(), defaultIndex);
    return v < 0 ? 0 : juce::jmin (v, count - 1);
}

void Chooser::setIndex (int index)
{
    if (!state.isValid())
        return;

    auto* undoManager = undo::undoManagerForEdit (state);
    // The index is stored as given; getIndex() does the clamping on reading. onChange runs even
    // when the value is the same as before.
    state.setProperty (id, index, undoManager);
    repaint();

    if (onChange)
        onChange();
}

void Chooser::step (int delta)
{
    setIndex (chooserStepTarget (getIndex(), delta, visibleCount, orderToIndex));
}

void Chooser::showPopup()
{
    const auto model = chooserMenu (getIndex(), visibleCount, itemText, groupText, orderToIndex);
    juce::PopupMenu menu;

    for (const auto& section : model.sections)
    {
        juce::PopupMenu items;

        // Ids are the choice index plus one, keeping 0 free for a dismissed menu; the callback
        // subtracts it again.
        for (const auto& item : section.items)
            items.addItem (item.index + 1, item.text, true, item.ticked);

        menu.addSubMenu (section.group, items, true);
    }

    if (model.hidden)
        menu.addItem (model.hidden->index + 1, model.hidden->text, true, true);

    // The menu returns at once and answers later, by which time this component may be gone; the
    // SafePointer is then null and the result is ignored.
    juce::Component::SafePointer<Chooser> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [self] (int result)
                        {
                            if (self != nullptr && result >= 1)
                                self->setIndex (result - 1);
                        });
}

void Chooser::mouseUp (const juce::MouseEvent& e)
{
    if (!state.isValid() || e.mouseWasDraggedSinceMouseDown())
        return;

    switch (chooserZoneAt (e.position.x, (float) getWidth()))
    {
        case ChooserZone::stepBack:
            step (-1);
            break;
        case ChooserZone::stepForward:
            step (1);
            break;
        case ChooserZone::popup:
            showPopup();
            break;
    }
}

void Chooser::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The accumulator is a member because smooth scrolling spreads one step over several events.
    if (const int delta = chooserWheelStep (wheelAccumulator, wheel); delta != 0)
        step (delta);
}

void Chooser::paint (juce::Graphics& g)
{
    const auto accent = controlAccent (palette);
    const auto plate = controlPlate (*this);
    const float w = plate.getWidth(), h = plate.getHeight();

    drawButtonPlate (g, plate, {isMouseOver (false), false, true}, 7.0f, accent.withAlpha ((juce::uint8) 0x73));
    drawSheen (g, plate, 7.0f);

    const auto arrows = juce::Colour (look::textColours::text);
    const float lw = juce::jmin (w, arrowWidth);
    // The left arrow takes its width first and the right gets what remains: a plate 40 wide gives
    // 24 and 16, leaving 0 for the text but not a negative width.
    const float rw = juce::jmin (w - lw, arrowWidth);
    drawStepArrow (g, {0.5f, 0.5f, lw, h}, false, arrows);
    drawStepArrow (g, {w + 0.5f - rw, 0.5f, rw, h}, true, arrows);

    // The caption gets the upper 44 % of the plate and the item text the rest: 17.6 and 22.4 px at
    // a height of 40.
    const float mx = lw + 0.5f, mw = w - lw - rw, split = 0.44f * h;
    const int index = getIndex();

    const auto group = groupText ? groupText (index).toUpperCase() : juce::String();
    g.setFont (look::font (house::tokens::buttonCaption, 0.0f));
    g.setColour (accent);
    g.drawText (caption.isEmpty() ? group : caption + " - " + group, juce::Rectangle<float> (mx, 0.5f, mw, split),
                juce::Justification::centredBottom, true);

    g.setFont (look::font (house::tokens::fieldValue, 13.0f));
    g.setColour (juce::Colour (look::textColours::bright));
    // One line only: a long name is squeezed to no less than 85 % of its width before it is
    // shortened.
    g.drawFittedText (itemText ? itemText (index) : juce::String(),
                      juce::Rectangle<float> (mx, split + 0.5f, mw, h - split).toNearestInt(),
                      juce::Justification::centredTop, 1, 0.85f);
}

} // namespace kolvaray::ui

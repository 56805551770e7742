/*
 * Paints and edits the amounts of one scene: a fixed column of six bars on the left and, on the
 * right, either the settings that move with the eye or the macro links. paint() reads the scene
 * afresh, places things through the static layout functions and records hitAreas as it draws. The
 * mouse handlers look the pointer up in those areas, so the column and lists cannot be pressed
 * before the first paint. A press stores its target and start value; drags compute from these,
 * write to the model and call repaint(). Scroll positions are clamped and written back while
 * painting.
 */
#include "ui/engine/dial/DialPanel.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ParamCatalog.h"
#include "engine/model/SceneRecord.h"
#include "processor/UndoSession.h"
#include "ui/toolkit/knob/MacroMenu.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    using Role = house::tokens::TypeRole;

    constexpr Role titleRole{4, 17.5f, 14.0f, 0.04f, 0xFFC3C9D2, 0};
    constexpr Role subtitleRole{3, 11.5f, 14.0f, 0.04f, 0xFFC3C9D2, 0};
    constexpr Role headerRole{4, 12.5f, 14.0f, 0.04f, 0xFFC3C9D2, 0}; // column and list headers
    constexpr Role captionRole{3, 12.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0};
    constexpr Role rowRole{3, 11.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0};
    constexpr Role chipRole{4, 12.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0};

    // Property of dialUi that holds the chosen tab. The tab control is set up with it and
    // isMacrosTab() reads it, so both must use this one identifier.
    const juce::Identifier dialTab{"dialTab"};

    // Top of the CHARACTER range, shown as 150%. It goes into the drag calculation and also scales
    // the bars, so a value of 1.0 fills two thirds of a bar.
    constexpr float maxCharacter = 1.5f;
    // Row heights must stay whole numbers of at least 1, because listLayout() divides by their
    // integer value.
    constexpr float eyeMapRowHeight = 22.0f;
    // macroRowLayout() places its parts for a row of exactly this height, so the two change
    // together.
    constexpr float macroRowHeight = 24.0f;

    const juce::Colour trackColour (0xFF0B0B10);
    const juce::Colour buttonTextColour (0xFFC3C9D2);
    const juce::Colour chipTextColour (0xFF040507);

    const char* sideName (bool destroy)
    {
        return destroy ? "DESTROY" : "ENHANCE";
    }

    const Palette& coloursOf (const Palette* palette)
    {
        // Static, so that the returned reference stays valid after the call.
        static const Palette fallback;
        return palette != nullptr ? *palette : fallback;
    }

    juce::String fallbackChannelName (int slot)
    {
        return slot == kMasterChannelSlot ? juce::String ("MASTER") : "SLOT " + juce::String (slot);
    }

    void drawLine (juce::Graphics& g, const Role& role, juce::Colour colour, const juce::String& text,
                   juce::Rectangle<float> area, juce::Justification justification = juce::Justification::centredLeft)
    {
        g.setFont (look::font (role, 0.0f));
        g.setColour (colour);
        g.drawText (text, area, justification, true);
    }

    // The core table's entries of one side, in table order.
    template <class Take> void forEachCoreOfSide (bool destroy, Take&& take)
    {
        // A side value of 1 marks DESTROY and any other value counts as ENHANCE.
        // columnProperties() and columnLabels() both walk the table through here, which keeps a
        // label at the same index as its property.
        for (const auto& core : kCoreTable)
            if ((core.side == 1) == destroy)
                take (core);
    }
} // namespace

// The float areas are cut off one after another, each capped by what is left, so a small panel
// yields zero sizes and not negative ones. At 900 x 500 the content is 864 x 476: the column
// starts at x 18 with width 300, the list at x 342 with width 540, both at y 64 with height 424.
DialPanel::Layout DialPanel::layoutFor (int width, int height)
{
    Layout layout;
    layout.closeButton = {width - 110, 14, 96, 30};
    layout.tabs = {width - 290, 16, 168, 26};

    const auto w = (float) juce::jmax (0, width - 36);
    const auto h = (float) juce::jmax (0, height - 24);
    const auto headerH = juce::jmin (h, 44.0f);
    const auto rest = h - headerH;
    // The 300 pixels left free on the right hold the tabs and the close button. At width 900 the
    // title ends at 582 and the tabs start at 610.
    const auto titleW = juce::jmax (0.0f, w - 300.0f);
    const auto titleH = juce::jmin (headerH, 24.0f);

    layout.title = {18.0f, 12.0f, titleW, titleH};
    layout.subtitle = {18.0f, 12.0f + titleH, titleW, headerH - titleH};

    const auto gap = juce::jmin (rest, 8.0f);
    const auto top = headerH + 12.0f + gap;
    const auto contentH = rest - gap;
    const auto leftW = juce::jmin (w, 300.0f);
    const auto gap2 = juce::jmin (w - leftW, 24.0f);

    layout.column = {18.0f, top, leftW, contentH};
    layout.list = {18.0f + leftW + gap2, top, w - leftW - gap2, contentH};
    return layout;
}

// In a row 300 wide the label gets 100, the value 52 and the bar the 148 between them. When space
// runs short the label is served first, then the value, so the bar is the first to shrink to
// nothing.
DialPanel::AmountRowLayout DialPanel::takeAmountRow (juce::Rectangle<float>& area, float value)
{
    const auto row = area.removeFromTop (juce::jmin (area.getHeight(), 26.0f));
    const auto labelW = juce::jmin (row.getWidth(), 100.0f);
    const auto rest = row.getWidth() - labelW;
    const auto valueW = juce::jmin (rest, 52.0f);

    AmountRowLayout layout;
    layout.label = row.withWidth (labelW);
    layout.bar = {row.getX() + labelW, row.getY() + 6.0f, rest - valueW, juce::jmax (0.0f, row.getHeight() - 12.0f)};

    // The limit applies to the ratio: a stored value above 1.5 fills the bar exactly and a
    // negative one leaves it empty. In a bar 148 wide, 1.0 fills about 98.7.
    const auto filled = juce::jlimit (0.0f, 1.0f, value / maxCharacter) * layout.bar.getWidth();
    layout.fill = {layout.bar.getX(), layout.bar.getY() + 3.0f, juce::jmax (0.0f, filled),
                   juce::jmax (0.0f, layout.bar.getHeight() - 6.0f)};
    layout.value = {row.getRight() - valueW, row.getY(), valueW, row.getHeight()};
    // A press counts on the bar and the number over the full row height, as the bar alone is just
    // 14 high in a row of 26.
    layout.hit = {layout.bar.getX(), row.getY(), layout.bar.getWidth() + valueW, row.getHeight()};
    return layout;
}

// The area is a local copy that shrinks from the top, so the order of the statements is the order
// on screen. The full column needs 254 pixels: 22 for the header, 26 plus a gap of 6 for the first
// row, 130 for the other five, a gap of 14, then 22 and 34. In a shorter area the lowest parts
// lose their height first.
DialPanel::CharacterColumnLayout DialPanel::characterColumnLayout (juce::Rectangle<float> area,
                                                                   const std::array<float, 6>& values)
{
    const auto takeGap = [&area] (float gap) { area.removeFromTop (juce::jmin (area.getHeight(), gap)); };

    CharacterColumnLayout layout;
    layout.header = area.removeFromTop (juce::jmin (area.getHeight(), 22.0f));
    layout.rows[0] = takeAmountRow (area, values[0]);
    takeGap (6.0f);

    for (size_t i = 1; i < layout.rows.size(); ++i)
        layout.rows[i] = takeAmountRow (area, values[i]);

    takeGap (14.0f);
    layout.otherScene = area.removeFromTop (juce::jmin (area.getHeight(), 22.0f));
    layout.note = area.withHeight (juce::jmin (area.getHeight(), 34.0f));
    return layout;
}

// Works out which rows are drawn and what the footer reports. With an area 424 high and rows of
// 22, 402 remain below the header and 17 rows fit above the 24 kept for the footer. For 40 rows
// and a requested first row of 30, scroll becomes 23, rows 23 to 39 are drawn, above is 23 and
// below is 0.
DialPanel::ListLayout DialPanel::listLayout (juce::Rectangle<float> area, int rowCount, int firstRow, float rowHeight)
{
    ListLayout layout;
    layout.header = area.removeFromTop (juce::jmin (area.getHeight(), 22.0f));

    // At least 1, so that the scroll limit stays on the last row even when no row fits: 5 rows
    // then give a limit of 4.
    const int visible = juce::jmax (1, ((int) area.getHeight() - 24) / (int) rowHeight);
    // The inner jmax gives an empty list, or one that fits, a limit of 0. A position kept from a
    // longer list is pulled back here.
    layout.scroll = juce::jlimit (0, juce::jmax (0, rowCount - visible), firstRow);

    // A row needs room for itself and the footer below it.
    for (int i = layout.scroll; i < rowCount && area.getHeight() >= rowHeight + 24.0f; ++i)
        layout.rows.push_back (area.removeFromTop (rowHeight));

    const int drawn = (int) layout.rows.size();

    if (rowCount == 0)
    {
        layout.footer = area.withHeight (juce::jmin (area.getHeight(), 30.0f));
    }
    else if (drawn < rowCount)
    {
        // Above, drawn and below add up to rowCount: 40 rows from position 5 with 17 drawn leave 5
        // above and 18 below.
        layout.above = layout.scroll;
        layout.below = rowCount - layout.scroll - drawn;
        layout.footer = area.withHeight (juce::jmin (area.getHeight(), 24.0f));
    }

    return layout;
}

// The offsets do not depend on the row's width; the four columns span 520 pixels. paintEyeMap()
// passes the list header through here too, which puts the captions exactly over their values.
DialPanel::EyeMapRowLayout DialPanel::eyeMapRowLayout (juce::Rectangle<float> row)
{
    const auto x = row.getX(), y = row.getY(), h = row.getHeight();
    return {{x, y, 245.0f, h}, {x + 250.0f, y, 90.0f, h}, {x + 340.0f, y, 90.0f, h}, {x + 430.0f, y, 90.0f, h}};
}

// In a row 540 wide the chip takes 58, the name 220, the button the last 22 and the value the 52
// before it, which leaves a bar 176 wide after its margins. The widths are capped in that order,
// so a narrow row loses its bar first.
DialPanel::MacroRowLayout DialPanel::macroRowLayout (juce::Rectangle<float> row, float amount)
{
    const auto x = row.getX(), y = row.getY(), w = row.getWidth();
    const auto chipW = juce::jmin (w, 58.0f);
    const auto nameW = juce::jmin (w - chipW, 220.0f);
    const auto xa = x + chipW + nameW;
    const auto r = w - chipW - nameW;
    const auto buttonW = juce::jmin (r, 22.0f);
    const auto valueW = juce::jmin (r - buttonW, 52.0f);
    const auto buttonX = xa + r - buttonW;

    MacroRowLayout layout;
    layout.chip = {x + 2.0f, y + 4.0f, juce::jmax (0.0f, chipW - 4.0f), 16.0f};
    layout.name = {x + chipW + 8.0f, y, juce::jmax (0.0f, nameW - 8.0f), 24.0f};
    layout.bar = {xa + 6.0f, y + 6.0f, juce::jmax (0.0f, r - buttonW - valueW - 12.0f), 12.0f};

    // Bipolar: positive amounts grow right of the centre, negative ones left of it.
    const auto centre = layout.bar.getCentreX();
    // Half the bar stands for an amount of 1. With a bar 176 wide, 0.5 reaches 44 right of the
    // centre and -0.5 reaches 44 left of it; jmin and jmax below put the two edges in order for
    // either sign.
    const auto end = centre + layout.bar.getWidth() * amount * 0.5f;
    layout.fill = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (centre, end), layout.bar.getY() + 2.0f,
                                                              juce::jmax (centre, end), layout.bar.getBottom() - 2.0f);
    layout.value = {buttonX - valueW, y, valueW, 24.0f};
    layout.button = {buttonX, y, buttonW, 24.0f};
    layout.plate = {buttonX + 2.0f, y + 2.0f, juce::jmax (0.0f, buttonW - 4.0f), 20.0f};
    return layout;
}

double DialPanel::characterDragValue (float startValue, float dx, float fine)
{
    return amountAfterDrag (startValue, dx, 250.0f, maxCharacter, fine);
}

// A movement of 120 pixels changes the amount by 1. From 0.25, 30 pixels to the right give 0.5, or
// 0.3 with fine at 0.2; 30 pixels to the left land on 0 and so give 0.01.
float DialPanel::macroDragAmount (float startAmount, float dx, float fine)
{
    const auto v = roundAmountToHundredth (juce::jlimit (-1.0f, 1.0f, startAmount + dx / 120.0f * fine));

    // A drag never removes the link: an amount of 0 would.
    return v == 0.0f ? 0.01f : v;
}

int DialPanel::scrollAfterWheel (int first, float deltaY)
{
    // The first test drops a zero delta, the second NaN and infinity, which cannot become a step
    // count.
    if (!(deltaY != 0.0f) || !std::isfinite (deltaY))
        return first;

    // Small deltas still move one row: 0.1 gives 0.4, which rounds to 0 and is raised to 1. A
    // delta of 0.5 gives 2 rows.
    const int steps = juce::jmax (1, juce::roundToInt (std::abs (deltaY) * 4.0f));
    // Scrolling down has no limit here because the row count is not known; listLayout() applies it
    // at the next paint.
    return deltaY < 0.0f ? first + steps : juce::jmax (0, first - steps);
}

// Index 0 is the scene's own amount and the table fills 1 to 5. There is room for five entries per
// side and the index is not checked, so kCoreTable has to keep that number unless the array sizes
// here, in columnLabels() and in the column layout change with it.
std::array<juce::Identifier, 6> DialPanel::columnProperties (bool destroy)
{
    std::array<juce::Identifier, 6> properties{EngineIds::core};
    size_t i = 1;
    forEachCoreOfSide (destroy, [&] (const CoreTableEntry& core) { properties[i++] = core.key; });
    return properties;
}

std::array<juce::String, 6> DialPanel::columnLabels (bool destroy)
{
    std::array<juce::String, 6> labels{"CHARACTER"};
    size_t i = 1;
    forEachCoreOfSide (destroy, [&] (const CoreTableEntry& core) { labels[i++] = core.label; });
    return labels;
}

// destroy names the edited side and the text names the opposite one, so true gives a text that
// starts with ENHANCE.
juce::String DialPanel::otherSceneText (bool destroy, float otherCharacter)
{
    return juce::String (sideName (!destroy)) + " SCENE CHARACTER  " + percentText (otherCharacter);
}

DialPanel::DialPanel (const Palette* paletteToUse, std::function<juce::String (int)> channelNameOf)
    : palette (paletteToUse), channelName (std::move (channelNameOf)), closeButton (paletteToUse, "CLOSE"),
      tabs (paletteToUse)
{
    // Painting calls channelName without testing it, and an empty std::function throws when
    // called.
    if (!channelName)
        channelName = fallbackChannelName;

    closeButton.lit = true;
    // onClose is tested at the click and not now, because it is a public member that can be set
    // only after construction.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    tabs.setup (dialTab, {"EYE", "MACROS"}, 0);
    // Gives the tab control the tree that isMacrosTab() reads. The choice is kept in one place, so
    // onChange has nothing to store and just repaints.
    tabs.setState (dialUi);
    tabs.onChange = [this] { repaint(); };

    addAndMakeVisible (closeButton);
    addAndMakeVisible (tabs);
    // An opaque component must cover its whole area in paint(); the page background, drawn first,
    // has that task.
    setOpaque (true);
}

DialPanel::~DialPanel() = default;

// A ValueTree assignment shares the data and does not copy it, so edits made here change the
// caller's scenes. A drag in progress keeps its own handle in pressedScene and goes on editing the
// scene it began on. No listener is attached, so changes made elsewhere show at the next repaint.
void DialPanel::setScenes (const juce::ValueTree& editedScene, const juce::ValueTree& otherSceneTree)
{
    scene = editedScene;
    otherScene = otherSceneTree;
    repaint();
}

bool DialPanel::isMacrosTab() const
{
    // 1 is the index of MACROS in the list given to tabs.setup().
    return readWholeNumber (dialUi.getProperty (dialTab), 0) == 1;
}

bool DialPanel::editsDestroy() const noexcept
{
    // Without a palette, or without its aux data, the panel takes the DESTROY side.
    return palette == nullptr || palette->aux == nullptr || palette->aux->destroySide;
}

juce::Colour DialPanel::accentOf (bool destroy) const
{
    const auto& colours = coloursOf (palette);
    return destroy ? colours.destroy : colours.enhance;
}

void DialPanel::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight());
    closeButton.setBounds (layout.closeButton);
    tabs.setBounds (layout.tabs);
}

void DialPanel::paint (juce::Graphics& g)
{
    // Must come before anything registers a new area. Old rows would otherwise pile up and, as
    // mouseDown() takes the first match, catch presses meant for the new ones.
    hitAreas.clear();
    paintBackground (g);

    const auto& colours = coloursOf (palette);
    const bool destroy = editsDestroy();
    const auto accent = accentOf (destroy);
    const auto layout = layoutFor (getWidth(), getHeight());
    const juce::String side (sideName (destroy));

    drawLine (g, titleRole, accent, "EYE MAP  -  " + side + " SCENE", layout.title);
    drawLine (g, subtitleRole, colours.dim,
              isMacrosTab() ? juce::String ("MACROS ADD ON TOP OF THE EYE: AMOUNT x THE KNOB'S RANGE, CLAMPED. DRAG A "
                                            "BAR, X REMOVES.")
                            : "TURN THE EYE TOWARD " + side +
                                  ": EACH SETTING SLIDES FROM ITS START TO ITS END  -  FULLY WET FROM 50",
              layout.subtitle);

    paintCharacterColumn (g, layout.column, destroy, accent);

    if (isMacrosTab())
        paintMacros (g, layout.list);
    else
        paintEyeMap (g, layout.list, accent);
}

void DialPanel::paintBackground (juce::Graphics& g)
{
    background.draw (g, getLocalBounds(), "page", true,
                     [this] (juce::Graphics& layer) { drawPageBackground (layer, getLocalBounds().toFloat()); });
}

void DialPanel::paintCharacterColumn (juce::Graphics& g, juce::Rectangle<float> area, bool destroy, juce::Colour accent)
{
    const auto& colours = coloursOf (palette);
    const auto properties = columnProperties (destroy);
    const auto labels = columnLabels (destroy);
    std::array<float, 6> values{};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = sceneAmount (scene, properties[i], 1.0f);

    const auto layout = characterColumnLayout (area, values);
    drawLine (g, headerRole, accent, "CHARACTER  -  THIS SCENE", layout.header);

    for (size_t i = 0; i < layout.rows.size(); ++i)
        paintAmountRow (g, layout.rows[i], labels[i], properties[i], values[i], accent);

    drawLine (g, rowRole, accentOf (!destroy),
              otherSceneText (destroy, sceneAmount (otherScene, EngineIds::core, 1.0f)), layout.otherScene);

    g.setColour (colours.dim);
    g.drawFittedText ("0% = THE SCENE ALONE, 100% = AS DESIGNED, 150% = PUSHED. DOUBLE-CLICK RESETS.",
                      layout.note.toNearestInt(), juce::Justification::topLeft, 2);
}

void DialPanel::paintAmountRow (juce::Graphics& g, const AmountRowLayout& row, const juce::String& label,
                                const juce::Identifier& property, float value, juce::Colour colour)
{
    const auto& colours = coloursOf (palette);
    drawLine (g, rowRole, colours.text, label, row.label);

    g.setColour (trackColour);
    g.fillRoundedRectangle (row.bar, 4.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 0xBF));
    g.fillRoundedRectangle (row.fill, 3.0f);

    drawLine (g, rowRole, colours.text, percentText (value), row.value, juce::Justification::centredRight);
    // A CHARACTER row is edited through its scene property alone, so the channel stays empty and
    // the macro index 0.
    hitAreas.push_back ({row.hit, property, characterAmount, {}, 0});
}

void DialPanel::paintEyeMap (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const auto& colours = coloursOf (palette);
    const auto rows = eyeMapRows (scene);
    const auto list = listLayout (area, (int) rows.size(), scroll[0], eyeMapRowHeight);
    // Storing the clamped position discards wheel steps past the end. Without this, scrolling back
    // up would first have to undo steps that moved nothing on screen.
    scroll[0] = list.scroll;

    drawLine (g, headerRole, colours.text, "MOVES WITH THE EYE", list.header);
    const auto captions = eyeMapRowLayout (list.header);
    const auto right = juce::Justification::centredRight;
    drawLine (g, captionRole, colours.dim, "START", captions.start, right);
    drawLine (g, captionRole, colours.dim, "END", captions.end, right);
    drawLine (g, captionRole, colours.dim, "NOW", captions.now, right);

    for (size_t k = 0; k < list.rows.size(); ++k)
    {
        // list.rows holds just the drawn rows, so the scroll position has to be added to reach the
        // data: k 2 at scroll 23 is row 25.
        const auto& row = rows[(size_t) list.scroll + k];
        const auto layout = eyeMapRowLayout (list.rows[k]);
        const auto& entry = getParamCatalogEntry (row.catalogIndex);

        drawLine (g, rowRole, colours.text, channelName (row.bandSlot) + "  -  " + entry.label, layout.name);
        drawLine (g, rowRole, colours.dim, eyeMapValueText (row.catalogIndex, row.start), layout.start, right);
        drawLine (g, rowRole, colours.text, eyeMapValueText (row.catalogIndex, row.end), layout.end, right);
        drawLine (g, rowRole, accent, eyeMapValueText (row.catalogIndex, eyeMapNowValue (row, colours.aux)), layout.now,
                  right);
    }

    paintFooter (g, list,
                 "NOTHING MOVES YET  -  YOU HEAR THE SCENE'S OWN CHARACTER ALONE. OPEN A CHANNEL AND SET IT UP.");
}

void DialPanel::paintMacros (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& colours = coloursOf (palette);
    const auto rows = macroRows (scene);
    const auto list = listLayout (area, (int) rows.size(), scroll[1], macroRowHeight);
    scroll[1] = list.scroll;

    drawLine (g, headerRole, colours.text, "MACRO ASSIGNMENTS", list.header);

    for (size_t k = 0; k < list.rows.size(); ++k)
    {
        const auto& row = rows[(size_t) list.scroll + k];
        const auto layout = macroRowLayout (list.rows[k], row.amount);
        const auto& entry = getParamCatalogEntry (row.catalogIndex);
        // The index goes into the colour and name arrays, so it is forced into their range first.
        // The hit areas below carry this clamped index too.
        const auto macro = juce::jlimit (0, kNumMacros - 1, row.macroIndex);
        const juce::Colour colour (macroColours[(size_t) macro]);

        g.setColour (colour);
        g.fillRoundedRectangle (layout.chip, 3.0f);
        g.setFont (look::font (chipRole, 0.0f));
        g.setColour (chipTextColour);
        g.drawFittedText (colours.aux != nullptr ? colours.aux->macroNames[(size_t) macro]
                                                 : "M" + juce::String (macro + 1),
                          layout.chip.toNearestInt(), juce::Justification::centred, 1, 0.8f);

        drawLine (g, rowRole, colours.text, channelName (row.bandSlot) + "  -  " + entry.label, layout.name);

        g.setColour (trackColour);
        g.fillRoundedRectangle (layout.bar, 3.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 0xD9));
        g.fillRect (layout.fill);

        drawLine (g, rowRole, colours.text, macroAmountText (row.amount), layout.value,
                  juce::Justification::centredRight);

        drawButtonPlate (g, layout.plate, {false, false, true}, 7.0f,
                         juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        drawLine (g, rowRole, buttonTextColour, "X", layout.button, juce::Justification::centred);

        const juce::Identifier id (entry.id);
        // Bar and button are separate areas and the number between them belongs to neither, so a
        // press on it does nothing, unlike in a CHARACTER row.
        hitAreas.push_back ({layout.bar, id, macroAmount, row.channel, macro});
        hitAreas.push_back ({layout.button, id, macroRemove, row.channel, macro});
    }

    paintFooter (g, list, "NO MACRO IS ASSIGNED IN THIS SCENE  -  DRAG A MACRO'S NAME FROM THE HEADER ONTO A KNOB.");
}

void DialPanel::paintFooter (juce::Graphics& g, const ListLayout& list, const char* emptyText)
{
    // The hidden count is tested first. A list too low to draw a single row has no rows either,
    // but must not claim to be empty: 5 rows with none drawn give 0 above and 5 below.
    const auto text = list.above + list.below > 0 ? hiddenRowsText (list.above, list.below)
                      : list.rows.empty()         ? juce::String (emptyText)
                                                  : juce::String();

    if (text.isNotEmpty())
        drawLine (g, rowRole, coloursOf (palette).dim, text, list.footer);
}

// Clears the parts of a press together, because mouseDrag() expects them to agree. It runs at the
// next mouseDown() and not at the release, which is enough as JUCE sends drags only while a button
// is held.
void DialPanel::endPress()
{
    activeHit = -1;
    pressed.reset();
    pressedScene = {};
}

void DialPanel::mouseDown (const juce::MouseEvent& e)
{
    endPress();

    for (size_t i = 0; i < hitAreas.size(); ++i)
    {
        if (hitAreas[i].bounds.contains (e.position))
        {
            activeHit = (int) i;
            break;
        }
    }

    if (activeHit < 0)
        return;

    // A copy, because the vector is emptied and refilled at the next paint while a press can last
    // through many.
    const auto area = hitAreas[(size_t) activeHit];

    if (area.kind == macroRemove)
    {
        // The second press of a double-click would land on the row that moved up into this place.
        if (e.getNumberOfClicks() == 1)
            setMacroLink (area.channel, area.macroIndex, area.id.toString(), 0.0f);

        // Ends the press at once, so that moving the mouse with the button still held edits
        // nothing.
        endPress();
        repaint();
        return;
    }

    pressed = area;
    pressedScene = scene;
    // The start value is read from the model and not from the drawn bar, so a drag begins at the
    // exact stored amount.
    dragStartValue = area.kind == macroAmount ? macroAmountFor (area.channel, area.macroIndex, area.id.toString())
                                              : sceneAmount (scene, area.id, 1.0f);
    dragStartX = e.position.x;
}

// The distance is measured from the press and not from the previous event, so rounding does not
// build up during a long drag.
void DialPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (activeHit < 0 || !pressed.has_value() || !pressedScene.isValid())
        return;

    // The factor scales the whole distance since the press: 60 pixels on a macro bar count as 0.5,
    // or as 0.1 with Shift.
    const auto fine = e.mods.isShiftDown() ? 0.2f : 1.0f;
    const auto dx = e.position.x - dragStartX;

    if (pressed->kind == characterAmount)
    {
        const auto v = characterDragValue (dragStartValue, dx, fine);
        pressedScene.setProperty (pressed->id, v, undo::undoManagerForEdit (pressedScene));
    }
    else if (pressed->kind == macroAmount)
    {
        setMacroLink (pressed->channel, pressed->macroIndex, pressed->id.toString(),
                      macroDragAmount (dragStartValue, dx, fine));
    }

    repaint();
}

// Puts the CHARACTER row under the pointer back to 1.0, shown as 100%. Macro bars are left alone,
// since their areas are of another kind.
void DialPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!scene.isValid())
        return;

    for (const auto& area : hitAreas)
        if (area.kind == characterAmount && area.bounds.contains (e.position))
            scene.setProperty (area.id, 1.0, undo::undoManagerForEdit (scene));

    repaint();
}

void DialPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The wheel scrolls the list of the visible tab even when the pointer is over the left column.
    // The two tabs keep separate positions, so switching does not lose the place.
    auto& first = scroll[isMacrosTab() ? 1 : 0];
    first = scrollAfterWheel (first, wheel.deltaY);
    repaint();
}

} // namespace kolvaray::ui

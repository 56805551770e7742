/*
 * Shows and edits one parameter of a slot's tree, along with the links through which the eye and
 * the macros move it. Gestures and menu choices write to the tree; its listener then marks the
 * cached links stale, lays the face out again and repaints. Positions on the face are proportions
 * from 0 to 1, which map turns into values. setup comes first, because it sets the ids and resets
 * the mapping that useParameterSpec and setDiscreteValues then refine. Live modulation does not go
 * through the listener: refreshModulation has to be called for it.
 */
#include "ui/toolkit/knob/Knob.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ParamCatalog.h"
#include "engine/model/SlotRecords.h"
#include "processor/UndoSession.h"
#include "ui/toolkit/knob/KnobFace.h"
#include "ui/toolkit/knob/MacroMenu.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    enum MenuIds
    {
        followItem = 1,
        neutralStartItem = 2,
        staticItem = 3,
        resetItem = 4,
        // Macro items are numbered from here up, clear of the fixed items, so handleMenuResult can
        // pass any other result on to handleMacroMenuResult.
        macroBase = 100
    };

    const Palette& paletteOrDefault (const Palette* palette)
    {
        static const Palette fallback;
        return palette != nullptr ? *palette : fallback;
    }

    // Lanes under a bar-style knob, one below the other.
    struct LaneState
    {
        juce::Graphics& g;
        // x0 and width turn a proportion into pixels; y is the top of the next lane and moves down
        // as lanes are drawn.
        float x0, width, y;
    };

    // Draws one link as a 2 px bar between two proportions, in either order, with a 4 px dot at
    // the live position. With x0 at 1.5 and a width of 100, 0.7 and 0.2 give a bar from 21.5 to
    // 71.5. The next lane starts 3 px lower.
    void drawLinkLane (LaneState& lane, float p1, float p2, juce::Colour colour, float dot)
    {
        const auto left = juce::jmin (p1, p2) * lane.width + lane.x0;
        // At least 1 px wide, so a link whose ends coincide can still be seen.
        const auto right = juce::jmax (juce::jmax (p1, p2) * lane.width + lane.x0, left + 1.0f);
        lane.g.setColour (colour.withAlpha (0.9f));
        lane.g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, lane.y, right, lane.y + 2.0f));
        lane.g.fillEllipse (dot * lane.width + lane.x0 - 2.0f, lane.y + 1.0f - 2.0f, 4.0f, 4.0f);
        lane.y += 3.0f;
    }
} // namespace

Knob::Knob (const Palette* paletteToUse) : palette (paletteToUse)
{
    setTooltip (knobTips::standard);

    // The pointer lights the face and shows a resting start ring; a release puts the value back in the value
    // line after a start drag.
    setRepaintsOnMouseActivity (true);
}

Knob::~Knob()
{
    state.removeListener (this);
}

Knob& Knob::setup (const juce::String& labelText, const juce::Identifier& paramId, float low, float high,
                   float defaultToUse, float skew, const juce::String& suffixText, int decimalPlaces)
{
    label = labelText;
    id = paramId;
    map.low = low;
    map.high = high;
    map.skew = skew;
    // Drops the catalogue mapping and the steps of an earlier setup, so a reused knob does not
    // read its new parameter through the old ones.
    map.spec = nullptr;
    map.steps.clear();
    map.stepIndexOf = nullptr;
    defaultValue = defaultToUse;
    suffix = suffixText;
    decimals = decimalPlaces;
    startId = startValueId (idText());
    followsId = followsEyeId (idText());
    catalogueIndex = catalogIndexForParam (idText());
    // updateLayout counts the linked macros, so links cached for the former parameter must be
    // marked stale before it runs.
    linkDirty = true;
    updateLayout();
    repaint();
    return *this;
}

// Replaces the range and default given to setup with the catalogue's when the parameter is
// logarithmic there. A linear row, an id that does not parse or a name the module type lacks
// leaves everything as it was.
Knob& Knob::useParameterSpec()
{
    int type = 0, instance = 0;
    juce::String name;

    if (!parseParamId (idText(), type, instance, &name))
        return *this;

    const auto& info = getModuleTypeInfo (type);

    for (int p = 0; p < info.paramCount; ++p)
    {
        const auto& row = info.params[p];

        if (name != row.name)
            continue;

        if (row.logScale)
        {
            map.spec = &row;
            map.low = row.minValue;
            map.high = row.maxValue;
            defaultValue = row.defaultValue;
            repaint();
        }

        break;
    }

    return *this;
}

// Makes the wheel go from one listed value to the next, in the order given; stepIndexOf tells
// which step a value belongs to. Fewer than two values or no function turns stepping off and drops
// the earlier steps.
Knob& Knob::setDiscreteValues (std::vector<float> values, std::function<int (float)> stepIndexOf)
{
    if (values.size() < 2 || stepIndexOf == nullptr)
    {
        clearDiscreteValues();
        return *this;
    }

    map.steps = std::move (values);
    map.stepIndexOf = std::move (stepIndexOf);
    repaint();
    return *this;
}

void Knob::clearDiscreteValues()
{
    if (map.steps.empty())
        return;

    map.steps.clear();
    map.stepIndexOf = nullptr;
    repaint();
}

void Knob::setLabel (const juce::String& text)
{
    if (text == label)
        return;

    label = text;
    repaint();
}

void Knob::setState (const juce::ValueTree& tree)
{
    // ValueTree compares by identity, so a different tree with equal content counts as new.
    if (tree != state)
    {
        // The listener comes off first, because assigning to a ValueTree that has listeners calls
        // valueTreeRedirected, which would run linksChanged one extra time.
        state.removeListener (this);
        state = tree;
        state.addListener (this);
    }

    linksChanged();
}

float Knob::getValue() const
{
    if (!state.isValid())
        return defaultValue;

    return readSlotParam (state, idText(), defaultValue);
}

float Knob::getStartValue() const
{
    return isLinkable() ? getLinkInfo().startValue : getValue();
}

// Stores the value edits made by drag, wheel and double click. NaN has to be turned away up front,
// since it fails both comparisons in jlimit and would come out unchanged.
void Knob::setValue (float value)
{
    if (!state.isValid() || !std::isfinite (value))
        return;

    // The limits are the parameter's own, not map.low and map.high; an id without a spec is stored
    // as given.
    if (const auto* spec = paramSpecOf (idText()))
        value = juce::jlimit (spec->minValue, spec->maxValue, value);

    state.setProperty (id, (double) value, undo::undoManagerForEdit (state));
    repaint();

    if (onChange)
        onChange();
}

const ParamLink& Knob::getLinkInfo() const
{
    // The links are read on the first call after linkDirty was set, and later calls return the
    // cache. While the knob is not linkable the cache comes back as it is, perhaps from an earlier
    // tree, so check isLinkable before relying on it.
    if (linkDirty && isLinkable())
    {
        // The current value goes into the result, which is why a change of the value also has to
        // mark the links stale.
        link = readKnobLink (state, catalogueIndex, getValue());
        linkDirty = false;
    }

    return link;
}

float Knob::eyeDepth() const
{
    return knobEyeDepth (paletteOrDefault (palette).aux);
}

juce::String Knob::valueText (float value) const
{
    return knobValueText (value, map.low, map.high, decimals, suffix, textFromValue);
}

// The face depends on how many macros are linked as well as on the size, so a link added or
// removed needs this as much as a resize does.
void Knob::updateLayout()
{
    const auto linked = state.isValid() ? countLinkedMacros (getLinkInfo()) : 0;
    face = knobFaceFor ((float) getWidth(), (float) getHeight(), linked, catalogueIndex >= 0);
}

juce::Point<float> Knob::startDotPosition() const
{
    return knobRimPoint (face.getCentre(), toProportion (getStartValue()), rimRadius());
}

// Rings are packed without gaps: a macro's ring is the number of lower macros with a depth other
// than 0. With depths on macros 0 and 3 alone, macro 3 has ring 1 and macro 1 gives -1.
int Knob::ringOfMacro (int macro) const
{
    if (!isLinkable() || macro < 0 || macro >= kNumMacros || getLinkInfo().macroDepth[macro] == 0.0f)
        return -1;

    int ring = 0;

    // The check above went through getLinkInfo, so link is fresh and can be read directly.
    for (int m = 0; m < macro; ++m)
        if (link.macroDepth[m] != 0.0f)
            ++ring;

    return ring;
}

void Knob::setRelevant (bool shouldBeRelevant)
{
    if (relevant != shouldBeRelevant)
    {
        relevant = shouldBeRelevant;
        repaint();
    }
}

void Knob::setBarStyle (bool shouldBeBar)
{
    if (barStyle != shouldBeBar)
    {
        barStyle = shouldBeBar;
        repaint();
    }
}

void Knob::setFillFromEnd (bool shouldFillFromEnd)
{
    if (fillFromEnd != shouldFillFromEnd)
    {
        fillFromEnd = shouldFillFromEnd;
        repaint();
    }
}

juce::String Knob::getTooltip()
{
    // JUCE asks for the tooltip without giving a position, so the pointer is looked up here.
    return tooltipAt (getMouseXYRelative().toFloat());
}

juce::String Knob::tooltipAt (juce::Point<float> position)
{
    if (!barStyle && followsEye() && isOnEyeRim (position.getDistanceFrom (face.getCentre()), rimRadius()))
    {
        static const juce::String followsEyeTip (knobTips::followsEye);
        return followsEyeTip;
    }

    return SettableTooltipClient::getTooltip();
}

KnobLinkView Knob::linkView() const
{
    if (!isLinkable())
        return {};

    const auto* snapshot = paletteOrDefault (palette).aux;
    return knobLinkView (getLinkInfo(), eyeDepth(),
                         snapshot != nullptr ? snapshot->macroValues : std::array<float, kNumMacros>{}, map);
}

// Compares the links as they would be drawn now with the view kept by the last paint, so a knob
// whose modulation stands still is not repainted.
void Knob::refreshModulation()
{
    if (isLinkable() && !(linkView() == painted))
        repaint();
}

// The result is the macro's index, fit for macroDepth and setMacroLink, not the ring's place
// counted from the rim; it is negative when no ring is hit.
int Knob::macroRingAt (juce::Point<float> position) const
{
    if (!isLinkable())
        return -1;

    // The ui:: prefix reaches the free function, which this member of the same name hides.
    return ui::macroRingAt (position.getDistanceFrom (face.getCentre()), rimRadius(), getLinkInfo().macroDepth);
}

void Knob::showMenu()
{
    juce::PopupMenu menu;

    if (catalogueIndex >= 0)
    {
        const auto follows = followsEye();
        menu.addItem (followItem, "Follow the eye", true, follows);
        // Both start items are enabled only while the knob follows the eye.
        menu.addItem (neutralStartItem, "Start at neutral", follows);
        menu.addItem (staticItem, "Start = end (static)", follows);
        menu.addSeparator();

        const auto* snapshot = paletteOrDefault (palette).aux;
        buildMacroMenu (menu, state, catalogueIndex, macroBase,
                        snapshot != nullptr ? snapshot->macroNames : fixedMacroNames());
        menu.addSeparator();
    }

    menu.addItem (resetItem, "Reset knob");

    // The menu returns at once and answers later, when the knob may be gone, hence the
    // SafePointer. A result of 0 means the menu was dismissed.
    juce::Component::SafePointer<Knob> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                        [self] (int result)
                        {
                            if (self != nullptr && result >= 1)
                                self->handleMenuResult (result);
                        });
}

void Knob::handleMenuResult (int result)
{
    if (!state.isValid())
        return;

    if (result == resetItem)
    {
        if (catalogueIndex >= 0)
            clearParamLinks (state, catalogueIndex);

        // Written directly because setValue would call onChange, and linkEdited below calls it as
        // well.
        state.setProperty (id, (double) defaultValue, undo::undoManagerForEdit (state));
    }
    else if (catalogueIndex >= 0)
    {
        switch (result)
        {
            case followItem:
                setFollowsEye (state, catalogueIndex, !followsEye());
                break;
            case neutralStartItem:
                setStartToNeutral (state, catalogueIndex);
                break;
            case staticItem:
                // Copies the value as it is now; setValue writes the value alone, so a later edit
                // parts the two again.
                state.setProperty (startId, (double) getValue(), undo::undoManagerForEdit (state));
                break;
            default:
                handleMacroMenuResult (result, state, catalogueIndex, macroBase);
                break;
        }
    }

    linkEdited();
}

// Decides on the press what the whole drag will change: a macro ring first, then the start dot of
// a knob that follows the eye, else the value. A press on a bar goes straight to the value.
// dragStart is in the unit of the mode, a depth for a macro and a proportion for the other two.
void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        dragMode = dragNone;
        showMenu();
        return;
    }

    dragMode = dragValue;
    dragMacro = -1;
    downX = e.position.x;
    downY = e.position.y;

    if (!barStyle)
    {
        if (const auto m = macroRingAt (e.position); m >= 0)
        {
            dragMacro = m;
            dragMode = dragMacroAmount;
            dragStart = getLinkInfo().macroDepth[m];
            return;
        }

        if (followsEye() && grabsStart (e.mods, e.position.getDistanceFrom (startDotPosition())))
        {
            dragMode = dragStartValue;
            dragStart = toProportion (getStartValue());
            return;
        }
    }

    dragStart = toProportion (getValue());
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    const auto delta = knobDragDelta (barStyle, {downX, downY}, e.position, e.mods);
    // The delta is measured from the press, not from the last event, so small errors do not add
    // up. A start of 0.5 with a delta of 0.2 gives 0.7; with 0.8 it stops at 1.
    const auto proportion = juce::jlimit (0.0f, 1.0f, dragStart + delta);

    if (dragMode == dragValue)
    {
        setValue (fromProportion (proportion));
    }
    else if (barStyle || !isLinkable())
    {
        return;
    }
    else if (dragMode == dragStartValue)
    {
        state.setProperty (startId, (double) fromProportion (proportion), undo::undoManagerForEdit (state));
        linkEdited();
    }
    else if (dragMode == dragMacroAmount)
    {
        // Takes the raw delta: dragStart is a macro depth here, so the clamped proportion above
        // does not apply.
        setMacroLink (state, dragMacro, idText(), macroAmountAfterDrag (dragStart, delta));
        linkEdited();
    }
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!barStyle && followsEye() && e.position.getDistanceFrom (startDotPosition()) < 7.0f)
    {
        setStartToNeutral (state, catalogueIndex);
        linkEdited();
        return;
    }

    // Resets the value and keeps the links, whereas the menu's reset clears them too.
    setValue (defaultValue);
}

void Knob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A sideways wheel would only write the value back through the mapping.
    if (wheel.deltaY == 0.0f || !std::isfinite (wheel.deltaY))
        return;

    if (map.isStepped())
    {
        const auto i = map.stepIndex (getValue());
        // One wheel event moves one step whatever its size, and the ends hold: with five steps,
        // index 4 stays at 4 on a turn up.
        const auto j = juce::jlimit (0, (int) map.steps.size() - 1, wheel.deltaY > 0.0f ? i + 1 : i - 1);
        setValue (map.steps[(size_t) j]);
        return;
    }

    // Moves along the knob's travel, not in units of the value: a deltaY of 0.5 shifts the
    // proportion by 0.025.
    setValue (fromProportion (juce::jlimit (0.0f, 1.0f, toProportion (getValue()) + wheel.deltaY * 0.05f)));
}

void Knob::resized()
{
    updateLayout();
}

bool Knob::isInterestedInDragSource (const SourceDetails& details)
{
    return catalogueIndex >= 0 && isMacroDescription (details.description.toString());
}

void Knob::itemDragEnter (const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void Knob::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void Knob::itemDropped (const SourceDetails& details)
{
    dragHover = false;
    const auto macro = macroNumberInDescription (details.description.toString());

    // Descriptions count macros from 1 and setMacroLink from 0, so macro 3 is passed as 2. A
    // number out of range makes no link.
    if (macro >= 1 && macro <= kNumMacros && state.isValid())
        setMacroLink (state, macro - 1, idText(), 0.5f);

    repaint();

    if (onChange)
        onChange();
}

// The answer to a change in the tree: the number of rings may differ, so the face is laid out
// again. linkEdited can do less, because ValueTree listeners run during the write itself.
void Knob::linksChanged()
{
    linkDirty = true;
    updateLayout();
    repaint();
}

void Knob::linkEdited()
{
    repaint();

    if (onChange)
        onChange();
}

// An own link is a mod child directly under this slot whose id names this parameter; links of its
// neighbours do not concern the knob.
bool Knob::isOwnLink (const juce::ValueTree& tree) const
{
    return tree.hasType (EngineIds::mod) && tree.getParent() == state &&
           tree.getProperty (EngineIds::id).toString() == idText();
}

juce::Colour Knob::eyeColour() const
{
    return paletteOrDefault (palette).sceneAccent();
}

void Knob::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears changes in nested trees, so the slot's own properties are
    // told apart from those of its links.
    if (tree == state)
    {
        // A FILTER mode changes the follow and start defaults; the macro range scales every ring.
        if (property == id || property == startId || property == followsId || property.toString().endsWith ("Mode") ||
            property == EngineIds::mr2)
            linksChanged();
    }
    else if (isOwnLink (tree))
    {
        linksChanged();
    }
}

void Knob::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == state && isOwnLink (child))
        linksChanged();
}

void Knob::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // The child has already lost its parent when this is called, so isOwnLink, which tests
    // getParent, would refuse it; the other two tests are repeated here.
    if (parent == state && child.hasType (EngineIds::mod) && child.getProperty (EngineIds::id).toString() == idText())
        linksChanged();
}

void Knob::valueTreeRedirected (juce::ValueTree&)
{
    linksChanged();
}

void Knob::paint (juce::Graphics& g)
{
    const auto view = linkView();
    painted = view;

    if (barStyle)
    {
        paintBar (g, view);
        return;
    }

    updateLayout();
    const auto shades = look::accentShades (paletteOrDefault (palette).ice);
    const auto value = getValue();
    const auto dimmed = !relevant;
    const auto highlighted = isMouseOverOrDragging() || dragHover;
    // The arc starts at the far end, at zero when the range crosses it, or at the low end. An
    // unskewed range of -12 to 12 gives 0.5.
    const auto origin = fillFromEnd ? 1.0f : (map.low < 0.0f && 0.0f < map.high ? toProportion (0.0f) : 0.0f);

    drawKnob (knobFonts(), g, face, toProportion (value), shades, {dimmed, highlighted, origin}, {}, {});
    if (const auto geo = faceGeometry(); geo.innerRadius >= 3.0f)
        drawKnobLayer (knobFonts(), g, KnobLayer::domeSheen, geo, face.getCentre(), false);
    paintLinkRings (g, dimmed, view);

    // The value line takes 15 px from 3 px below the face, and the caption follows at 19 px, which
    // leaves 1 px between them.
    drawValueLine (g, {0.0f, face.getBottom() + 3.0f, (float) getWidth(), 15.0f}, splitValueText (valueLineText()), {},
                   {look::font (house::tokens::readout, 12.0f), look::font (house::tokens::knobCaption, 0.0f)}, dimmed);

    g.setColour (juce::Colour (relevant ? look::textColours::text : look::textColours::dim));
    g.setFont (look::font (house::tokens::bodyText, 10.5f));
    g.drawFittedText (label, {0, juce::roundToInt (face.getBottom() + 19.0f), getWidth(), 14},
                      juce::Justification::centred, 1, 0.85f);
}

juce::String Knob::valueLineText() const
{
    // The button is tested along with the mode, so the line returns to the value with the repaint
    // on release.
    if (dragMode == dragStartValue && isMouseButtonDown())
        return "START " + valueText (getStartValue());

    return valueText (getValue());
}

void Knob::paintLinkRings (juce::Graphics& g, bool dimmed, const KnobLinkView& view)
{
    if (!isLinkable())
        return;

    const auto rim = rimRadius();
    const auto faint = juce::Colour (look::textColours::faint);

    // A link at rest shows just its start ring, and only under the pointer or during a drag; a
    // moving one adds the arc and the live dot.
    if (view.follows && (view.moving || isMouseOverOrDragging()))
    {
        const auto c = dimmed ? faint : eyeColour();

        if (view.moving)
        {
            drawRimArc (g, rim, view.start, view.end, c.withAlpha (0.9f), 2.0f);
            drawRimDot (g, rim, view.now, c, 5.2f);
        }

        const auto dot = knobRimPoint (face.getCentre(), view.start, rim);
        const auto ring = juce::Rectangle<float> (dot.x - 3.5f, dot.y - 3.5f, 7.0f, 7.0f);
        g.setColour (juce::Colour (0xFF040507));
        g.fillEllipse (ring);
        g.setColour (c);
        g.drawEllipse (ring, 1.4f);
    }

    for (int k = 0; k < view.numMacros; ++k)
    {
        const auto& macro = view.macros[(size_t) k];
        // k sets the radius while macro.macro picks the colour; the ring's place and the macro's
        // index need not be equal.
        const auto radius = macroRingRadius (rim, k);
        const auto c = dimmed ? faint : juce::Colour (macroColours[(size_t) macro.macro]);
        drawRimArc (g, radius, view.now, macro.full, c.withAlpha (0.9f), 2.0f);
        drawRimDot (g, radius, macro.live, c, 3.6f);
    }
}

void Knob::drawRimArc (juce::Graphics& g, float radius, float p1, float p2, juce::Colour colour, float thickness)
{
    const auto centre = face.getCentre();
    const auto from = knobAngle (juce::jmin (p1, p2));
    const auto to = knobAngle (juce::jmax (p1, p2));
    g.setColour (colour);

    // Below 0.01 radians there is next to nothing to stroke, so a 2.4 px dot marks the place.
    if (to - from < 0.01f)
    {
        const auto p = knobPoint (centre, from, radius);
        g.fillEllipse (p.x - 1.2f, p.y - 1.2f, 2.4f, 2.4f);
        return;
    }

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});
}

void Knob::drawRimDot (juce::Graphics& g, float radius, float p, juce::Colour colour, float diameter)
{
    const auto centre = knobRimPoint (face.getCentre(), p, radius);
    g.setColour (colour);
    g.fillEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
}

void Knob::paintBar (juce::Graphics& g, const KnobLinkView& view)
{
    const auto shades = look::accentShades (paletteOrDefault (palette).ice);
    const auto width = (float) getWidth();
    // The lowest 11 px are kept for link lanes. They begin 2 px below the well and take 3 px each,
    // so three fit.
    const auto wellHeight = juce::jmax ((float) getHeight() - 11.0f, 0.0f);
    drawWell (g, {0.0f, 0.0f, width, wellHeight}, 4.0f);

    const auto iw = juce::jmax (width - 3.0f, 0.0f);
    const auto ih = juce::jmax (wellHeight - 3.0f, 0.0f);
    const auto value = getValue();
    const auto p = toProportion (value);
    const auto bipolar = map.low < 0.0f && 0.0f < map.high;
    const auto origin = bipolar ? toProportion (0.0f) : 0.0f;

    g.setColour (shades.base.withAlpha (relevant ? 0.3f : 0.12f));
    // The fill runs between origin and value in either direction: with iw at 100, an origin of 0.5
    // and a value at 0.25 it covers 26.5 to 51.5.
    g.fillRoundedRectangle (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (origin, p) * iw + 1.5f, 1.5f,
                                                                        juce::jmax (origin, p) * iw + 1.5f, 1.5f + ih),
                            3.0f);

    if (bipolar)
    {
        // Rounded to a whole pixel so that the 1 px zero marks stay sharp.
        const auto x = (float) juce::roundToInt (iw * origin + 1.5f);
        g.setColour (juce::Colour (0x17F2F4F7));
        g.fillRect (x, 1.5f, 1.0f, 4.0f);
        g.fillRect (x, ih + 1.5f - 4.0f, 1.0f, 4.0f);
    }

    const auto textArea = juce::Rectangle<float> (8.5f, 1.5f, juce::jmax (iw - 14.0f, 0.0f), ih);
    g.setColour (juce::Colour (relevant ? look::textColours::text : look::textColours::dim));
    g.setFont (look::font (house::tokens::bodyText, 10.5f));
    g.drawText (label, textArea, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (relevant ? look::textColours::bright : look::textColours::dim));
    g.setFont (look::font (house::tokens::readout, 11.0f));
    g.drawText (valueText (value), textArea, juce::Justification::centredRight, true);

    if (!isLinkable())
        return;

    const auto faint = juce::Colour (look::textColours::faint);
    // The lanes share this state, so each one drawn pushes the next down; without a moving eye
    // link the macros start at the top.
    LaneState lane{g, 1.5f, iw, wellHeight + 2.0f};

    if (view.follows && view.moving)
        drawLinkLane (lane, view.start, view.end, relevant ? eyeColour() : faint, view.now);

    for (int k = 0; k < view.numMacros; ++k)
    {
        const auto& macro = view.macros[(size_t) k];
        drawLinkLane (lane, view.now, macro.full, relevant ? juce::Colour (macroColours[(size_t) macro.macro]) : faint,
                      macro.live);
    }
}

} // namespace kolvaray::ui

/*
 * Reads and edits the links between parameters and macros as children and properties of a
 * channel's tree, and offers them in a popup menu. The tree is the only store: buildMacroMenu
 * reads the amounts from it, and handleMacroMenuResult turns the chosen id back into an action and
 * a macro. Both the menu results and the amount bar write through setMacroLink, where an amount of
 * 0 means removal, so code that wants to keep a link must pass something else. The follow flag and
 * the start are kept as properties beside the links, with defaults that can depend on the filter
 * mode.
 */
#include "ui/toolkit/knob/MacroMenu.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleKinds.h"
#include "engine/model/ParamCatalog.h"
#include "engine/model/SlotRecords.h"
#include "processor/UndoSession.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // The assertion ties the index to the row named "Mode", so moving that row stops the build
    // instead of making filterModeFor read another parameter.
    constexpr int filterModeParam = 0;
    static_assert (namesRows (moduleParams::filter, {{filterModeParam, "Mode"}}));

    // The macro 0..7 a link child names, or -1; the stored number is truncated as the engine reads it.
    int macroOf (const juce::ValueTree& child)
    {
        const auto number = (double) child.getProperty (EngineIds::m);
        // The range is tested before the cast, since converting a NaN or a huge double to int is
        // undefined. 3.7 gives macro 2, 8.9 gives 7, and 0.9 or 9 gives -1.
        return std::isfinite (number) && number >= 1.0 && number < (double) kNumMacros + 1.0 ? (int) number - 1 : -1;
    }

    bool isLinkOf (const juce::ValueTree& child, int macro, const juce::String& paramId)
    {
        return child.hasType (EngineIds::mod) && macroOf (child) == macro &&
               child.getProperty (EngineIds::id).toString() == paramId;
    }

    float readAmount (const juce::ValueTree& child)
    {
        const auto amount = (double) child.getProperty (EngineIds::amt, 0.0);
        return std::isfinite (amount) ? (float) juce::jlimit (-1.0, 1.0, amount) : 0.0f;
    }

    void removeProperty (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree.hasProperty (property))
            tree.removeProperty (property, undo::undoManagerForEdit (tree));
    }

    const juce::String& paramIdOf (int catalogueIndex)
    {
        return getParamCatalogEntry (catalogueIndex).id;
    }
} // namespace

const MacroNames& fixedMacroNames()
{
    static const MacroNames names{"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8"};
    return names;
}

void setMacroLink (juce::ValueTree tree, int macro, const juce::String& paramId, float amount)
{
    // A NaN would pass both the test for 0 and the clamp and end up in the tree. The range check
    // also keeps -1 from matching children whose number macroOf rejects.
    if (!tree.isValid() || macro < 0 || macro >= kNumMacros || std::isnan (amount))
        return;

    const auto removes = amount == 0.0f;
    const auto clamped = (double) juce::jlimit (-1.0f, 1.0f, amount);

    // Searched from the end because macroAmountsFor lets later children win, so the edit reaches
    // the link that counts.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);

        if (!isLinkOf (child, macro, paramId))
            continue;

        if (removes)
            tree.removeChild (child, undo::undoManagerForEdit (tree));
        else
            child.setProperty (EngineIds::amt, clamped, undo::undoManagerForEdit (tree));

        return;
    }

    if (removes)
        return;

    // The link is filled without an undo manager while it is still outside the tree; the append
    // then records it complete, as one action.
    juce::ValueTree link (EngineIds::mod);
    link.setProperty (EngineIds::m, macro + 1, nullptr);
    link.setProperty (EngineIds::id, paramId, nullptr);
    link.setProperty (EngineIds::amt, clamped, nullptr);
    tree.appendChild (link, undo::undoManagerForEdit (tree));
}

void clearMacroLinks (int macro, juce::ValueTree tree)
{
    // Going backwards keeps the indices still to be visited valid after a removal.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);

        if (child.hasType (EngineIds::mod))
        {
            if (macroOf (child) == macro)
                tree.removeChild (child, undo::undoManagerForEdit (tree));
        }
        else
        {
            clearMacroLinks (macro, child);
        }
    }
}

void setFollowsEye (juce::ValueTree tree, int catalogueIndex, bool follows)
{
    if (!tree.isValid())
        return;

    const auto flag = followsEyeId (paramIdOf (catalogueIndex));

    // The default is looked up for the current filter mode. Where it is true, false is stored and
    // true removes the flag, so an unflagged parameter keeps taking its default from the mode.
    if (follows != eyeDefaultsFor (catalogueIndex, filterModeFor (tree, catalogueIndex)).followsEye)
        tree.setProperty (flag, follows, undo::undoManagerForEdit (tree));
    else
        removeProperty (tree, flag);
}

void setStartToNeutral (juce::ValueTree tree, int catalogueIndex)
{
    if (!tree.isValid())
        return;

    const auto start = startValueId (paramIdOf (catalogueIndex));
    const auto defaults = eyeDefaultsFor (catalogueIndex, filterModeFor (tree, catalogueIndex));

    // Decided by the default flag, not by whether the parameter follows the eye at the moment.
    if (defaults.followsEye)
        removeProperty (tree, start);
    else
        tree.setProperty (start, (double) defaults.startValue, undo::undoManagerForEdit (tree));
}

void clearParamLinks (juce::ValueTree tree, int catalogueIndex)
{
    if (!tree.isValid())
        return;

    const auto& id = paramIdOf (catalogueIndex);
    removeProperty (tree, startValueId (id));
    removeProperty (tree, followsEyeId (id));

    // An amount of 0 cannot create a link: setMacroLink returns early when it finds no child to
    // remove.
    for (int m = 0; m < kNumMacros; ++m)
        setMacroLink (tree, m, id, 0.0f);
}

int filterModeFor (const juce::ValueTree& tree, int catalogueIndex)
{
    if (catalogueIndex < 2 || catalogueIndex >= kParamCatalogSize)
        return 0;

    // Module parameters start at index 2, with a block of kMaxParamsPerModule indices for each
    // stage. Index 2 + 3 x kMaxParamsPerModule + 1 is therefore stage 3, parameter 1. A block can
    // be longer than its module's parameter list, hence the check against paramCount.
    const auto k = catalogueIndex - 2;
    const auto stage = k / kMaxParamsPerModule;
    const auto param = k % kMaxParamsPerModule;
    const auto type = typeOfStage (stage);
    const auto& info = getModuleTypeInfo (type);

    if (type != ModuleType::filter || param >= info.paramCount)
        return 0;

    const auto slotId = makeSlotId (type, instanceOfStage (stage));
    const auto& modeSpec = info.params[filterModeParam];
    const auto mode = readModuleParam (tree, slotId + modeSpec.name, modeSpec);
    return juce::jlimit (0, 3, (int) mode);
}

MacroAmounts macroAmountsFor (const juce::ValueTree& tree, const juce::String& paramId)
{
    MacroAmounts amounts{};

    for (const auto& child : tree)
    {
        if (!child.hasType (EngineIds::mod) || child.getProperty (EngineIds::id).toString() != paramId)
            continue;

        if (const auto macro = macroOf (child); macro >= 0)
            amounts[(size_t) macro] = readAmount (child);
    }

    return amounts;
}

float macroAmountFor (const juce::ValueTree& tree, int macro, const juce::String& paramId)
{
    return macro >= 0 && macro < kNumMacros ? macroAmountsFor (tree, paramId)[(size_t) macro] : 0.0f;
}

void buildMacroMenu (juce::PopupMenu& menu, juce::ValueTree tree, int catalogueIndex, int base, const MacroNames& names)
{
    const auto& id = paramIdOf (catalogueIndex);
    const auto amounts = macroAmountsFor (tree, id);

    juce::PopupMenu assign;

    // The tens of an id's offset from base name the action and the units the macro, which
    // handleMacroMenuResult relies on; this works for up to ten macros. base must be above 0,
    // because JUCE reports a dismissed menu as 0.
    for (int m = 0; m < kNumMacros; ++m)
        assign.addItem (base + m, names[(size_t) m], true, amounts[(size_t) m] != 0.0f);

    menu.addSubMenu ("Assign to macro", assign);

    for (int m = 0; m < kNumMacros; ++m)
    {
        if (amounts[(size_t) m] == 0.0f)
            continue;

        juce::PopupMenu linked;
        // The callback runs after this function has returned, so it holds its own id and a
        // ValueTree handle to the same shared data. A bar at the centre stores 0.001, because 0
        // would delete the link while its bar is still open.
        linked.addCustomItem (
            base + 100 + m,
            std::make_unique<AmountItem> ("AMOUNT", macroColours[(size_t) m], amounts[(size_t) m],
                                          [tree, m, id] (float amount)
                                          { setMacroLink (tree, m, id, amount == 0.0f ? 0.001f : amount); }),
            nullptr, "AMOUNT");
        linked.addItem (base + 10 + m, "Invert");
        linked.addItem (base + 20 + m, "Remove");
        menu.addSubMenu (names[(size_t) m] + " amount", linked);
    }
}

bool handleMacroMenuResult (int result, juce::ValueTree tree, int catalogueIndex, int base)
{
    // With base 500, result 513 has offset 13: macro 3, action 1, which is Invert. Offsets 8 and 9
    // name no macro and are refused.
    const auto offset = result - base;
    const auto macro = offset % 10;

    if (offset < 0 || offset >= 30 || macro >= kNumMacros)
        return false;

    const auto& id = paramIdOf (catalogueIndex);
    // Read from the tree again, since the amount bar can have changed it while the menu was open.
    const auto current = macroAmountFor (tree, macro, id);

    switch (offset / 10)
    {
        case 0:
            setMacroLink (tree, macro, id, current == 0.0f ? 0.5f : 0.0f);
            break;
        case 1:
            setMacroLink (tree, macro, id, -current);
            break;
        default:
            setMacroLink (tree, macro, id, 0.0f);
            break;
    }

    return true;
}

juce::String macroAmountText (float amount)
{
    const auto percent = std::isfinite (amount) ? std::lround (amount * 100.0f) : 0L;
    return (amount > 0.0f ? "+" : "") + juce::String ((int) percent) + "%";
}

float roundAmountToHundredth (float amount) noexcept
{
    return std::round (amount * 100.0f) / 100.0f;
}

AmountItemLayout amountItemLayout (float width, float height)
{
    // At 230 x 26 the usable area is 214 x 18: the label spans x 8 to 78, the bar 82 to 174 and
    // the value 178 to 222. When space runs short the label is served first, then the value, and
    // the bar can end with no width.
    const auto w = juce::jmax (width - 16.0f, 0.0f);
    const auto h = juce::jmax (height - 8.0f, 0.0f);
    const auto labelWidth = juce::jmin (w, 70.0f);
    const auto valueWidth = juce::jmin (w - labelWidth, 44.0f);

    return {{8.0f, 4.0f, labelWidth, h},
            {8.0f + w - valueWidth, 4.0f, valueWidth, h},
            {labelWidth + 12.0f, 9.0f, juce::jmax (w - labelWidth - valueWidth - 8.0f, 0.0f),
             juce::jmax (h - 10.0f, 0.0f)}};
}

bool amountAtX (juce::Rectangle<float> bar, float x, float& amount) noexcept
{
    if (!(bar.getWidth() > 0.0f))
        return false;

    // For a bar from 82 to 174 the centre is 128, so x = 151 gives 23 / 46 = 0.5. A drag beyond
    // either end stays at -1 or 1.
    const auto a = (x - bar.getCentreX()) / (bar.getWidth() / 2.0f);
    amount = roundAmountToHundredth (juce::jlimit (-1.0f, 1.0f, std::isfinite (a) ? a : 0.0f));
    return true;
}

AmountItem::AmountItem (const juce::String& labelText, juce::uint32 barColour, float initialAmount,
                        std::function<void (float)> onChange)
    : juce::PopupMenu::CustomComponent (false), onAmountChange (std::move (onChange)), label (labelText),
      colour (barColour), amount (initialAmount)
{
}

AmountItem::~AmountItem() = default;

void AmountItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 230;
    idealHeight = 26;
}

void AmountItem::paint (juce::Graphics& g)
{
    const auto layout = amountItemLayout ((float) getWidth(), (float) getHeight());
    // Kept for the mouse handlers, so a press is measured against the bar as last drawn.
    bar = layout.bar;

    g.setColour (juce::Colour (0xBFFFFFFF));
    g.setFont (juce::Font (12.0f));
    g.drawText (label, layout.label, juce::Justification::centredLeft, true);
    g.drawText (macroAmountText (amount), layout.value, juce::Justification::centredRight, true);

    g.setColour (juce::Colour (0xFF0B0B10));
    g.fillRoundedRectangle (bar, 3.0f);

    const auto cx = bar.getCentreX();
    // A negative amount puts end left of the centre, which is why the fill sorts the two: -0.5 on
    // a 92 px bar centred at 128 fills 105 to 128.
    const auto end = cx + bar.getWidth() * amount / 2.0f;
    g.setColour (juce::Colour (colour));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (cx, end), bar.getY(), juce::jmax (cx, end),
                                                            bar.getBottom()));

    if (bar.getHeight() > 0.0f)
    {
        g.setColour (juce::Colour (0x66FFFFFF));
        g.fillRect (juce::Rectangle<float> (std::floor (cx), bar.getY(), 1.0f, bar.getHeight()));
    }
}

void AmountItem::mouseDown (const juce::MouseEvent& e)
{
    setFromX (e.position.x);
}

void AmountItem::mouseDrag (const juce::MouseEvent& e)
{
    setFromX (e.position.x);
}

void AmountItem::mouseDoubleClick (const juce::MouseEvent&)
{
    // The presses of the double-click have already set an amount from their position; this
    // replaces it with 0.
    changeTo (0.0f);
}

void AmountItem::setFromX (float x)
{
    // The bar is laid out by paint; a press before the first paint finds it from the size.
    if (bar.isEmpty())
        bar = amountItemLayout ((float) getWidth(), (float) getHeight()).bar;

    if (float newAmount = 0.0f; amountAtX (bar, x, newAmount))
        changeTo (newAmount);
}

void AmountItem::changeTo (float newAmount)
{
    // Stored before the callback, so getAmount already returns the new value inside it. The
    // callback runs on each press and drag step, even when the amount stays the same.
    amount = newAmount;
    repaint();

    if (onAmountChange)
        onAmountChange (amount);
}

} // namespace kolvaray::ui

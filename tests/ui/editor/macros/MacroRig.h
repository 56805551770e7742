/*
 * Gives the macro tests a live processor and the means to arrange, read and undo its stored state.
 * SetUp strips the tree and clears the undo history as its last act, so undoSteps() counts what
 * the test itself does. The trees handed out are juce::ValueTree handles onto shared data, so an
 * edit through one shows in the others. The menu helpers read a juce::PopupMenu as data, without
 * showing it.
 */
#pragma once

#include "ui/UiHarness.h"

#include "processor/HostParameters.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include <functional>
#include <memory>

namespace kolvaray::testing
{

// A real processor whose ENGINE tree starts with no bands, macro links, names or "macrosAlive" and whose macros
// are at 0, with an empty undo history, so that every edit meets the processor's own undo session. Links and bands
// made here are stored state (no undo).
class MacroRigTest : public UiTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<KolvaRayProcessor>();
        // Lets work queued during construction land now, before the tree is stripped, not on top
        // of the result.
        dispatchPendingMessages();

        auto tree = engine();

        for (int i = 0; i < kNumHostMacros; ++i)
        {
            tree.removeProperty ("m" + juce::String (i + 1) + "Name", nullptr);
            macroParameter (i).setValueNotifyingHost (0.0f);
        }

        tree.removeProperty ("macrosAlive", nullptr);

        for (auto scene : {sceneD(), sceneE()})
        {
            // Counts down because removeChild moves the later children up by one: counting up
            // would skip the second of two neighbouring bands.
            for (int c = scene.getNumChildren(); --c >= 0;)
                if (scene.getChild (c).hasType ("BAND"))
                    scene.removeChild (c, nullptr);

            for (auto channel : scene)
                for (int c = channel.getNumChildren(); --c >= 0;)
                    if (channel.getChild (c).hasType ("MOD"))
                        channel.removeChild (c, nullptr);
        }

        dispatchPendingMessages();
        // Comes after the dispatch so that undo entries made by late-delivered changes go too.
        processor->undoManager.clearUndoHistory();
    }

    void TearDown() override
    {
        dismissMenus();
        dispatchPendingMessages();
        processor.reset();
    }

    juce::ValueTree engine() { return processor->getEngineTree(); }
    juce::ValueTree sceneD() { return processor->getScene (0); }
    juce::ValueTree sceneE() { return processor->getScene (1); }
    juce::ValueTree masterD() { return sceneD().getChildWithName ("MASTER"); }
    juce::ValueTree masterE() { return sceneE().getChildWithName ("MASTER"); }

    // Asks the processor at each call, so a caller follows the tree even if the processor swaps
    // it. The captured pointer is raw: call this before TearDown, not after.
    std::function<juce::ValueTree()> treeGetter()
    {
        return [p = processor.get()] { return p->getEngineTree(); };
    }

    juce::RangedAudioParameter& macroParameter (int index)
    {
        return *processor->parameters.getParameter (macroParameterId (index));
    }

    float macroValue (int index) { return macroParameter (index).getValue(); }

    // macroNumber counts from 1, while macroParameter() counts from 0: number 7 belongs to index
    // 6. The returned handle can be passed to removeChild to take the link out again.
    static juce::ValueTree link (juce::ValueTree channel, int macroNumber, const juce::String& id, double amount)
    {
        juce::ValueTree mod ("MOD");
        mod.setProperty ("m", macroNumber, nullptr);
        mod.setProperty ("id", id, nullptr);
        mod.setProperty ("amt", amount, nullptr);
        channel.appendChild (mod, nullptr);
        return mod;
    }

    static juce::ValueTree addBand (juce::ValueTree scene, int slot, double lo)
    {
        juce::ValueTree band ("BAND");
        band.setProperty ("slot", slot, nullptr);
        band.setProperty ("lo", lo, nullptr);
        band.setProperty ("hi", lo * 2.0, nullptr);
        scene.appendChild (band, nullptr);
        return band;
    }

    int undoSteps() const { return processor->undoManager.getUndoDescriptions().size(); }

    void undoAll()
    {
        while (processor->undoManager.canUndo())
            processor->undoManager.undo();
    }

    // One line per item: "id text", "(off)" after a disabled one, "(custom)" after a custom item, "> text" for a
    // submenu, "---" for a separator.
    static juce::StringArray describeMenu (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;

        // The iterator stays on the top level here, so a submenu shows as one line and its items
        // do not.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                lines.add ("---");
            else if (item.subMenu != nullptr)
                lines.add ("> " + item.text);
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)") +
                           (item.customComponent != nullptr ? " (custom)" : ""));
        }

        return lines;
    }

    // The result belongs to the menu and must not outlive it; null when no submenu has exactly
    // this name.
    static const juce::PopupMenu* submenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == name)
                return it.getItem().subMenu.get();

        return nullptr;
    }

    static ui::AmountItem* amountItemOf (const juce::PopupMenu& menu)
    {
        // dynamic_cast turns a null customComponent into null, so plain items are passed over.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto* item = dynamic_cast<ui::AmountItem*> (it.getItem().customComponent.get()))
                return item;

        return nullptr;
    }

    std::unique_ptr<KolvaRayProcessor> processor;
};

} // namespace kolvaray::testing

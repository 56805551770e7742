/*
 * Drives a complete editor in a desktop window with simulated clicks and key presses, on top of a
 * real processor. The fixture builds editor, host window and pointer in that order and takes them
 * down in reverse. Tests act through the pointer or pressKey and then read the result from the
 * editor's getters or the parameters. Call-outs close through the message queue, so tests that
 * expect one to be gone run the queue first.
 */
#include "ui/ProcessorWidgetRig.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "ui/cards/drive/AmpCard.h"
#include "ui/cards/drive/DistCard.h"
#include "ui/editor/window/KolvaRayEditor.h"
#include "ui/engine/chain/ChainOps.h"

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::Pointer;
    using testing::pressKey;
    using Key = juce::KeyPress;
    using Mods = juce::ModifierKeys;

    // The text character is left at 0, so these keys are described by key code and modifiers
    // alone.
    const Key ctrlZ ('z', Mods::ctrlModifier, 0);
    const Key ctrlY ('y', Mods::ctrlModifier, 0);
    const Key ctrlShiftZ ('z', Mods::ctrlModifier | Mods::shiftModifier, 0);
    const Key shiftZ ('z', Mods::shiftModifier, 0);
    const Key escape (Key::escapeKey);

    TEST (EditorKeys, UndoRedoAndEscapeAreTheWindowsOwn)
    {
        using Command = KolvaRayEditor::KeyCommand;

        struct Case
        {
            Key key;
            Command command;
        };

        // Modifiers have to match exactly: Ctrl+Alt+Z is not undo, and Escape with Shift or Ctrl
        // is not Escape. The case of the key code does not matter, as 'Z' with Ctrl alone is still
        // undo and only the Shift modifier turns it into redo.
        for (const auto& c :
             {Case{ctrlZ, Command::undo}, Case{Key ('Z', Mods::ctrlModifier, 0), Command::undo},
              Case{ctrlY, Command::redo}, Case{ctrlShiftZ, Command::redo}, Case{shiftZ, Command::none},
              Case{Key ('z', 0, 0), Command::none},
              Case{Key ('z', Mods::altModifier | Mods::ctrlModifier, 0), Command::none}, Case{escape, Command::escape},
              Case{Key (Key::escapeKey, Mods::shiftModifier, 0), Command::none},
              Case{Key (Key::escapeKey, Mods::ctrlModifier, 0), Command::none}})
            EXPECT_EQ (KolvaRayEditor::commandFor (c.key), c.command) << c.key.getTextDescription();
    }

    class EditorDesktop : public testing::ProcessorWidgetTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first because it provides the processor that the editor is
            // built on.
            ProcessorWidgetTest::SetUp();
            editor = std::make_unique<KolvaRayEditor> (*processor);
            // At 1000 x 620 the layout stands at scale 1, so fixed points such as the title's can
            // be given in design units.
            host = std::make_unique<DesktopHost> (*editor, 1000, 620);
            pointer = std::make_unique<Pointer> (*editor);
        }

        void TearDown() override
        {
            // The pointer and the host both refer to the editor, so they go before it. The queue
            // is then run while the processor still exists, so that anything the closing window
            // posted is handled before the base fixture tears down.
            pointer.reset();
            host.reset();
            editor.reset();
            dispatchPendingMessages();
            ProcessorWidgetTest::TearDown();
        }

        // A click on the window's own background (the title), which gives it the keyboard focus.
        void clickTitle() { pointer->click ({60.0f, 22.0f}); }

        // One undoable change of DRY/WET, as a dial drag makes it.
        void moveMix (float to)
        {
            // The gesture brackets make the change count as a single undo step. Tests that undo it
            // expect 100, the value mix starts with.
            auto& mix = parameter ("mix");
            mix.beginChangeGesture();
            mix.setValueNotifyingHost (mix.convertTo0to1 (to));
            mix.endChangeGesture();
        }

        juce::Point<float> centreOf (juce::Component& child)
        {
            // Converts from the child's own coordinates, including any transform on it. Taking the
            // child's bounds directly would miss for children that keep their design size and are
            // scaled by a transform.
            return editor->getLocalArea (&child, child.getLocalBounds().toFloat()).getCentre();
        }

        std::unique_ptr<KolvaRayEditor> editor;
        std::unique_ptr<DesktopHost> host;
        std::unique_ptr<Pointer> pointer;
    };

    TEST_F (EditorDesktop, CtrlZUndoesAndCtrlYOrCtrlShiftZRedo)
    {
        moveMix (40.0f);
        // Exactly one step must exist, otherwise the single Ctrl+Z below would not have to land on
        // 100.
        ASSERT_EQ (undoSteps(), 1);
        clickTitle();

        EXPECT_TRUE (pressKey (*editor, ctrlZ));
        EXPECT_FLOAT_EQ (plain ("mix"), 100.0f);

        EXPECT_TRUE (pressKey (*editor, ctrlY));
        EXPECT_FLOAT_EQ (plain ("mix"), 40.0f);

        // Undoes again so that the second redo shortcut has something to bring back.
        EXPECT_TRUE (pressKey (*editor, ctrlZ));
        EXPECT_TRUE (pressKey (*editor, ctrlShiftZ));
        EXPECT_FLOAT_EQ (plain ("mix"), 40.0f);

        // False means the key was not consumed, and the value must stay as it was.
        EXPECT_FALSE (pressKey (*editor, shiftZ));
        EXPECT_FLOAT_EQ (plain ("mix"), 40.0f);
    }

    TEST_F (EditorDesktop, TheShortcutsWorkAfterAClickOnAnyChild)
    {
        moveMix (25.0f);
        pointer->click (centreOf (editor->getStatusStrip()));
        // The argument false asks for focus on the editor itself, not on a child. The clicked
        // strip must not keep the focus, or key presses would go there first.
        EXPECT_TRUE (editor->hasKeyboardFocus (false));
        EXPECT_TRUE (pressKey (*editor, ctrlZ));
        EXPECT_FLOAT_EQ (plain ("mix"), 100.0f);
    }

    TEST_F (EditorDesktop, EscapeClosesTheMacrosPopoverOnlyOnTheEyePage)
    {
        clickTitle();
        EXPECT_FALSE (pressKey (*editor, escape)); // nothing to close: passed on

        // Opened directly rather than by a click, so only the handling of Escape is under test.
        editor->setMacrosOpen (true);
        EXPECT_TRUE (pressKey (*editor, escape));
        EXPECT_FALSE (editor->getMacroStrip().open);

        editor->showEnginePage (true);
        editor->setMacrosOpen (true);
        // On the ENGINE page the key is passed on and the open flag survives, even though the same
        // call closed the popover on the eye page.
        EXPECT_FALSE (pressKey (*editor, escape));
        EXPECT_TRUE (editor->getMacroStrip().open);
    }

    TEST_F (EditorDesktop, AClickOutsideThePopoverClosesItAndTheMacrosButtonTogglesItOnce)
    {
        auto& button = editor->getMacrosButton();

        pointer->click (centreOf (button));
        EXPECT_TRUE (editor->getMacroStrip().open);
        EXPECT_TRUE (button.isLit());

        // This click is both outside the popover and on its button. It must close the popover
        // once; if both reactions ran, the second would open it again.
        pointer->click (centreOf (button));
        EXPECT_FALSE (editor->getMacroStrip().open);
        EXPECT_FALSE (button.isLit());

        pointer->click (centreOf (button));
        ASSERT_TRUE (editor->getMacroStrip().open);
        clickTitle();
        EXPECT_FALSE (editor->getMacroStrip().open);
    }

    TEST_F (EditorDesktop, ThePageSwitchChangesThePage)
    {
        auto& toggle = editor->getViewToggle();
        const auto area = editor->getLocalArea (&toggle, toggle.getLocalBounds().toFloat());

        // The switch reacts to the side that is hit, so the click lands 12 pixels inside its right
        // edge for the ENGINE page and, further down, 12 pixels inside the left edge to come back.
        pointer->click ({area.getRight() - 12.0f, area.getCentreY()});
        EXPECT_TRUE (editor->isEnginePageShown());
        EXPECT_TRUE (editor->getEngineView().isVisible());

        pointer->click ({area.getX() + 12.0f, area.getCentreY()});
        EXPECT_FALSE (editor->isEnginePageShown());
        EXPECT_TRUE (editor->getReactorFace().isVisible());
    }

    TEST_F (EditorDesktop, TimersStopWhileTheWindowIsHidden)
    {
        auto& face = editor->getReactorFace();
        // Checks the running state first, as the stopped state below would prove nothing for
        // timers that never started.
        EXPECT_TRUE (editor->isPolling());
        EXPECT_TRUE (face.isAnimating());
        EXPECT_TRUE (editor->getInMeter().isPolling());
        EXPECT_TRUE (editor->getStatusStrip().isPolling());

        host->window().setVisible (false);
        EXPECT_FALSE (editor->isPolling());
        EXPECT_FALSE (face.isAnimating());
        EXPECT_FALSE (editor->getInMeter().isPolling());
        EXPECT_FALSE (editor->getOutMeter().isPolling());
        EXPECT_FALSE (editor->getStatusStrip().isPolling());

        // Switching pages meanwhile keeps the face still until the window shows again.
        editor->showEnginePage (true);
        // Returning to the eye page is the step that could restart the animation, so the face is
        // checked right after it with the window still hidden.
        editor->showEnginePage (false);
        EXPECT_FALSE (face.isAnimating());

        host->window().setVisible (true);
        EXPECT_TRUE (editor->isPolling());
        EXPECT_TRUE (face.isAnimating());
        EXPECT_TRUE (editor->getInMeter().isPolling());
        EXPECT_TRUE (editor->getStatusStrip().isPolling());
        EXPECT_FALSE (editor->isEnginePageShown());

        // On the ENGINE page the face stays stopped when the window comes back.
        editor->showEnginePage (true);
        // Hiding and showing must restore the state that fits the page, not simply start
        // everything: the editor polls again, the face does not animate.
        host->window().setVisible (false);
        host->window().setVisible (true);
        EXPECT_FALSE (face.isAnimating());
        EXPECT_TRUE (editor->isPolling());
    }

    TEST_F (EditorDesktop, TheOversamplingCalloutOpensOnTheButtonAndClosesAfterAChoice)
    {
        auto* selector = editor->getOversampleSelector();
        // The getter returns a pointer because the selector is optional; the rest of the test
        // dereferences it.
        ASSERT_NE (selector, nullptr);

        pointer->click (centreOf (*selector));
        auto* box = editor->getOversampleBox();
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (selector->isOpen());
        ASSERT_NE (editor->getOversamplePanel(), nullptr);
        EXPECT_NE (dynamic_cast<ui::SettingsBoxLnF*> (&box->getLookAndFeel()), nullptr);

        // The window paints with the call-out over its labels.
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*editor)));

        auto& row = editor->getOversamplePanel()->getRow();
        // The choice areas are in the row's own coordinates, so the click goes through a pointer
        // made for the row instead of the editor's.
        Pointer rowPointer (row);
        rowPointer.click (row.choiceArea (3).getCentre());
        EXPECT_FLOAT_EQ (plain ("oversample"), 3.0f);

        // The box closes asynchronously. The second round handles messages that the first one may
        // have posted.
        dispatchPendingMessages();
        dispatchPendingMessages();
        EXPECT_EQ (editor->getOversampleBox(), nullptr);
        EXPECT_FALSE (selector->isOpen());
        processor->parameters.copyState(); // as JUCE's timer copies the values into the tree
        // The choice has reached the parameter but must leave nothing to undo. Without the copy
        // above, a step could still be waiting to be recorded and the zero would say little.
        EXPECT_EQ (undoSteps(), 0);
    }

    TEST_F (EditorDesktop, ASecondClickOnTheButtonClosesTheCallout)
    {
        auto* selector = editor->getOversampleSelector();
        pointer->click (centreOf (*selector));
        ASSERT_NE (editor->getOversampleBox(), nullptr);

        // With the box open, this click can dismiss it as an outside click and also press the
        // button. The two together must end closed, not closed and opened again.
        pointer->click (centreOf (*selector));
        dispatchPendingMessages();
        dispatchPendingMessages();
        EXPECT_EQ (editor->getOversampleBox(), nullptr);
        EXPECT_FALSE (selector->isOpen());
    }

    TEST_F (EditorDesktop, AClickInsideTheCalloutLeavesItItsEscape)
    {
        pointer->click (centreOf (*editor->getOversampleSelector()));
        auto* panel = editor->getOversamplePanel();
        ASSERT_NE (panel, nullptr);

        // On the heading, above the choices: nothing chosen, the call-out stays.
        Pointer panelPointer (*panel);
        panelPointer.click ({20.0f, 8.0f});
        ASSERT_NE (editor->getOversampleBox(), nullptr);

        // The click before may have moved the focus into the call-out, and Escape must still be
        // consumed and close it. The parameter keeps its starting value of 1 because nothing was
        // chosen.
        EXPECT_TRUE (pressKey (*editor, escape));
        dispatchPendingMessages();
        dispatchPendingMessages();
        EXPECT_EQ (editor->getOversampleBox(), nullptr);
        EXPECT_FLOAT_EQ (plain ("oversample"), 1.0f);
    }

    TEST_F (EditorDesktop, TheSettingsCalloutShowsTheVersionUnderTheGear)
    {
        auto& gear = editor->getGearButton();
        pointer->click (centreOf (gear));
        auto* box = editor->getSettingsBox();
        ASSERT_NE (box, nullptr);

        auto* panel = dynamic_cast<ui::SettingsPanel*> (
            testing::findComponent (*box, [] (juce::Component& c) { return dynamic_cast<ui::SettingsPanel*> (&c); }));
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getVersionText(), KolvaRayEditor::versionText());
        EXPECT_EQ (panel->getWidth(), 300);

        // Brings the gear into editor coordinates before comparing it with the box, which must
        // start at or below the gear's lower edge and end inside the window.
        const auto gearArea = editor->getLocalArea (&gear, gear.getLocalBounds());
        EXPECT_GE (box->getY(), gearArea.getBottom());
        EXPECT_LE (box->getBottom(), editor->getHeight());

        pointer->click (centreOf (gear));
        dispatchPendingMessages();
        dispatchPendingMessages();
        EXPECT_EQ (editor->getSettingsBox(), nullptr);
    }

    // The DISTORT and AMP cards' spectrogram popup in the window: it takes the focus when it opens and keeps the
    // focus a click inside it gives it, so that Escape closes it; the window's shortcuts still pass through it.
    TEST_F (EditorDesktop, TheHarmonicPopupKeepsTheFocusAClickInsideGivesItForItsEscape)
    {
        struct Parts
        {
            ui::HarmonicPopup* popup = nullptr;
            ui::TextButton* button = nullptr;
        };

        // Finds the popup and its button behind the common card type. A card of another kind
        // yields two null pointers, which the assert in the loop catches before they are used.
        const auto partsOf = [] (ui::CardBody* body)
        {
            if (auto* dist = dynamic_cast<ui::CardOf<ui::DistCard>*> (body))
                return Parts{&dist->card.popup, &dist->card.spectrogramButton};
            if (auto* amp = dynamic_cast<ui::CardOf<ui::AmpCard>*> (body))
                return Parts{&amp->card.popup, &amp->card.spectrogramButton};
            return Parts{};
        };

        editor->showEnginePage (true);

        // Both kinds run in the same window, so a pass has to leave things as the next one needs
        // them: popup closed and mix back at 100.
        for (const int kind : {ModuleType::distort, ModuleType::amp})
        {
            SCOPED_TRACE (getModuleTypeInfo (kind).name);
            auto master = processor->getScene (0).getChildWithName (EngineIds::master);
            const auto id = eng::addComponent (master, false, kind);
            ASSERT_TRUE (id.isNotEmpty());
            // Lets the view take in the new module before its channel is opened by id. The round
            // after openChannel does the same for the card that is read next.
            dispatchPendingMessages();
            editor->getEngineView().openChannel (-1, id);
            dispatchPendingMessages();

            const auto parts = partsOf (editor->getEngineView().getChannelEditor().getPane().card);
            ASSERT_NE (parts.popup, nullptr);
            auto& popup = *parts.popup;

            pointer->click (centreOf (*parts.button));
            ASSERT_TRUE (popup.isShowing());
            EXPECT_TRUE (parts.button->lit);
            EXPECT_TRUE (popup.hasKeyboardFocus (false)) << "opening gives it the focus";

            clickTitle();
            EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "a click outside takes the focus back for the window";

            const auto plot = popup.getLayout().imageArea.getCentre();
            // The plot's centre is in popup coordinates, while the pointer works in the editor's,
            // so the point is converted first.
            pointer->click (editor->getLocalPoint (&popup, plot).toFloat());
            EXPECT_TRUE (popup.hasKeyboardFocus (false)) << "a click on its plot gives it the focus";

            // Drops whatever adding the module may have recorded, so Ctrl+Z can only take back the
            // mix change and cannot remove the card under test.
            processor->undoManager.clearUndoHistory();
            moveMix (40.0f);
            EXPECT_TRUE (pressKey (*editor, ctrlZ));
            EXPECT_FLOAT_EQ (plain ("mix"), 100.0f) << "Ctrl+Z passes through it to the window";
            EXPECT_TRUE (popup.isVisible());

            EXPECT_TRUE (pressKey (*editor, escape));
            EXPECT_FALSE (popup.isVisible());
            EXPECT_FALSE (parts.button->lit);

            // The focused popup has just been hidden. Keys must reach the window again without
            // another click.
            moveMix (40.0f);
            EXPECT_TRUE (pressKey (*editor, ctrlZ)) << "the window's keys work on once it closed";
            EXPECT_FLOAT_EQ (plain ("mix"), 100.0f);
        }
    }

    TEST_F (EditorDesktop, ClosingTheWindowWhileACalloutShowsDismissesIt)
    {
        pointer->click (centreOf (*editor->getOversampleSelector()));
        // SafePointers turn null when their component is deleted, so the test can watch both
        // objects beyond the life of the editor that opened them.
        juce::Component::SafePointer<juce::CallOutBox> box (editor->getOversampleBox());
        juce::Component::SafePointer<ui::OversamplePanel> panel (editor->getOversamplePanel());
        ASSERT_NE (box, nullptr);
        ASSERT_NE (panel, nullptr);

        // Same order as in TearDown, which later finds the pointers empty and has nothing left to
        // delete.
        pointer.reset();
        host.reset();
        editor.reset();

        // Until JUCE deletes the box its panel lives on, cut loose from the parameter and the window.
        if (panel != nullptr)
        {
            // An empty callback means that a late pick cannot reach the editor, which is already
            // destroyed.
            EXPECT_EQ (panel->onPicked, nullptr);
            // Changes the parameter behind the panel's back. The selection started at 1, so a
            // panel still attached would now show 0.
            setPlainWithoutHistory ("oversample", 0.0f);
            EXPECT_NE (panel->getRow().getSelected(), 0);
        }

        dispatchPendingMessages();
        dispatchPendingMessages();
        EXPECT_EQ (box, nullptr);
        EXPECT_EQ (panel, nullptr);
    }

} // namespace
} // namespace kolvaray

/*
 * Builds the plug-in window, lays its controls out at the current scale and keeps them in step
 * with the processor. The constructor creates and wires everything, then its setSize runs the
 * first resized, which places the controls from one set of layout inputs. From then on changes
 * arrive three ways: a 100 ms timer checks which output stage the state uses, the reactor face
 * reports eye moves that retint the shared palette, and a watcher starts or stops polling as the
 * window shows or hides. Page switches and stage changes call resized directly, because they move
 * controls without changing the window's size. The two call-outs live outside the window's
 * ownership, so they are held through SafePointers and cut loose in the destructor.
 */
#include "ui/editor/window/KolvaRayEditor.h"

#include "engine/model/EngineTree.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/toolkit/controls/ClickFocus.h"
#include "ui/toolkit/look/Look.h"

namespace
{
namespace layout = kolvaray::ui::editorlayout;
using Child = layout::Child;

const char* const inMeterText =
    "After the IN knob, into the engine. Sample peak (the largest sample). Red from 0 dBFS.";
// The OUT meter and the OUT dial each have two texts, because the order of the stages differs:
// with the legacy stage the ceiling follows OUT, with the current one OUT comes last.
// syncOutputStage swaps both together with the visible control.
const char* const outMeterLegacyText =
    "After LEVEL MATCH, OUT and the OUTPUT CEILING: exactly what the next plug-in receives. Sample peak (the largest "
    "sample, as a DAW's peak meter reads it); the CEILING is true peak, so this reads at or just under it. Red from "
    "0 dBFS.";
const char* const outMeterText = "After OUT: exactly what the next plug-in receives. Sample peak (the largest sample, "
                                 "as a DAW's peak meter reads it). Red from 0 dBFS; nothing after OUT limits it.";
const char* const outDialText = "OUT: the last thing the sound passes - a plain gain after the LIMITER, -24 to +24 dB. "
                                "Nothing after it limits. Double-click resets to 0 dB.";
const char* const outDialLegacyText =
    "OUT: gain after the chain and LEVEL MATCH, -24 to +24 dB, into the OUTPUT CEILING. Double-click resets to 0 dB.";

// Returns a reference so that the constructor's initialiser list can bind controls directly. The
// assertion exists only in debug builds, so an id passed here must be in the layout; an optional
// parameter such as oversample is looked up by pointer instead.
juce::RangedAudioParameter& parameterOf (KolvaRayProcessor& processor, const char* id)
{
    // The window binds only parameters that are always in the processor's layout.
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

// Reads the peak and clears it in one atomic step, so a peak stored by another thread between a
// read and a reset cannot be lost. Each call therefore returns the largest value kept since the
// previous call, and a second reader of the same atomic would take peaks away from the meter.
float takePeak (std::atomic<float>& peak)
{
    return peak.exchange (0.0f, std::memory_order_acq_rel);
}

// The functions capture the processor by reference and read it anew at each call, so the strip
// shows live values and must not outlive the processor.
kolvaray::ui::StatusStrip::Sources statusSources (KolvaRayProcessor& processor)
{
    return {[&processor] { return juce::jlimit (0.0, 1.0, processor.loadMeasurer.getLoadAsProportion()); },
            [&processor]
            {
                // The index is a power of two: 0 gives 1, 1 gives 2, 2 gives 4, and 3 or more
                // gives 8. A negative index reads as 1, which also keeps the shift count from
                // being negative.
                const int index = processor.activeOversamplingIndex.load (std::memory_order_relaxed);
                return index < 0 ? 1 : 1 << juce::jmin (index, 3);
            },
            [&processor] { return processor.getLatencySamples(); }, [&processor] { return processor.getSampleRate(); }};
}
} // namespace

// The watcher is declared after the members that followShowing touches, so they are already built
// when it starts and still alive when it is destroyed.
KolvaRayEditor::ShowingWatch::ShowingWatch (KolvaRayEditor& owner)
    : juce::ComponentMovementWatcher (&owner), editor (owner)
{
}

void KolvaRayEditor::ShowingWatch::componentPeerChanged()
{
    editor.followShowing();
}

void KolvaRayEditor::ShowingWatch::componentVisibilityChanged()
{
    editor.followShowing();
}

// Members are initialised in the header's order, not in the order written here; the palette is
// declared before the widgets that receive its address. In the body, the ceiling control and the
// limiter toggle must exist before syncOutputStage, and every control that resized dereferences
// must exist before setSize.
KolvaRayEditor::KolvaRayEditor (KolvaRayProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse), processor (processorToUse),
      reactorFace (parameterOf (processorToUse, kolvaray::HostParamIds::reactor)), engineView (processorToUse),
      presetBar (processorToUse), saveButton (&palette, "SAVE"),
      macroStrip (&palette, processorToUse.parameters, [&processorToUse] { return processorToUse.getEngineTree(); }),
      macrosButton (&palette), undoButtons (processorToUse.undoManager),
      inMeter ("IN", inMeterText, [&processorToUse] { return takePeak (processorToUse.inputPeak); }),
      outMeter ("OUT", outMeterLegacyText, [&processorToUse] { return takePeak (processorToUse.outputPeak); }),
      usesV144Output (processorToUse.stateUsesV144Output()), statusStrip (statusSources (processorToUse))
{
    // JUCE's own menus, tooltips and alert windows find glyphs on a machine with no fonts installed.
    kolvaray::look::useEmbeddedSansSerif (juce::LookAndFeel::getDefaultLookAndFeel());

    addAndMakeVisible (reactorFace);
    // Added hidden, because the window opens on the EYE page.
    addChildComponent (engineView);

    for (auto* child :
         std::initializer_list<juce::Component*>{&viewToggle, &presetBar, &saveButton, &gearButton, &macroStrip,
                                                 &macrosButton, &undoButtons, &inMeter, &outMeter, &statusStrip})
        addAndMakeVisible (child);

    // The window's shortcuts work after a click anywhere in it.
    setWantsKeyboardFocus (true);
    // The true asks for clicks on nested children as well. They reach mouseDown with
    // originalComponent naming the component that was hit.
    addMouseListener (this, true);

    levelMatchToggle = std::make_unique<kolvaray::ui::ParamIconToggle> (
        &palette, parameterOf (processor, kolvaray::HostParamIds::levelMatch), "Level match",
        "Keeps the output as loud as what came in, so you judge the tone, not the volume. It sits before the limiter "
        "and OUT, so OUT still trims after it.");
    addAndMakeVisible (*levelMatchToggle);

    ceilingControl = std::make_unique<kolvaray::ui::CeilingControl> (
        &palette, parameterOf (processor, kolvaray::HostParamIds::outCeiling),
        parameterOf (processor, kolvaray::HostParamIds::outCeilingOn));
    limiterToggle = std::make_unique<kolvaray::ui::LimiterToggle> (
        &palette, parameterOf (processor, kolvaray::HostParamIds::outCeilingOn));
    // Both output controls exist for the window's whole life and start hidden; syncOutputStage
    // shows the one that fits the state.
    addChildComponent (*ceilingControl);
    addChildComponent (*limiterToggle);

    // Without this parameter the selector stays null, so layout, retinting and the call-out each
    // test for it.
    if (auto* oversample = processor.parameters.getParameter (kolvaray::HostParamIds::oversample))
    {
        oversampleSelector = std::make_unique<kolvaray::ui::OversampleSelector> (&palette, *oversample);
        oversampleSelector->onClick = [this] { openOversamplingCallout(); };
        addAndMakeVisible (*oversampleSelector);
    }

    setupDial (mixDial, kolvaray::HostParamIds::mix, mixAttachment);
    setupDial (inDial, kolvaray::HostParamIds::inGain, inAttachment);
    setupDial (outDial, kolvaray::HostParamIds::outGain, outAttachment);
    mixDial.setTooltip ("DRY/WET: the whole plug-in against the untouched input. A channel's BLEND mixes only that "
                        "channel. Double-click resets to 100%.");
    inDial.setTooltip ("IN: gain into the plug-in, -24 to +24 dB, before the engine - drive it harder or softer. "
                       "Double-click resets to 0 dB.");

    // The dials have no text box of their own; the window draws the value beside each one, so a
    // change has to repaint that part of the window.
    for (auto* dial : {&mixDial, &inDial, &outDial})
        dial->onValueChange = [this, dial]
        { repaint ((dialValueArea (*dial) * scale()).getSmallestIntegerContainer()); };

    // Forced, because usesV144Output was already set from the state in the initialiser list and an
    // ordinary call could find nothing changed and return before showing a control. The width is
    // still 0 here, so no layout runs yet.
    syncOutputStage (true);
    startTimer (timerMs);

    viewToggle.onChange = [this] (bool engine) { showEnginePage (engine); };
    macrosButton.onClick = [this] { setMacrosOpen (!macroStrip.open); };
    // The button's light follows the strip's own report rather than the click, so it also goes out
    // when the strip is closed by Escape or by a click elsewhere.
    macroStrip.onOpenChanged = [this] (bool open) { macrosButton.setLit (open); };
    saveButton.onClick = [this] { presetBar.openSaveDialog(); };
    saveButton.setTooltip ("Save this sound as a preset of your own (it appears under User in the preset list).");
    gearButton.setTooltip ("About: the maker and the version of this plug-in.");
    gearButton.onClick = [this] { openSettingsCallout(); };

    // The window covers itself with opaque pixels, so the plug-in wrapper around it paints nothing under each
    // repaint; the face covers its page likewise (the window leaves the page's area to it).
    setOpaque (true);
    reactorFace.setOpaque (true);
    reactorFace.outputScope = &processor.outputScope;
    reactorFace.sampleRateSource = [this] { return processor.getSampleRate(); };
    reactorFace.onEyeMoved = [this] { updateEyeTint(); };

    setSize (layout::designWidth, layout::designHeight);
    setResizable (true, true);
    setResizeLimits (layout::minWidth, layout::minHeight, layout::maxWidth, layout::maxHeight);
    getConstrainer()->setFixedAspectRatio (layout::aspectRatio);
    // Passes the size just set through the limits and the fixed aspect ratio, which were installed
    // after setSize.
    setBoundsConstrained (getBounds());
}

// A call-out launched asynchronously is not owned by its parent and can outlive this window, so
// whatever it holds that points back here is removed first.
KolvaRayEditor::~KolvaRayEditor()
{
    stopTimer();

    if (auto* panel = oversamplePanel.getComponent())
    {
        panel->getRow().detach();
        // The callback captures this window, while the panel lives on until its box is deleted.
        panel->onPicked = nullptr;
    }

    if (auto* box = oversampleBox.getComponent())
    {
        // The listener is a member of the window, so it has to be unregistered before the box can
        // report its own deletion to it.
        box->removeComponentListener (&osBoxWatch);
        osBoxWatch.onGone = nullptr;
        // The box uses a look-and-feel that is a member of this window, so it must let go before
        // that member is destroyed. The dismissal itself only completes later, from the message
        // loop.
        box->setLookAndFeel (nullptr);
        box->dismiss();
    }

    if (auto* box = settingsBox.getComponent())
    {
        box->setLookAndFeel (nullptr);
        box->dismiss();
    }

    // The dials' look-and-feel is declared after them and so is destroyed before them; they must
    // release it here.
    for (auto* dial : {&mixDial, &inDial, &outDial})
        dial->setLookAndFeel (nullptr);
}

juce::String KolvaRayEditor::versionText()
{
    return KOLVARAY_VERSION_STRING;
}

juce::Slider& KolvaRayEditor::getDial (kolvaray::ui::FooterDial dial) noexcept
{
    switch (dial)
    {
        case kolvaray::ui::FooterDial::mix:
            return mixDial;
        case kolvaray::ui::FooterDial::in:
            return inDial;
        case kolvaray::ui::FooterDial::out:
            break;
    }

    return outDial;
}

// Can be run again on the same dial: the old attachment is dropped before a new one is made, so
// two never drive one slider. If the parameter is missing, the slot stays empty and the dial is
// shown unbound.
void KolvaRayEditor::setupDial (juce::Slider& dial, const char* parameterId, std::unique_ptr<SliderAttachment>& slot)
{
    dial.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    dial.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    if (&dial.getLookAndFeel() != &barDialLnF)
        dial.setLookAndFeel (&barDialLnF);

    addAndMakeVisible (dial);

    // The attachment also makes a double-click return the dial to the parameter's default.
    slot.reset();

    if (processor.parameters.getParameter (parameterId) != nullptr)
        slot = std::make_unique<SliderAttachment> (processor.parameters, parameterId, dial);
}

// resized builds this once and hands it to each place call, so all children are laid out from the
// same state. usesV144Output must therefore be up to date before resized runs.
layout::Inputs KolvaRayEditor::layoutInputs() const noexcept
{
    layout::Inputs inputs;
    inputs.usesV144Output = usesV144Output;
    inputs.hasOversampleSelector = oversampleSelector != nullptr;
    inputs.oversampleWidth = layout::measureOversampleWidth();
    inputs.macrosWidth = layout::measureMacrosWidth();
    return inputs;
}

// Places a child in one of two ways. A transformed child keeps its design size as its bounds, at
// the origin, and the transform carries both position and scale, so its own coordinates stay in
// design units. The others get real scaled pixel bounds and have to scale their own drawing.
void KolvaRayEditor::place (juce::Component& child, Child which, float s, const layout::Inputs& inputs)
{
    const auto design = layout::designRect (which, inputs);

    if (layout::isTransformed (which))
    {
        child.setBounds (0, 0, juce::roundToInt (design.getWidth()), juce::roundToInt (design.getHeight()));
        child.setTransform (layout::placementTransform (design, s));
    }
    else
    {
        child.setBounds (layout::scaledBounds (design, s));
    }
}

void KolvaRayEditor::resized()
{
    const float s = scale();
    const auto inputs = layoutInputs();

    place (reactorFace, Child::reactorFace, s, inputs);
    place (engineView, Child::engineView, s, inputs);
    place (viewToggle, Child::viewToggle, s, inputs);

    // The strip is a popover over the EYE page and docked on the ENGINE page. Setting the mode
    // here is why showEnginePage has to call resized.
    macroStrip.setPopoverMode (!enginePageShown);
    macroStrip.place (s, layout::headerHeight);

    place (mixDial, Child::mixDial, s, inputs);
    place (inDial, Child::inDial, s, inputs);
    place (outDial, Child::outDial, s, inputs);
    place (inMeter, Child::inMeter, s, inputs);
    place (outMeter, Child::outMeter, s, inputs);
    place (*levelMatchToggle, Child::levelMatchToggle, s, inputs);

    if (oversampleSelector != nullptr)
        place (*oversampleSelector, Child::oversampleSelector, s, inputs);

    place (macrosButton, Child::macrosButton, s, inputs);
    place (*ceilingControl, Child::ceilingControl, s, inputs);
    place (*limiterToggle, Child::limiterToggle, s, inputs);
    place (statusStrip, Child::statusStrip, s, inputs);
    place (presetBar, Child::presetBar, s, inputs);
    place (undoButtons, Child::undoButtons, s, inputs);
    place (saveButton, Child::saveButton, s, inputs);
    place (gearButton, Child::gearButton, s, inputs);
}

// Shared by page switches and by followShowing, so the face's visibility always combines both
// conditions.
void KolvaRayEditor::applyPageVisibility()
{
    engineView.setVisible (enginePageShown);
    // A hidden face stops its animation, so it stays hidden while the window does.
    reactorFace.setVisible (!enginePageShown && windowShowing);
    macrosButton.setVisible (!enginePageShown);
}

void KolvaRayEditor::showEnginePage (bool engine)
{
    if (engine && !enginePageShown)
    {
        // The eye is rounded to whole percent before its side is read: 0.37 gives 37 and sets edit
        // to 1, -0.37 gives -37 and sets it to 0, while 0.004 rounds to 0 and leaves the property
        // as it was. This runs only on the way from the EYE page to the ENGINE page, so a repeated
        // call cannot overwrite a later choice.
        if (const int v = juce::roundToInt (reactorFace.eye() * 100.0f); v != 0)
        {
            // Following the eye into the page is no edit of the user's: no undo step.
            processor.getEngineTree().setProperty (kolvaray::EngineIds::edit, v > 0 ? 1 : 0, nullptr);
            engineView.refreshScene();
        }
    }

    enginePageShown = engine;
    applyPageVisibility();

    // The page can also be switched by a direct call rather than through the toggle, so the toggle
    // is brought into line here. Assigning the field does not fire onChange, so there is no loop.
    if (viewToggle.showingEngine != engine)
    {
        viewToggle.showingEngine = engine;
        viewToggle.repaint();
    }

    resized();
    repaint();
}

void KolvaRayEditor::setMacrosOpen (bool open)
{
    // In popover mode the strip slides and fades; docked, it jumps.
    macroStrip.setOpen (open);
}

void KolvaRayEditor::mouseDown (const juce::MouseEvent& e)
{
    if (macroStrip.open && !enginePageShown)
    {
        auto* clicked = e.originalComponent;
        const bool inStrip = clicked == &macroStrip || macroStrip.isParentOf (clicked);

        // The MACROS button is left out because its own onClick toggles the strip: closing it here
        // on the press would make that click open it again.
        if (!inStrip && clicked != &macrosButton)
            setMacrosOpen (false);
    }

    // A call-out keeps the focus it took, for its Escape.
    const auto inCallout = [clicked = e.originalComponent] (juce::Component* box)
    { return box != nullptr && (box == clicked || box->isParentOf (clicked)); };

    // So does a panel with keys of its own (a card's spectrogram popup) when the click is inside it.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // A focused text editor keeps the keyboard, so a click elsewhere does not end the typing. In
    // the remaining cases the window takes the focus, which is what lets keyPressed receive the
    // shortcuts.
    if (dynamic_cast<juce::TextEditor*> (focused) == nullptr &&
        !kolvaray::ui::keepsFocusForClick (focused, e.originalComponent) && !inCallout (oversampleBox.getComponent()) &&
        !inCallout (settingsBox.getComponent()))
        grabKeyboardFocus();
}

KolvaRayEditor::KeyCommand KolvaRayEditor::commandFor (const juce::KeyPress& key)
{
    // This is Ctrl on Windows and Linux and Cmd on macOS. The zero text character in the key
    // presses below matches any character, so only key and modifiers count.
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
        return KeyCommand::escape;

    if (key == juce::KeyPress ('z', command, 0))
        return KeyCommand::undo;

    if (key == juce::KeyPress ('y', command, 0) || key == juce::KeyPress ('z', command | shift, 0))
        return KeyCommand::redo;

    return KeyCommand::none;
}

// Returning true consumes the key; false lets it travel on. Escape is consumed only when it closes
// the popover, while undo and redo are consumed even when there is nothing left to undo or redo.
bool KolvaRayEditor::keyPressed (const juce::KeyPress& key)
{
    switch (commandFor (key))
    {
        case KeyCommand::escape:
            if (macroStrip.open && !enginePageShown)
            {
                setMacrosOpen (false);
                return true;
            }
            return false;
        case KeyCommand::undo:
            processor.undoManager.undo();
            return true;
        case KeyCommand::redo:
            processor.undoManager.redo();
            return true;
        case KeyCommand::none:
            break;
    }

    return false;
}

// Unforced, so a tick costs two flag comparisons unless the state's output-stage marks have
// changed since the last one.
void KolvaRayEditor::timerCallback()
{
    syncOutputStage (false);
}

void KolvaRayEditor::followShowing()
{
    const bool showing = isShowing();

    // The watcher's two callbacks can both report the same change, so only a real transition
    // passes. windowShowing starts out true, matching the timer the constructor starts; if the
    // window turns out not to be showing, the first report stops the polling.
    if (showing == windowShowing)
        return;

    windowShowing = showing;

    for (auto* meter : {&inMeter, &outMeter})
        meter->setPolling (showing);

    statusStrip.setPolling (showing);
    applyPageVisibility();

    if (showing)
    {
        // The timer was stopped while the window was hidden, so a state loaded meanwhile is caught
        // up with at once instead of a tick later.
        syncOutputStage (false);
        startTimer (timerMs);
    }
    else
    {
        stopTimer();
    }
}

void KolvaRayEditor::syncOutputStage (bool force)
{
    const bool current = processor.stateUsesV144Output();
    const bool legacy = !processor.stateUsesV13Limiter();

    if (!force && current == usesV144Output && legacy == legacyCeilingGuard)
        return;

    // Kept because the member is overwritten next, and only a change of stage moves controls. A
    // change of the legacy guard alone updates the ceiling control and the texts without a new
    // layout.
    const bool previous = usesV144Output;
    usesV144Output = current;
    legacyCeilingGuard = legacy;

    ceilingControl->setVisible (!current);
    limiterToggle->setVisible (current);
    ceilingControl->setLegacyGuard (legacy);
    ceilingControl->updateTooltip();

    outDial.setTooltip (current ? outDialText : outDialLegacyText);
    outMeter.description = current ? outMeterText : outMeterLegacyText;

    if (current != previous && getWidth() >= 1)
    {
        resized();
        // The footer is 56 units high in a design 1000 wide, so a 1500 pixel window gives 84, plus
        // 1 for a row partly covered through rounding. The whole band is repainted because the
        // window itself draws the dial values there, and these move with the OUT dial.
        const int footer = juce::jmin (getHeight(), juce::roundToInt (56.0f * (float) getWidth() / 1000.0f) + 1);
        repaint (0, getHeight() - footer, getWidth(), footer);
    }
}

void KolvaRayEditor::updateEyeTint()
{
    const auto tint = kolvaray::ui::eyeTint (reactorFace.eye());

    if (tint != viewToggle.tint)
    {
        // Of the header only the subtitle shows the tint.
        if (!enginePageShown)
            repaint (subtitleArea());

        viewToggle.tint = tint;
        viewToggle.repaint();
        palette.ice = tint;
        // Every widget that takes its accent from the palette, the limiter toggle and the macros among them.
        for (auto* widget : std::initializer_list<juce::Component*>{
                 &presetBar, levelMatchToggle.get(), ceilingControl.get(), limiterToggle.get(),
                 oversampleSelector.get(), &macrosButton, &macroStrip})
            if (widget != nullptr)
                widget->repaint();
    }

    // The dials take their accent from their look-and-feel, a separate copy of the tint, so it is
    // compared and updated on its own.
    if (tint != barDialLnF.accent)
    {
        barDialLnF.accent = tint;

        for (auto* dial : {&mixDial, &inDial, &outDial})
            dial->repaint();
    }
}

juce::Rectangle<int> KolvaRayEditor::subtitleArea() const
{
    // Rounds outward so that partly covered edge pixels are repainted too: a span from 10.4 to
    // 20.2 becomes 10 to 21.
    return (kolvaray::ui::subtitleRect() * scale()).getSmallestIntegerContainer();
}

void KolvaRayEditor::openOversamplingCallout()
{
    auto* oversample = processor.parameters.getParameter (kolvaray::HostParamIds::oversample);

    if (oversampleSelector == nullptr || oversample == nullptr)
        return;

    // A second click on the selector closes the open box. The SafePointer turns null once the box
    // is deleted, however it was closed, so the next click opens a new one.
    if (auto* box = oversampleBox.getComponent())
    {
        box->dismiss();
        return;
    }

    auto panel = std::make_unique<kolvaray::ui::OversamplePanel> (&palette, *oversample, scale());
    panel->onPicked = [this]
    {
        // The pick comes from the panel inside the box, so the dismissal is posted to run after
        // that callback has returned. The posted function carries only a SafePointer, not the
        // window, and does nothing if the box has gone by then.
        juce::Component::SafePointer<juce::CallOutBox> box (oversampleBox);
        juce::MessageManager::callAsync (
            [box]
            {
                if (auto* shown = box.getComponent())
                    shown->dismiss();
            });
    };
    // Taken before the move below, which hands the panel over to the box and leaves the unique_ptr
    // empty.
    oversamplePanel = panel.get();

    // In the window's coordinates, because the window is passed as the box's parent.
    const auto target = getLocalArea (oversampleSelector.get(), oversampleSelector->getLocalBounds());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (panel), target, this);
    oversampleBox = &box;
    box.setLookAndFeel (&settingsBoxLnF);

    oversampleSelector->setOpen (true);

    // Tied to the box's deletion rather than to a pick, so the selector also returns to its closed
    // look after Escape or a click outside.
    osBoxWatch.onGone = [this]
    {
        if (oversampleSelector != nullptr)
            oversampleSelector->setOpen (false);
    };
    box.addComponentListener (&osBoxWatch);
}

void KolvaRayEditor::openSettingsCallout()
{
    if (auto* box = settingsBox.getComponent())
    {
        box->dismiss();
        return;
    }

    const auto gear = getLocalArea (&gearButton, gearButton.getLocalBounds());
    auto panel = std::make_unique<kolvaray::ui::SettingsPanel> (&palette, scale(), versionText());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (panel), gear, this);
    settingsBox = &box;
    box.setLookAndFeel (&settingsBoxLnF);

    // Restricts the box to the part of the window under the gear, so it opens downwards. With the
    // gear ending at y = 50 in a window 620 high, the box may use 52 to 620; the jmax keeps the
    // height from going negative in a very low window.
    const int below = gear.getBottom() + 2;
    box.updatePosition (gear, {0, below, getWidth(), juce::jmax (0, getHeight() - below)});
}

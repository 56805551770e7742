/*
 * Draws and runs the amp card: choosers, knobs, a response plot with level meters, and a
 * spectrogram popup. The controls read and write one slot's ValueTree, and changes that shape the
 * tone lead to recomputeResponse, which caches the curve for paint. A timer drives tick, which
 * pulls live audio data into the reader; its analyzer feeds the readouts, the live dot and the
 * popup. One layout, made by ampCardLayout, serves resized, paint and the tooltips, so resized
 * must run again whenever the spread or popup state changes.
 */
#include "ui/cards/drive/AmpCard.h"

#include "dsp/drive/CabinetIrs.h"
#include "dsp/drive/DriveTables.h"
#include "processor/UndoSession.h"
#include "ui/cards/drive/AmpRandom.h"
#include "ui/cards/drive/HarmonicReadouts.h"
#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/framework/CardHelpers.h"
#include "ui/cards/framework/CardMeters.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Tokens.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // Maps a menu position to the model index that is stored, so position 9 shows model 13 and
    // position 11 shows model 9. Each index must stand here once: one left out could not be
    // reached by position.
    constexpr std::array<int, numAmpModels> modelMenuOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 9, 10, 11, 12};
    // Same scheme for the cabinets. The order keeps the groups of cabinetGroup together: DIRECT,
    // CABINET, DEVICE, SPRING, then SPACE. A new cabinet has to be placed within its own group's
    // run.
    constexpr std::array<int, numCabinets> cabinetMenuOrder{0,  1,  18, 19, 23, 2,  24, 3,  20, 21, 22,
                                                            5,  4,  25, 26, 6,  30, 31, 7,  8,  9,  10,
                                                            11, 12, 27, 28, 29, 13, 14, 15, 16, 17};

    constexpr juce::uint32 dimGrey = 0xFF949DAB;
    constexpr juce::uint32 valueWhite = 0xFFF2F4F7;
    // The bottom of the meters, and also the level under which tick counts a signal as quiet.
    constexpr float levelFloorDb = -60.0f;
    constexpr float levelTopDb = 3.0f;
    constexpr double randomLitMs = 350.0;

    const char* const thdTip = "Total harmonic distortion the stage adds: H2..H12 it creates, against H1. Harmonics "
                               "already in your sound are left out.";
    const char* const balanceTip = "How much of the harmonic energy THIS stage adds is even (warm, amber) and how much "
                                   "is odd (edgy, scene colour). Harmonics already in your sound are not counted.";
    const char* const responseTip =
        "The amp model and cab as a frequency response, level against frequency. The dot is the note you are playing.";
    const char* const meterTip = "Level going into and out of the stage.";

    int clampModel (int model) noexcept
    {
        return std::clamp (model, 0, numAmpModels - 1);
    }

    int clampCabinet (int cabinet) noexcept
    {
        return std::clamp (cabinet, 0, numCabinets - 1);
    }

    // Measured here and passed in as a number, so that ampCardLayout itself needs no font.
    float spreadCaptionWidth()
    {
        return look::font (house::tokens::toggleLabel, 0.0f).getStringWidthFloat ("SPREAD");
    }

    // A box of up to the given size centred in a slot.
    juce::Rectangle<float> centredIn (juce::Rectangle<float> slot, float width, float height) noexcept
    {
        return slot.withSizeKeepingCentre (std::min (width, slot.getWidth()), std::min (height, slot.getHeight()));
    }

    // Needs l.body set beforehand. The header line is shared out from the right, and the title
    // gets whatever is left. Sizes are held at zero or above, so a tiny body gives empty parts
    // rather than negative ones.
    void layoutPlot (AmpCardLayout& l)
    {
        const auto body = l.body.toFloat();
        l.mainPlot = l.plotFrame = body;

        // A body lower or narrower than its insets keeps its parts inside, at no size.
        const float iw = std::max (body.getWidth() - 16.0f, 0.0f);
        const float ih = std::max (body.getHeight() - 12.0f, 0.0f);
        const float x = body.getX() + std::min (8.0f, body.getWidth() * 0.5f);
        const float y = body.getY() + std::min (6.0f, body.getHeight() * 0.5f);

        // The header line: title, THD, balance and the SPECTROGRAM button from the right.
        const float hh = std::min (ih, 22.0f);
        const juce::Rectangle<float> line (x, y, iw, hh);

        const float buttonSlot = std::min ({iw, 0.25f * iw, 130.0f});
        const float buttonWidth = std::min (130.0f, buttonSlot);
        l.spectrogramButton =
            juce::Rectangle<float> (line.getRight() - buttonWidth, y + (hh - std::min (hh, 22.0f)) * 0.5f, buttonWidth,
                                    std::min (hh, 22.0f))
                .toNearestInt();

        // Continuing with 584: 446 remain after the button and its gap, the balance takes 40
        // percent of that, 178.4, and the THD readout is capped at 100 out of the 261.6 then left.
        float rest = std::max (iw - buttonSlot - 8.0f, 0.0f);
        const float balanceSlot = std::min ({rest, 0.4f * rest, 190.0f});
        const float balanceRight = line.getRight() - buttonSlot - 8.0f;
        l.balance = centredIn ({balanceRight - balanceSlot, y, balanceSlot, hh}, 190.0f, 20.0f);

        rest = std::max (rest - balanceSlot - 6.0f, 0.0f);
        const float thdSlot = std::min ({rest, 0.5f * rest, 100.0f});
        const float thdX = balanceRight - balanceSlot - 6.0f - thdSlot;
        l.thd = centredIn ({thdX, y, thdSlot, hh}, 100.0f, 20.0f);
        l.title = {x, y, std::max (thdX - 6.0f - x, 0.0f), hh};

        // The plot, its scale on the left, the meters on the right, the labels under them.
        const float top = line.getBottom();
        // The header and the labels are served before the plot: with 30 pixels of height they take
        // 22 and 8, and the plot gets none.
        const float labelRow = std::min (ih - hh, 16.0f);
        const float plotH = ih - hh - labelRow;
        const float right = x + iw;

        l.scale = {x, top, std::min (26.0f, iw), plotH};
        // The plot is fitted between the scale and the meters. In a body 600 wide starting at 0,
        // the output meter is at 580, the input meter at 554 and the response runs from 38 to 534.
        l.outMeter = {std::max (right - 12.0f, x), top, std::min (12.0f, iw), plotH};
        l.inMeter = {std::max (l.outMeter.getX() - 26.0f, x), top, std::min (12.0f, iw), plotH};

        const float responseX = std::min (body.getX() + 38.0f, body.getRight());
        l.response = {responseX, top, std::max (l.inMeter.getX() - 20.0f - responseX, 0.0f), plotH};
        l.frequencyLabels = {l.response.getX(), l.response.getBottom(), l.response.getWidth(), labelRow};

        // The boxes are 26 wide, the same as the distance between the two meters, so the labels
        // meet without overlapping.
        const auto labelBox = [&] (juce::Rectangle<float> meter)
        { return juce::Rectangle<float> (meter.getCentreX() - 13.0f, l.response.getBottom(), 26.0f, labelRow); };
        l.inLabel = labelBox (l.inMeter);
        l.outLabel = labelBox (l.outMeter);
    }
} // namespace

juce::String ampModelName (int model)
{
    return getAmpModelInfo (clampModel (model)).name;
}

juce::String ampModelGroup (int model)
{
    return getAmpModelInfo (clampModel (model)).group;
}

juce::String ampModelKnobLabel (int model)
{
    return getAmpModelInfo (clampModel (model)).knobLabel;
}

// A position outside the menu gives the first or last entry.
int ampModelAtPosition (int position)
{
    return modelMenuOrder[(size_t) std::clamp (position, 0, numAmpModels - 1)];
}

// Groups go by cabinet index, not by menu position. Whatever the tests don't name falls to
// CABINET, so an index added at the end lands there unless a test here takes it in.
juce::String cabinetGroup (int cabinet)
{
    const int c = clampCabinet (cabinet);

    if (c == 0)
        return "DIRECT";
    if (c == 13)
        return "SPRING";
    if (c >= 14 && c <= 17)
        return "SPACE";
    if ((c >= 7 && c <= 12) || (c >= 27 && c <= 29))
        return "DEVICE";
    return "CABINET";
}

juce::String cabinetName (int cabinet)
{
    return getCabinetName (clampCabinet (cabinet));
}

int cabinetAtPosition (int position)
{
    return cabinetMenuOrder[(size_t) std::clamp (position, 0, numCabinets - 1)];
}

// Below 40 Hz the text is OFF, though the knob itself runs from 0. Fractions are cut, not rounded:
// 99.7 reads "99 Hz".
juce::String lowKeepText (float hz)
{
    return hz < 40.0f ? juce::String ("OFF") : juce::String ((int) hz) + " Hz";
}

// A pure function of its arguments. With a width of 600 and a caption of 45, the toggle takes 107
// and RANDOM 92, each with a gap of 8, which leaves 385 and two choosers of 188. With the popup
// shown the whole 600 is free, and the choosers stop at 200.
AmpCardLayout ampCardLayout (int width, int height, bool spreadOn, bool popupShown, float spreadCaptionWidthPx)
{
    AmpCardLayout l;
    juce::Rectangle<int> area (0, 0, std::max (width, 0), std::max (height, 0));

    // The cell counts must match the list that knobs() returns: eight, or ten with spread on.
    l.knobs = knobGridCells (area, spreadOn ? 10 : 8, spreadOn ? 5 : 0, 0);

    l.header = area.removeFromTop (std::min (area.getHeight(), 36));
    auto free = l.header;
    const int controlHeight = std::min (26, l.header.getHeight());
    const int controlY = l.header.getY() + (l.header.getHeight() - controlHeight) / 2;

    if (!popupShown)
    {
        const int toggleWidth = std::min ((int) std::ceil (spreadCaptionWidthPx) + 62, free.getWidth());
        l.spreadToggle = {free.getRight() - toggleWidth, controlY, toggleWidth, controlHeight};
        // Each removal is limited to the width still there, so on a narrow card the toggle is
        // served first, then the button, then the choosers.
        free.removeFromRight (toggleWidth);
        free.removeFromRight (std::min (8, free.getWidth()));

        const int buttonWidth = std::min (92, free.getWidth());
        l.randomButton = {free.getRight() - buttonWidth, controlY, buttonWidth, controlHeight};
        free.removeFromRight (buttonWidth);
        free.removeFromRight (std::min (8, free.getWidth()));
    }

    // The outer max keeps the width from going negative when less than the gap is left, and so
    // gives the clamp of the second chooser a valid range.
    l.chooserWidth = std::max (0, std::min ((free.getWidth() - 8) / 2, popupShown ? 200 : 260));
    l.modelChooser = {free.getX(), l.header.getY(), l.chooserWidth, l.header.getHeight()};
    const int cabX = l.modelChooser.getRight() + 8;
    l.cabChooser = {cabX, l.header.getY(), std::clamp (free.getRight() - cabX, 0, l.chooserWidth),
                    l.header.getHeight()};

    area.removeFromTop (std::min (8, area.getHeight()));
    l.body = area;
    // The popup covers the header as well as the body. Its left inset spans both choosers and
    // their two gaps, 416 for choosers of 200, so its own header parts can stay clear of them.
    l.popup = l.header.getUnion (l.body);
    l.popupLeftInset = 2 * l.chooserWidth + 16;

    layoutPlot (l);
    return l;
}

// A point outside the readouts gives an empty string, and the title has no tip.
juce::String ampCardTooltip (const AmpCardLayout& layout, juce::Point<float> point)
{
    if (layout.thd.contains (point))
        return thdTip;
    if (layout.balance.contains (point))
        return balanceTip;
    if (layout.response.contains (point))
        return responseTip;
    if (layout.inMeter.contains (point) || layout.outMeter.contains (point))
        return meterTip;
    return {};
}

// The popup is given the address of the reader's analyzer, so the two share one set of results and
// the analyzer has to outlive the popup.
AmpCard::AmpCard (const Palette* p, LiveSource source, juce::String slot)
    : LiveCard (p, std::move (source), std::move (slot)), modelChooser (p), cabChooser (p), gainKnob (p), bassKnob (p),
      midKnob (p), trebleKnob (p), characterKnob (p), mixKnob (p), outKnob (p), spreadToggle (p), spreadWidthKnob (p),
      spreadDelayKnob (p), lowKeepKnob (p), spectrogramButton (p, "SPECTROGRAM"), randomButton (p, "RANDOM"),
      popup (p, &reader.analyzer)
{
    modelChooser.caption = "AMP MODEL";
    modelChooser.setup (paramIdentifier ("Model"), numAmpModels, 0, ampModelName, ampModelGroup, ampModelAtPosition, 0);
    cabChooser.caption = "CAB";
    cabChooser.setup (paramIdentifier ("Type"), numCabinets, 1, cabinetName, cabinetGroup, cabinetAtPosition, 0);

    gainKnob.setup ("GAIN", paramIdentifier ("Gain"), 0.0f, 36.0f, 6.0f, 1.0f, " dB", 1);
    bassKnob.setup ("BASS", paramIdentifier ("Bass"), -12.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    midKnob.setup ("MID", paramIdentifier ("Mid"), -12.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    trebleKnob.setup ("TREBLE", paramIdentifier ("Treble"), -12.0f, 12.0f, 0.0f, 1.0f, " dB", 1);
    characterKnob.setup ("CHARACTER", paramIdentifier ("Char"), 0.0f, 1.0f, 0.5f, 1.0f, "", 0);
    characterKnob.textFromValue = percentText;
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 0);
    mixKnob.textFromValue = percentText;
    outKnob.setup ("OUT", paramIdentifier ("Out"), -24.0f, 24.0f, 0.0f, 1.0f, " dB", 1);
    spreadToggle.setup ("SPREAD", paramIdentifier ("Spread"), false);
    spreadWidthKnob.setup ("SPREAD WIDTH", paramIdentifier ("SpreadW"), 0.0f, 1.0f, 0.5f, 1.0f, "", 0);
    spreadWidthKnob.textFromValue = percentText;
    spreadDelayKnob.setup ("SPREAD DELAY", paramIdentifier ("SpreadD"), 1.0f, 25.0f, 12.0f, 1.0f, " ms", 1);
    lowKeepKnob.setup ("LOW KEEP", paramIdentifier ("LowKeep"), 0.0f, 250.0f, 0.0f, 1.0f, " Hz", 0);
    lowKeepKnob.textFromValue = lowKeepText;

    // A new model changes the curve and also the name of the character knob, so both are
    // refreshed.
    modelChooser.onChange = [this]
    {
        relabelCharacter();
        recomputeResponse();
    };
    cabChooser.onChange = [this] { recomputeResponse(); };

    // Just the knobs that enter the response key are wired here. GAIN, MIX, OUT, LOW KEEP and the
    // spread knobs don't alter the curve.
    for (auto* knob : {&bassKnob, &midKnob, &trebleKnob, &characterKnob})
        knob->onChange = [this] { recomputeResponse(); };

    spreadToggle.onChange = [this]
    {
        // The spread state decides whether two more knobs are shown and how many cells the grid
        // has, so everything is placed anew.
        resized();
        repaint();
    };
    spectrogramButton.onClick = [this]
    {
        if (isPopupShown())
            hidePopup();
        else
            showPopup();
    };
    randomButton.onClick = [this] { randomize(); };
    popup.onClose = [this] { hidePopup(); };

    for (auto* child : std::initializer_list<juce::Component*>{
             &modelChooser, &cabChooser, &gainKnob, &bassKnob, &midKnob, &trebleKnob, &characterKnob, &mixKnob,
             &outKnob, &spreadToggle, &spreadWidthKnob, &spreadDelayKnob, &lowKeepKnob, &spectrogramButton,
             &randomButton})
        addAndMakeVisible (child);

    // Added last and hidden, which puts it above the other children in z-order; showPopup has to
    // raise the choosers over it again.
    addChildComponent (popup);

    reader.analyzer.prepare ({}, 48000.0);
    // Two seconds at 48 kHz. RANDOM uses this history as its test signal.
    reader.setHistorySize (96000);
    // The curve is worked out at the rate of the cabinet responses, not at the rate of the running
    // audio.
    voicing.setRate (cabinetIrRate);

    startLiveTimer();
}

AmpCard::~AmpCard() = default;

// The order is the order of the grid cells, as resized pairs knob and cell by index. The spread
// knobs come last so that the first eight keep their order when spread is switched.
std::vector<Knob*> AmpCard::knobs() noexcept
{
    std::vector<Knob*> list{&gainKnob,      &bassKnob, &midKnob, &trebleKnob,
                            &characterKnob, &mixKnob,  &outKnob, &lowKeepKnob};

    if (isSpreadOn())
    {
        list.push_back (&spreadWidthKnob);
        list.push_back (&spreadDelayKnob);
    }

    return list;
}

bool AmpCard::isSpreadOn() const
{
    // The tree is checked first, so a card without a slot counts as having spread off.
    return slotState.isValid() && paramValue ("Spread") != 0.0f;
}

// The tree is stored before anything else because isSpreadOn and the response key depend on it.
// The choosers get their state before relabelCharacter and recomputeResponse, which read their
// indices.
void AmpCard::setSlotState (juce::ValueTree channel)
{
    slotState = std::move (channel);

    modelChooser.setState (slotState);
    cabChooser.setState (slotState);

    for (auto* knob : {&gainKnob, &bassKnob, &midKnob, &trebleKnob, &characterKnob, &mixKnob, &outKnob,
                       &spreadWidthKnob, &spreadDelayKnob, &lowKeepKnob})
        knob->setState (slotState);

    spreadToggle.setState (slotState);

    for (auto* child : getChildren())
        child->repaint();

    relabelCharacter();
    resized();
    recomputeResponse();
}

void AmpCard::relabelCharacter()
{
    characterCaption = ampModelKnobLabel (modelChooser.getIndex());
    characterKnob.setLabel (characterCaption);
}

void AmpCard::resized()
{
    const bool spreadOn = isSpreadOn();
    const bool popupShown = isPopupShown();
    // The layout is stored before any child is placed, and paint and tipTextAt go on using it
    // until the next call.
    layout = ampCardLayout (getWidth(), getHeight(), spreadOn, popupShown, spreadCaptionWidth());

    spreadWidthKnob.setVisible (spreadOn);
    spreadDelayKnob.setVisible (spreadOn);

    const auto list = knobs();
    for (size_t i = 0; i < list.size() && i < layout.knobs.size(); ++i)
        list[i]->setBounds (layout.knobs[i]);

    // With the popup shown the layout leaves these two rectangles empty, so the controls are
    // hidden as well.
    spreadToggle.setVisible (!popupShown);
    randomButton.setVisible (!popupShown);
    spreadToggle.setBounds (layout.spreadToggle);
    randomButton.setBounds (layout.randomButton);
    modelChooser.setBounds (layout.modelChooser);
    cabChooser.setBounds (layout.cabChooser);
    spectrogramButton.setBounds (layout.spectrogramButton);

    // JUCE calls resized from setBounds just when the size changes. New insets alone would not
    // reach the popup's children, hence the direct call.
    if (popup.headerHeight != 36 || popup.leftInset != layout.popupLeftInset || popup.rightInset != 0)
    {
        popup.headerHeight = 36;
        popup.leftInset = layout.popupLeftInset;
        popup.rightInset = 0;
        popup.resized();
    }

    popup.setBounds (layout.popup);
}

juce::String AmpCard::tipTextAt (juce::Point<float> point)
{
    // The popup covers the readouts, so their tips would describe things that can't be seen.
    if (isPopupShown())
        return {};
    return ampCardTooltip (layout, point);
}

// recomputeResponse reads these by position: model, cabinet, character, bass, mid, treble,
// balanced cabinet. A value that affects the curve must be in here, or tick will not notice when
// it changes.
AmpResponseKey AmpCard::ampResponseKey() const
{
    // The values the audio reads: a stored NaN reads as its default, so the key still equals itself.
    return {(float) modelChooser.getIndex(),
            (float) cabChooser.getIndex(),
            paramValue ("Char"),
            paramValue ("Bass"),
            paramValue ("Mid"),
            paramValue ("Treble"),
            currentSlotRecord().behaviour.ampBalancedCabinet ? 1.0f : 0.0f};
}

// Works from the key rather than from the controls, so the stored key describes exactly the curve
// on show, and tick can compare it with the current one.
void AmpCard::recomputeResponse()
{
    const auto key = ampResponseKey();

    AmpControls settings;
    settings.model = (int) key[0];
    // A fixed gain, equal to the GAIN knob's default, so turning that knob doesn't move the curve.
    settings.gainDb = 6.0f;
    settings.character = std::clamp (key[2], 0.0f, 1.0f);
    settings.bass = key[3];
    settings.mid = key[4];
    settings.treble = key[5];
    settings.modelPath = 0;

    responseCurve = ampResponseCurve (voicing, settings, (int) key[1], key[6] != 0.0f);
    hasResponse = true;
    responseKey = key;
    repaint (layout.mainPlot.getSmallestIntegerContainer());
}

AmpLiveDot AmpCard::liveDot() const
{
    const auto& result = reader.analyzer.getResult();
    // Until a curve has been computed a null pointer is passed in its place.
    return ampLiveDot (layout.response, hasResponse ? &responseCurve : nullptr, result.valid, result.fundamentalHz);
}

// The popup is made visible before resized so that the layout for the open state is used: narrower
// choosers, no SPREAD or RANDOM.
void AmpCard::showPopup()
{
    popup.setVisible (true);
    spectrogramButton.lit = true;
    spectrogramButton.repaint();
    resized();
    // The choosers stay usable on top of the popup's header; false keeps them from taking the
    // keyboard focus.
    modelChooser.toFront (false);
    cabChooser.toFront (false);
    // Hands over the latest result at once, as tick passes one on just when fresh data comes in.
    popup.setResult (reader.analyzer.getResult());

    // JUCE expects a component to be on screen when it asks for the focus, which isn't so while a
    // parent is hidden.
    if (popup.isShowing())
        popup.grabKeyboardFocus();
}

void AmpCard::hidePopup()
{
    popup.setVisible (false);
    spectrogramButton.lit = false;
    spectrogramButton.repaint();
    resized();
    // tick doesn't repaint the plot while the popup is up, so it is drawn again here with current
    // values.
    repaint (layout.mainPlot.getSmallestIntegerContainer());
}

// Unrolls the reader's ring buffer into a plain buffer, oldest sample first. Channel 0 holds mid
// and channel 1 side, not left and right.
juce::AudioBuffer<float> AmpCard::inputHistory() const
{
    const int n = reader.historyFill;
    const int size = (int) reader.historyMid.size();
    juce::AudioBuffer<float> test (2, n);

    for (int i = 0; i < n; ++i)
    {
        // With a size of 8, a fill of 3 and a position of 2 this reads slots 7, 0 and 1. Adding
        // size before subtracting n keeps the sum from going negative, and an empty history
        // doesn't enter the loop.
        const auto at = (size_t) ((size - n + reader.historyPosition + i) % size);
        test.setSample (0, i, reader.historyMid[at]);
        test.setSample (1, i, reader.historySide[at]);
    }

    return test;
}

void AmpCard::randomize()
{
    if (!slotState.isValid())
        return;

    // The history, the record and the pick are all taken before the first write, so the choice is
    // based on the sound as it was.
    const auto test = inputHistory();
    const auto record = currentSlotRecord();
    const auto pick = pickRandomAmp (record, random, test, reader.sampleRate);

    juce::UndoManager* undoManager = nullptr;
    if (auto* session = undo::findSession (slotState))
    {
        // The gesture begins before the three writes, which share its undo manager. Without a
        // session the pointer stays null, and JUCE then sets the properties without undo.
        session->beginGesture();
        undoManager = &session->getUndoManager();
    }

    slotState.setProperty (paramIdentifier ("Model"), pick.model, undoManager);
    slotState.setProperty (paramIdentifier ("Type"), pick.cabinet, undoManager);
    slotState.setProperty (paramIdentifier ("Out"), (double) pick.out, undoManager);

    // tick would catch up with the curve by itself, but it doesn't rename the character knob, so
    // the card is refreshed here.
    relabelCharacter();
    modelChooser.repaint();
    cabChooser.repaint();
    outKnob.repaint();
    recomputeResponse();

    // Holds the end of the flash rather than its start: a click at 1000 ms stays lit until the
    // first tick at or after 1350 ms.
    randomLitUntilMs = juce::Time::getMillisecondCounterHiRes() + randomLitMs;
    randomButton.lit = true;
    randomButton.repaint();
}

void AmpCard::timerCallback()
{
    if (const auto now = beginTick())
        tick (*now);
}

void AmpCard::tick (double nowMs)
{
    // Catches changes that don't come through a control's onChange, such as an undo. Comparing
    // keys is cheap next to computing the curve on each tick.
    if (slotState.isValid() && !sameResponseKey (ampResponseKey(), responseKey))
        recomputeResponse();

    if (randomButton.lit && nowMs >= randomLitUntilMs)
    {
        randomButton.lit = false;
        randomButton.repaint();
    }

    // Pulled with the popup open or closed, since both views draw from the same analyzer.
    const bool fresh = reader.pull (live, nowMs);

    if (!isPopupShown())
    {
        // The meters fall gradually, so the levels shown and the held input peak must all have
        // reached the floor before the card counts as quiet.
        const bool quiet = reader.inputMeter.shownDb <= levelFloorDb && reader.outputMeter.shownDb <= levelFloorDb &&
                           reader.inputHoldDb <= levelFloorDb;

        if (!fresh && quiet)
        {
            ++idleTicks;
            // The first 40 quiet ticks still repaint, which lets the display settle; from the 41st
            // on the plot is left alone. Fresh data or a level above the floor sets the count back
            // to 0.
            if (idleTicks > 40)
                return;
        }
        else
        {
            idleTicks = 0;
        }

        repaint (layout.mainPlot.getSmallestIntegerContainer());
    }
    else if (fresh)
    {
        popup.setResult (reader.analyzer.getResult());
    }
}

// Draws from the back to the front: plate, readouts, grid, curve, dot, meters. With the popup open
// nothing is drawn, as it covers this area.
void AmpCard::paint (juce::Graphics& g)
{
    if (isPopupShown())
        return;

    const auto shades = look::accentShades (palette->ice);
    const auto& result = reader.analyzer.getResult();

    // The readouts sit in the plot's header line: over the plate, not under it.
    drawCachedPlate (plate, g, layout.plotFrame, 6.0f);
    drawThdReadout (g, layout.thd, result);
    drawEvenOddBar (g, layout.balance, result, shades);

    g.setColour (juce::Colour (dimGrey));
    g.setFont (labelFont());
    g.drawText ("MODEL + CAB  RESPONSE", layout.title, juce::Justification::centredLeft, true);

    // Uses the same top and bottom as drawResponseCurve, so the grid lines match the curve.
    const DbAxis axis{ampPlotTopDb, ampPlotBottomDb, layout.response.getY(), layout.response.getBottom(), 0.0f, 0.0f};
    drawDbGridLines (g, layout.response.getX(), layout.response.getRight(), axis, 6.0f, 12.0f);
    drawFrequencyGrid (g);
    // On a low plot the labels thin out to every 12 or 18 dB rather than overlap.
    drawDbScaleLabels (g, layout.scale, axis, 6.0f, juce::Colour (dimGrey), juce::Justification::centredRight, 14.0f,
                       {});
    drawResponseCurve (g);
    drawLiveDot (g, shades);

    const DbRange range{levelFloorDb, levelTopDb};
    drawMeterBar (g, layout.inMeter, reader.inputMeter.shownDb, reader.inputMeter.holdDb, levelFloorDb, levelTopDb,
                  range, range);
    drawMeterBar (g, layout.outMeter, reader.outputMeter.shownDb, reader.outputMeter.holdDb, levelFloorDb, levelTopDb,
                  range, range);
    g.setColour (juce::Colour (dimGrey));
    g.drawText ("IN", layout.inLabel, juce::Justification::centred, false);
    g.drawText ("OUT", layout.outLabel, juce::Justification::centred, false);
}

void AmpCard::drawFrequencyGrid (juce::Graphics& g) const
{
    const auto& r = layout.response;

    for (const auto& line : ampFrequencyGrid (r))
    {
        g.setColour (juce::Colours::white.withAlpha (line.alpha));
        g.fillRect (juce::Rectangle<float> ((float) line.position, r.getY(), 1.0f, r.getHeight()));
    }

    g.setFont (labelFont());
    g.setColour (juce::Colour (dimGrey));

    for (const auto& label : ampFrequencyLabels (r, layout.frequencyLabels))
    {
        // The two end labels are aligned inwards so they don't stick out past the plot. Comparing
        // floats exactly works because 20 and 20000 have exact values.
        const auto justification = label.value == 20.0f      ? juce::Justification::centredLeft
                                   : label.value == 20000.0f ? juce::Justification::centredRight
                                                             : juce::Justification::centred;
        g.drawText (label.text, label.bounds, justification, false);
    }
}

void AmpCard::drawResponseCurve (juce::Graphics& g) const
{
    const auto& r = layout.response;
    if (!hasResponse || r.isEmpty())
        return;

    juce::Path curve;

    for (int i = 0; i < ampResponsePoints; ++i)
    {
        // Dividing by one less than the number of points puts the last one exactly on the right
        // edge.
        const float x = r.getX() + (float) i * r.getWidth() / (float) (ampResponsePoints - 1);
        // The top level maps to 0 and the bottom one to 1; the clamp lets a curve beyond the range
        // run along the edge instead of leaving the plot.
        const float y =
            r.getY() +
            std::clamp ((ampPlotTopDb - responseCurve[(size_t) i]) / (ampPlotTopDb - ampPlotBottomDb), 0.0f, 1.0f) *
                r.getHeight();

        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }

    // A copy is closed along the bottom for the fill, so the outline drawn from the original has
    // no lines down the sides.
    auto fill = curve;
    fill.lineTo (r.getRight(), r.getBottom());
    fill.lineTo (r.getX(), r.getBottom());
    fill.closeSubPath();

    g.setColour (juce::Colour (0x4C9C9C9Cu));
    g.fillPath (fill);
    g.setColour (juce::Colour (0xFFD6D6D6u));
    g.strokePath (curve, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Drawn after the curve so that it lies on top: first a line down to the frequency axis, then a
// faint halo, a white disc and its ring.
void AmpCard::drawLiveDot (juce::Graphics& g, const look::Shades& shades) const
{
    const auto dot = liveDot();
    if (!dot.shown)
        return;

    const auto& r = layout.response;
    const auto light = juce::Colour (shades.light);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
    // The max keeps the height from going negative should the dot lie below the plot's bottom.
    g.fillRect (
        juce::Rectangle<float> (dot.centre.x, dot.centre.y, 1.0f, std::max (r.getBottom() - dot.centre.y, 0.0f)));

    g.setColour (light.withAlpha ((juce::uint8) 0x40));
    g.fillEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (dot.centre));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dot.centre));
    g.setColour (light);
    g.drawEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dot.centre), 2.0f);

    g.setColour (juce::Colour (valueWhite));
    g.setFont (labelFont());
    g.drawText (dot.label, dot.labelBox, juce::Justification::centredLeft, false);
}

} // namespace kolvaray::ui

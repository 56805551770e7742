#pragma once

// The base of every module card but the EQ's: the component the channel editor shows for the selected slot.
//
// A minimal card (a knob and a readout of the slot's live meter):
//
//   class NoteCard final : public LiveCard
//   {
//   public:
//       NoteCard (const Palette* p, LiveSource source, juce::String slot)
//           : LiveCard (p, std::move (source), std::move (slot)), amount (p)
//       {
//           amount.setup ("AMOUNT", paramIdentifier ("Amount"), 0.0f, 1.0f, 0.5f, 1.0f, "", 2);
//           amount.textFromValue = percentText;              // CardHelpers.h
//           addAndMakeVisible (amount);
//           startLiveTimer();                                // last: 33 ms ticks from now on
//       }
//
//       // The holder calls it with the channel tree before the card is shown.
//       void setSlotState (juce::ValueTree channel)
//       {
//           slotState = std::move (channel);
//           amount.setState (slotState);
//       }
//
//       void resized() override
//       {
//           auto area = getLocalBounds();
//           layoutKnobGrid (area, {&amount}, 0, 0);          // CardHelpers.h: knobs along the bottom
//           readoutArea = area.toFloat();                    // what is left above them, never negative
//       }
//
//       void paint (juce::Graphics& g) override
//       {
//           drawPlotFrame (g, readoutArea, "GR", juce::String (live.meter, 1), palette->text, false);
//           paintPassThroughNote (g, getLocalBounds().toFloat());
//       }
//
//   private:
//       void timerCallback() override
//       {
//           const auto now = beginTick();                    // empty while the card is not showing
//           if (!now)
//               return;
//           if (meter.update (live.meter, *now))             // CardMeters.h
//               repaint (readoutArea.toNearestInt());        // repaint what changed only
//       }
//
//       Knob amount;
//       CardMeterBallistics meter;
//       juce::Rectangle<float> readoutArea;
//   };
//
// and its line in CardFactory.cpp, in the kind's block (with the card's header above it):
//
//   KOLVARAY_CARD_OF_KIND (transient, NoteCard);
//
// Cards that read a tap derive from DynTapCard, ScopeCard or SpaceTapCard (TapCards.h) instead and call
// pullTap right after beginTick. Everything here runs on the message thread.

#include "engine/model/SlotRecords.h"
#include "ui/cards/LiveSnapshot.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kolvaray::ui
{

// The function that returns a slot's live snapshot; the channel editor makes one per card.
using LiveSource = std::function<Live()>;

class LiveCard : public juce::Component, public juce::TooltipClient, private juce::Timer
{
public:
    static constexpr int tickIntervalMs = 33;

    // The time source of the ticks, in milliseconds.
    using Clock = double (*)();

    LiveCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~LiveCard() override;

    // The tooltip at a point of the card; empty shows none.
    virtual juce::String tipTextAt (juce::Point<float> point);
    // Where a double-click restores a default.
    virtual std::vector<juce::Rectangle<float>> resetAreas();
    // The main plot; the whole card by default.
    virtual juce::Rectangle<float> mainPlotArea();
    // Every plot of the card; the main plot alone by default.
    virtual std::vector<juce::Rectangle<float>> plotAreas();

    // The tooltip at the mouse, from tipTextAt.
    juce::String getTooltip() override;

    // The property of a parameter in slotState: prefix + suffix ("d1" + "Model").
    juce::Identifier paramIdentifier (const char* suffix) const;

    // The slot's settings as numbers, with the parameters' defaults for what the tree does not hold.
    SlotRecord currentSlotRecord() const;

    // One of them, as the record holds it: "Lo" reads the parameter prefix + "Lo".
    float paramValue (const char* suffix) const;

    // Ends the paint of a card whose kind is not a module of this build: a grey note over the body.
    void paintPassThroughNote (juce::Graphics& g, juce::Rectangle<float> area) const;
    static juce::Rectangle<float> passThroughNoteArea (juce::Rectangle<float> area) noexcept;
    static const char* passThroughNoteText() noexcept;

    bool isTicking() const noexcept { return isTimerRunning(); }
    // Tests drive the ticks with a clock of their own.
    void setTickClock (Clock newClock) noexcept { clock = newClock; }

    const Palette* palette;      // the ENGINE page's colours; outlives the card
    juce::String prefix;         // the slot id, "d1"
    juce::ValueTree slotState;   // the channel node holding the slot's properties; empty until setSlotState
    LiveSource liveSource;       // may be empty
    Live live;                   // the last snapshot taken
    bool isModule = false;       // the slot's kind is a module of this build
    std::uint32_t idleTicks = 0; // ticks without new tap data; each card keeps its own limit

protected:
    // The last thing a live card's constructor does.
    void startLiveTimer() { startTimer (tickIntervalMs); }

    // The start of every tick: nothing while the card is not showing (the snapshot is not taken, so the card's
    // tap is not read); otherwise takes the snapshot into live (the not-filled record when there is no source)
    // and returns the time in ms.
    std::optional<double> beginTick();

    // The card's tick (juce::Timer): it starts with beginTick.
    void timerCallback() override = 0;

private:
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE (LiveCard)
};

} // namespace kolvaray::ui

#pragma once

// The DELAY card's taps plot and readouts, computed from the slot's settings alone: every repeat at its time
// and level with the dry sound first, the straight line that the feedback decay draws through their tops, the
// time between repeats and how much quieter each one is. The plot's layout and picture are pure; the card
// renders them into a cached image (SpaceCardKit.h).
//
//   const auto model = delayTapsModel (currentSlotRecord());  // FEEDBACK 0.35: -9.1 dB, 7 repeats
//   for (const auto& tap : delayTapsPicture (model, areas.tapsPlot, areas.tapsCaption))
//       ...                                                  // bars, caps and labels to draw

#include "engine/model/SlotRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace kolvaray::ui
{

// What the taps plot shows.
struct DelayTapsModel
{
    int taps = 4;            // repeats shown, 4..12; the dry sound comes on top
    float timeMs = 250.0f;   // "Time"
    float repeatDb = -40.0f; // the level change from one repeat to the next, negative
    bool sync = false;
    bool pingPong = false;
};

DelayTapsModel delayTapsModel (const SlotRecord& record) noexcept;

// The level change per repeat for a FEEDBACK: -40 dB when it does next to nothing (or is negative).
float delayRepeatDb (float feedback) noexcept;
// The repeats the plot shows for that change: enough to fall 48 dB, 4..12.
int delayTapCount (float repeatDb) noexcept;
// The slot's "Div" as a division index, truncated and clamped to the table.
int delayDivisionIndex (const SlotRecord& record) noexcept;

// The display side of the card: the panel under the header strips, split into the wet view on the left (55 %)
// and the taps side on the right.
struct DelayAreas
{
    juce::Rectangle<float> bodyArea, wetPanel, tapsPanel, tapsHeader, tapsPlot, dbColumn, tapsCaption, timeReadout,
        repeatReadout;
};

DelayAreas delayAreasFor (juce::Rectangle<float> display) noexcept;
// The wet view's header strip, which ends where the wet view's plot ends.
juce::Rectangle<float> delayWetHeader (juce::Rectangle<float> display, float wetPlotRight) noexcept;

// One bar of the plot: i = 0 is the dry sound.
struct DelayTapMark
{
    int index = 0;
    float x = 0.0f;
    float levelDb = 0.0f;
    bool drawn = false;      // above the plot's floor of -48 dB
    juce::uint32 colour = 0; // the bar's
    juce::Rectangle<float> bar, cap;
    int gridX = 0;          // the 1 px grid column under it
    float gridAlpha = 0.0f; // over white
    juce::String label;     // empty: none (too close to the last label or to the plot's right edge)
    juce::Rectangle<float> labelBox;
};

struct DelayTapsPicture
{
    std::vector<DelayTapMark> marks;
    juce::Path decay; // through the tops of the bars drawn
    int decaySegments = 0;
};

// y of a level on the plot's axis: 0 dB at the top, -48 dB at the bottom.
float delayTapY (juce::Rectangle<float> plot, float levelDb) noexcept;
DelayTapsPicture delayTapsPicture (const DelayTapsModel& model, juce::Rectangle<float> plot,
                                   juce::Rectangle<float> caption);

// Header texts of the taps side.
juce::String delayTapsTitle (const DelayTapsModel& model, int divisionIndex);
juce::String delayTapsNote (const DelayTapsModel& model);

struct DelayReadoutText
{
    juce::String title, value;
};

// "TIME 250 ms", or "NOTE 1/8" when synced.
DelayReadoutText delayTimeReadout (const DelayTapsModel& model, int divisionIndex);
// "REPEAT -9.1 dB".
DelayReadoutText delayRepeatReadout (const DelayTapsModel& model);

// The key of the rendered plot: the model, the decay line's colour and the panel's size.
std::uint64_t delayTapsKey (const DelayTapsModel& model, juce::Colour light, juce::Rectangle<float> tapsPanel) noexcept;

// The plot, its dB scale and its tap labels, in the card's coordinates.
void renderDelayTaps (juce::Graphics& g, const DelayTapsModel& model, const DelayAreas& areas, juce::Colour light);

} // namespace kolvaray::ui

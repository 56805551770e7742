#pragma once

// Small services every card uses: which parameters matter under the slot's settings (so the card can dim the
// knobs that do nothing), the knob grid along the bottom of an area, keeping a rectangle inside bounds, and
// the value texts cards hand to their knobs.
//
//   void resized() override
//   {
//       auto area = getLocalBounds();
//       layoutKnobGrid (area, knobs, 4, 0);                   // up to 4 a row, rows of up to 118 px
//       plot = area.toFloat();                                // the rest, 0 px high when the knobs took it all
//   }
//
//   void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
//   {
//       updateKnobRelevance (currentSlotRecord(), knobs);     // dims the knobs that do nothing now
//   }
//
//   mix.textFromValue = percentText;                         // 0.5 reads "50%"
//   freq.textFromValue = hzText;                             // 1500 reads "1.50 kHz"

#include "engine/model/SlotRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kolvaray::ui
{

class Knob;

// Whether a parameter (its index in the kind's parameter table) is heard under the record's other settings.
bool isParamRelevant (const SlotRecord& record, int paramIndex);

// Brings each knob's relevance flag up to date from its parameter; knobs of another kind, or whose id names
// no parameter, are left alone. A knob repaints only when its flag changes.
void updateKnobRelevance (const SlotRecord& record, const std::vector<Knob*>& knobs);

// Places the knobs in centred rows at the bottom of the area, the last row full, and takes the rows and an
// 8 px gap off the area. A maximum of 0 or less means none per row and 118 px for the row height. With less
// room than the rows want, the rows shrink (to 0 px) rather than reach outside the area.
void layoutKnobGrid (juce::Rectangle<int>& area, const std::vector<juce::Component*>& knobs, int maxPerRow,
                     int maxRowHeight);

// The rectangles layoutKnobGrid gives n knobs, in list order; the area loses what they take.
std::vector<juce::Rectangle<int>> knobGridCells (juce::Rectangle<int>& area, int count, int maxPerRow,
                                                 int maxRowHeight);

// The same for a list of knobs (or of any other component class).
template <class Widget>
void layoutKnobGrid (juce::Rectangle<int>& area, const std::vector<Widget*>& knobs, int maxPerRow, int maxRowHeight)
{
    const auto cells = knobGridCells (area, (int) knobs.size(), maxPerRow, maxRowHeight);

    for (size_t i = 0; i < cells.size(); ++i)
        if (knobs[i] != nullptr)
            knobs[i]->setBounds (cells[i]);
}

// The rectangle moved, and shrunk where it is larger, to lie within the bounds.
juce::Rectangle<float> fitRectInside (juce::Rectangle<float> r, juce::Rectangle<float> bounds) noexcept;

// 0.5 gives "50%". The dial panel's lists (ui/engine/dial/DialLists.cpp) give the same text and hold its definition.
juce::String percentText (float value);

// The frequency with its unit: "440 Hz", "1.50 kHz".
juce::String hzText (float value);

// "0.0 dB" below 0.05 dB, else "-3.3 dB" for 3.26.
juce::String formatGainReduction (float db);

} // namespace kolvaray::ui

#pragma once

#include "ui/UiHarness.h"

#include "processor/KolvaRayProcessor.h"

#include <memory>

namespace kolvaray::testing
{

// A real processor for widgets bound to its parameters or its undo manager, with an empty undo history.
// Widgets made in a test body go before the processor does.
class ProcessorWidgetTest : public UiTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<KolvaRayProcessor>();
        processor->undoManager.clearUndoHistory();
    }

    void TearDown() override { processor.reset(); }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* found = processor->parameters.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // Sets a parameter as a host would, outside a gesture, and leaves the undo history empty.
    void setPlainWithoutHistory (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        processor->undoManager.clearUndoHistory();
    }

    int undoSteps() const { return processor->undoManager.getUndoDescriptions().size(); }

    std::unique_ptr<KolvaRayProcessor> processor;
};

// Counts the gestures a parameter sees, as a host does.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

} // namespace kolvaray::testing

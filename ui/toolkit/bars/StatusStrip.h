#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The footer's one-line readout of the processor's CPU load, the oversampling factor the chain runs at and the
// latency reported to the host, polled from its owner's getters.
namespace kolvaray::ui
{

// The two texts and the load warning of one reading.
struct StatusTexts
{
    juce::String cpuText, detailText;
    bool cpuWarning = false;

    juce::Colour cpuColour() const noexcept;

    bool operator== (const StatusTexts& other) const noexcept
    {
        return cpuText == other.cpuText && detailText == other.detailText && cpuWarning == other.cpuWarning;
    }
    bool operator!= (const StatusTexts& other) const noexcept { return !(*this == other); }
};

// "CPU 23%", "2X  1.3 MS" (or "OFF" at factor 1, "... SMP" before the rate is known), amber from a load of 0.7.
StatusTexts statusTextsFor (double cpuLoad, int oversamplingFactor, int latencySamples, double sampleRate);

class StatusStrip : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    static constexpr int timerMs = 250;

    struct Sources
    {
        std::function<double()> cpuLoad;         // share of one core; 0 when empty
        std::function<int()> oversamplingFactor; // 1, 2, 4 or 8; 2 when empty
        std::function<int()> latencySamples;     // reported to the host; 0 when empty
        std::function<double()> sampleRate;      // Hz; 0 when empty
    };

    explicit StatusStrip (Sources sources);
    ~StatusStrip() override;

    void paint (juce::Graphics& g) override;

    // Reads the getters; repaints and returns true only when a text or the warning changed.
    bool refresh();

    const StatusTexts& getTexts() const noexcept { return texts; }

    // The owner stops the polling while its window is hidden; starting it again reads the sources at once.
    void setPolling (bool on);
    bool isPolling() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override { refresh(); }

    Sources sources;
    StatusTexts texts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusStrip)
};

} // namespace kolvaray::ui

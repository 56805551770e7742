#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The header's narrow vertical sample-peak meter with its clip lamp and peak-hold line. It knows nothing of
// the processor: its owner hands it a getter of the linear peak since the previous call.
namespace kolvaray::ui
{

// Where polling widgets read the time, in milliseconds with unsigned 32-bit wrap; JUCE's millisecond counter
// unless a test gives one of its own.
using MillisecondClock = std::function<juce::uint32()>;
MillisecondClock systemMillisecondClock();

// What the meter shows and how it moves between ticks.
struct MeterBallistics
{
    static constexpr float floorDb = -60.0f;
    static constexpr float topDb = 3.0f;
    static constexpr float fallDbPerMs = 0.024f;
    static constexpr juce::uint32 holdMs = 2000;
    static constexpr float clipThreshold = 1.0f; // inclusive
    static constexpr juce::uint32 lampMs = 3000;

    float levelDb = floorDb;
    float holdDb = floorDb;
    juce::uint32 lastTickMs = 0; // 0: no tick yet
    juce::uint32 holdStartMs = 0;
    juce::uint32 clipTimeMs = 0;
    bool clipLatched = false;

    bool lampLit (juce::uint32 nowMs) const noexcept;

    // Takes one reading at nowMs; true when the level, the hold or the lamp changed visibly.
    bool tick (juce::uint32 nowMs, float linearPeak) noexcept;

    static float toDb (float linearPeak) noexcept;
};

// Where the lamp, the well and the bar go in a meter of a given size.
struct MeterLayout
{
    juce::Rectangle<float> lamp, lampGlow, well;
    float travel = 0.0f; // height of the full scale
    float barWidth = 0.0f;
    float bottom = 0.0f; // y of the scale's floor

    // The y of a level on the scale, clamped to the floor and the top.
    float yFor (float db) const noexcept;
};

MeterLayout meterLayoutFor (float width, float height);

// "IN level: -12.3 dBFS sample peak. " + description + the lamp's suffix.
juce::String meterTooltip (const juce::String& label, const juce::String& description, float holdDb, bool lampLit);

class LevelMeter : public juce::Component, public juce::TooltipClient, private juce::Timer
{
public:
    static constexpr int timerMs = 33;

    LevelMeter (juce::String label, juce::String description, std::function<float()> getLevel);
    ~LevelMeter() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

    // One poll of the getter; repaints and returns true only when something visible changed. The timer calls it.
    bool tick();

    // The owner stops the polling while its window is hidden and starts it again when it shows.
    void setPolling (bool on);
    bool isPolling() const noexcept { return isTimerRunning(); }

    void setClock (MillisecondClock clock);
    const MeterBallistics& getBallistics() const noexcept { return ballistics; }

    // Replaced by the owner when the output stage changes; read only when a tooltip is built.
    juce::String description;

private:
    void timerCallback() override { tick(); }

    juce::String label;
    std::function<float()> getLevel;
    MeterBallistics ballistics;
    MillisecondClock clock = systemMillisecondClock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};

} // namespace kolvaray::ui

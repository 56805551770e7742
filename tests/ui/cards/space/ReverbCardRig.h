#pragma once

#include "../CardTestRig.h"
#include "SpaceCardRig.h"
#include "ui/cards/LiveSnapshot.h"

#include <cmath>

// What the REVERB card tests share: the cards' design size, a tick clock of the test's own and a signal that
// can stop.
namespace kolvaray::testing
{

// The card area of the ENGINE page's selected-module pane at the editor's design size.
inline constexpr juce::Point<int> spaceCardSize{cardDesignWidth, cardDesignHeight};

// 33 ms a tick.
struct TickClock
{
    static inline double time = 0.0;

    static double now() { return time; }
    static void advance() { time += 33.0; }
    static void reset() { time = 1000.0; }
};

inline ui::Live snapshotOf (ChainProcessor& chain, int stage)
{
    return ui::fetchLive (&chain, stage / 10, stage);
}

// Blocks of a 220 Hz sine at a chosen amplitude (0: silence) through a runner's chain, on the calling thread.
class SpaceSignal
{
public:
    explicit SpaceSignal (AudioRunner& runnerToUse) : runner (runnerToUse) {}

    void run (int blocks, float amplitude)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < AudioRunner::blockSize; ++i)
            {
                const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 *
                                                             (double) sample++ / 48000.0);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            ProcessContext ctx;
            ctx.channelKey = runner.chain.getChainIndex();
            runner.chain.run (buffer, runner.record, ctx);
        }
    }

private:
    AudioRunner& runner;
    juce::AudioBuffer<float> buffer{2, AudioRunner::blockSize};
    long sample = 0;
};

} // namespace kolvaray::testing

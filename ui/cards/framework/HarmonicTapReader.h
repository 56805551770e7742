#pragma once

// The AMP and DISTORT cards' reader of their module's HarmonicTap: it attaches to the tap of the module in the
// card's snapshot (and follows it to a new module object), meters the input and output, keeps the recent input
// for the card's own use when the card sizes the history, and lets the card's harmonic analyzer read the tap.
//
//   HarmonicTapReader<DistDsp, HarmonicAnalyzer> harmonics;   // a card member
//
//   // constructor: the analyzer's defaults, at 48 kHz until the tap reports its rate
//   harmonics.analyzer.prepare ({}, 48000.0);
//   harmonics.setHistorySize (96000);                        // only a card that uses the input history
//
//   void timerCallback() override
//   {
//       const auto now = beginTick();
//       if (!now)
//           return;
//       if (harmonics.pull (live, *now))                     // true: the analyzer finished a new analysis
//           repaint (harmonicArea.toNearestInt());
//       // harmonics.inputMeter / outputMeter: CardMeterBallistics for drawMeterColumn
//   }
//
// The analyzer is any class with bool pull (const HarmonicTap&): it reads the tap on its own, from its own
// position. Message thread; a pull allocates nothing.

#include "dsp/drive/HarmonicTap.h"
#include "ui/cards/LiveSnapshot.h"
#include "ui/cards/framework/CardMeters.h"
#include "ui/cards/framework/TapReading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kolvaray::ui
{

template <class Module, class Analyzer, HarmonicTap Module::*TapMember = &Module::tap>
class HarmonicTapReader : public TapAttachment<Module, HarmonicTap, TapMember>
{
public:
    static constexpr int maxSamplesPerPull = 8192;

    HarmonicTapReader() : scratch (3 * (size_t) maxSamplesPerPull, 0.0f) {}

    // The input history of mid and side samples; 0 keeps none. Allocates: not from a pull.
    void setHistorySize (int samples)
    {
        historyMid.assign ((size_t) std::max (0, samples), 0.0f);
        historySide.assign ((size_t) std::max (0, samples), 0.0f);
        historyPosition = 0;
        historyFill = 0;
    }

    // Reads the tap samples since the last pull (at most the newest 8192), updates the history, the analyzer
    // and the meters at time nowMs; true when the analyzer finished a new analysis. The first pull after an
    // attachment reads nothing of its own.
    bool pull (const Live& snapshot, double nowMs)
    {
        const auto dt = lastMs >= 0.0 ? (float) ((nowMs - lastMs) / 1000.0) : 0.0f;
        lastMs = nowMs;
        this->justAttached = false;

        this->followModule (snapshot.module);

        float inputPeak = 0.0f, outputPeak = 0.0f;
        bool analysed = false;

        if (auto* const ring = this->tap)
        {
            if (this->justAttached)
            {
                lastCount = ring->writeCount.load (std::memory_order_acquire);
            }
            else
            {
                float* const lanes[3] = {scratch.data(), scratch.data() + maxSamplesPerPull,
                                         scratch.data() + 2 * maxSamplesPerPull};
                // Samples the writer reached during the copy are left out by the ring's reader.
                const auto range = ring->read (lastCount, maxSamplesPerPull, lanes);
                lastCount = range.first + (std::uint32_t) range.length;

                for (int i = 0; i < range.length; ++i)
                {
                    inputPeak = std::max (inputPeak, std::abs (lanes[0][i]));
                    outputPeak = std::max (outputPeak, std::abs (lanes[1][i]));
                    remember (lanes[0][i], lanes[2][i]);
                }
            }

            sampleRate = ring->decimatedRate;
            analysed = analyzer.pull (*ring);
        }

        inputDb = levelDb (inputPeak);
        outputDb = levelDb (outputPeak);
        inputHoldDb = std::max ({inputHoldDb - 30.0f * dt, inputDb, -90.0f});
        inputMeter.update (inputDb, nowMs);
        outputMeter.update (outputDb, nowMs);
        return analysed;
    }

    Analyzer analyzer;
    std::uint32_t lastCount = 0;   // tap samples read up to
    std::vector<float> historyMid; // the latest input samples, empty unless the card sized them
    std::vector<float> historySide;
    int historyPosition = 0;     // where the next sample goes
    int historyFill = 0;         // valid samples in the history
    double sampleRate = 48000.0; // the tap's, from the last pull
    double lastMs = -1.0;        // the last pull's time
    float inputHoldDb = -90.0f;  // the input peak, falling by 30 dB/s
    float inputDb = -90.0f;      // this pull's peaks
    float outputDb = -90.0f;
    CardMeterBallistics inputMeter{-60.0f, 0.0f, 1.0e9f, -60.0f, -60.0f, -1.0, 0.0};
    CardMeterBallistics outputMeter{-60.0f, 0.0f, 1.0e9f, -60.0f, -60.0f, -1.0, 0.0};

private:
    void remember (float mid, float side) noexcept
    {
        if (historyMid.empty())
            return;

        historyMid[(size_t) historyPosition] = mid;
        historySide[(size_t) historyPosition] = side;
        historyPosition = (historyPosition + 1) % (int) historyMid.size();
        historyFill = std::min (historyFill + 1, (int) historyMid.size());
    }

    std::vector<float> scratch; // a pull's copy of the three lanes
};

} // namespace kolvaray::ui

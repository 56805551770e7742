#include "../../../processor/ProcessorRig.h"
#include "ui/UiHarness.h"

#include "engine/model/ModuleTypes.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/engine/spectrum/SpectrumAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace kolvaray;
using namespace kolvaray::ui;
using kolvaray::processortest::ProcessorRig;

constexpr int numPoints = spectrum::numPoints;

// The frequency of display point i between lo and hi.
double pointFrequency (int i, float lo, float hi)
{
    return lo * std::pow ((double) hi / lo, i / 239.0);
}

int peakPoint (const SpectrumCurve& curve)
{
    return (int) (std::max_element (curve.begin(), curve.end()) - curve.begin());
}

// A processor as a host runs it, with the page's analysis reading its FIFOs every 33 ms of audio.
class LiveAnalysis : public kolvaray::testing::UiTest
{
protected:
    explicit LiveAnalysis (double rate = 48000.0) : rig (rate, 512) {}

    void SetUp() override
    {
        rig.coresOff();
        rig.sync();
    }

    // Sine at the frequency through the processor for the given time, analysed tick by tick.
    void playSine (double frequency, float amplitude, double seconds, float lo, float hi)
    {
        const int tick = (int) std::round (rig.rate * 0.033);
        const int ticks = (int) std::ceil (seconds / 0.033);

        for (int t = 0; t < ticks; ++t)
        {
            auto block = processortest::sineBuffer (2, tick, frequency, rig.rate, amplitude,
                                                    2.0 * processortest::pi * frequency * phaseSamples / rig.rate);
            phaseSamples += tick;
            rig.render (block);
            analyser.analyse (rig.processor.inputFifo, rig.processor.outputFifo, rig.processor.getSampleRate(), lo, hi);
        }
    }

    // The sine's onset spreads over the whole spectrum and the display falls only 12 dB/s: after a while of
    // the sine, the view starts again from the steady frames, as it does after a zoom change and a scene rebuild.
    void playSteadySine (double frequency, float amplitude, float lo, float hi)
    {
        playSine (frequency, amplitude, 0.3, lo, hi);
        analyser.spectrumReset = true;
        analyser.clearAdded();
        playSine (frequency, amplitude, 0.3, lo, hi);
    }

    void setEye (float value)
    {
        rig.setParameter ("reactor", value);
        rig.settle (0.5);
    }

    ProcessorRig rig;
    SpectrumAnalyser analyser;
    long long phaseSamples = 0;
};

struct SinePeakCase
{
    double frequency;
    float lo, hi;
};

class LiveAnalysisPeak : public LiveAnalysis, public ::testing::WithParamInterface<SinePeakCase>
{
};

// The map's largest point lies within a quarter octave of the sine, for the input and for the output, at the
// full range and zoomed in.
TEST_P (LiveAnalysisPeak, SinePeaksAtItsFrequency)
{
    const auto c = GetParam();
    rig.prepare();
    playSine (c.frequency, 0.25f, 0.5, c.lo, c.hi);

    for (int which = 0; which < 2; ++which)
    {
        const auto& curve = analyser.curveOf (which);
        const int peak = peakPoint (curve);
        const double octaves = std::log2 (pointFrequency (peak, c.lo, c.hi) / c.frequency);
        EXPECT_LE (std::abs (octaves), 0.25) << "channel " << which << " peak at point " << peak;
        EXPECT_GT (curve[(size_t) peak], -40.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (FrequenciesAndZooms, LiveAnalysisPeak,
                          ::testing::Values (SinePeakCase{60.0, 20.0f, 20000.0f}, SinePeakCase{1000.0, 20.0f, 20000.0f},
                                             SinePeakCase{7000.0, 20.0f, 20000.0f},
                                             SinePeakCase{440.0, 200.0f, 2000.0f},
                                             SinePeakCase{3000.0, 1000.0f, 8000.0f},
                                             SinePeakCase{25.0, 20.0f, 200.0f}));

class LiveAnalysisAt96k : public LiveAnalysis
{
protected:
    LiveAnalysisAt96k() : LiveAnalysis (96000.0) {}
};

// The bins are placed by the processor's own rate: at 96 kHz a 48 kHz assumption would show the sine an octave
// low.
TEST_F (LiveAnalysisAt96k, UsesTheProcessorsRate)
{
    rig.prepare();
    playSine (2000.0, 0.25f, 0.5, 20.0f, 20000.0f);

    const double octaves = std::log2 (pointFrequency (peakPoint (analyser.inputCurve), 20.0f, 20000.0f) / 2000.0);
    EXPECT_LE (std::abs (octaves), 0.25);
}

// An empty chain on the side the eye is on adds nothing; a DISTORT driven hard adds harmonics all over the
// spectrum, which the measure shows clearly.
TEST_F (LiveAnalysis, AddedContentFollowsWhatTheChainAdds)
{
    rig.prepare();
    setEye (-100.0f);
    playSteadySine (220.0, 0.25f, 20.0f, 20000.0f);

    EXPECT_LT (analyser.addedAmount, 0.01f);
    EXPECT_EQ (*std::max_element (analyser.addedCurve.begin(), analyser.addedCurve.end()), 0.0f);

    auto master = rig.master (0);
    const auto id = eng::addComponent (master, false, ModuleType::distort);
    ASSERT_EQ (id, "d1");
    master.setProperty (id + "Drive", 48.0, nullptr);
    master.setProperty (id + "Drive_f", 0, nullptr);
    rig.sync();
    rig.settle (0.5);

    playSteadySine (220.0, 0.25f, 20.0f, 20000.0f);

    EXPECT_GT (analyser.addedAmount, 0.5f);
    const auto counted =
        std::count_if (analyser.addedCurve.begin(), analyser.addedCurve.end(), [] (float a) { return a > 0.0f; });
    EXPECT_GT (counted, numPoints / 4);
}

// A processor not yet prepared has pushed nothing: its FIFOs drain empty, and the analysis of them is silence
// at the 48 kHz it assumes for a rate of 0.
TEST_F (LiveAnalysis, FifosDrainedBeforePrepareAreEmpty)
{
    KolvaRayProcessor fresh;
    std::vector<float> taken (spectrum::workSize, 123.0f);
    EXPECT_EQ (fresh.inputFifo.getNumReady(), 0);
    EXPECT_EQ (fresh.inputFifo.pop (taken.data(), (int) taken.size()), 0);
    EXPECT_EQ (fresh.outputFifo.pop (taken.data(), (int) taken.size()), 0);

    analyser.analyse (fresh.inputFifo, fresh.outputFifo, 0.0, 20.0f, 20000.0f);

    for (int which = 0; which < 2; ++which)
    {
        for (int i = 0; i < spectrum::frameSize; ++i)
            ASSERT_EQ (analyser.history[(size_t) which][i], 0.0f);

        for (float v : analyser.curveOf (which))
            ASSERT_EQ (v, spectrum::floorDb);
    }

    EXPECT_EQ (analyser.addedAmount, 0.0f);
}

} // namespace

#include "ui/engine/spectrum/SpectrumAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace kolvaray;
using namespace kolvaray::ui;

constexpr int numPoints = spectrum::numPoints;
constexpr double pi = 3.14159265358979323846;

// The same half-scale sine at 48 kHz into both FIFOs, from phase 0.
void pushSine (AnalysisFifo& input, AnalysisFifo& output, double frequency, int count)
{
    std::vector<float> sine ((size_t) count);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * (float) std::sin (2.0 * pi * frequency * (double) i / 48000.0);

    input.push (sine.data(), count);
    output.push (sine.data(), count);
}

// Every bin at one magnitude: each point then shows that level plus the tilt.
std::vector<float> flatMagnitudes (float magnitude)
{
    return std::vector<float> ((size_t) spectrum::workSize, magnitude);
}

float flatLevel (float magnitude, int point, float lo, float hi)
{
    const double f = lo * std::pow ((double) hi / lo, point / 239.0);
    const double level = 20.0 * std::log10 (magnitude * 4.0 / spectrum::frameSize);
    return std::max ((float) (level + 4.5 * std::log2 (f / 1000.0)), spectrum::floorDb);
}

struct BallisticsCase
{
    float shown, measured, expected;
};

class SpectrumBallistics : public ::testing::TestWithParam<BallisticsCase>
{
};

// A rise covers 60 % of the way at once; a fall is at most 0.4 dB a tick.
TEST_P (SpectrumBallistics, RisesFastAndFallsSlowly)
{
    const auto c = GetParam();
    EXPECT_NEAR (spectrumBallistics (c.shown, c.measured), c.expected, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Steps, SpectrumBallistics,
                          ::testing::Values (BallisticsCase{-50.0f, -20.0f, -32.0f},
                                             BallisticsCase{-90.0f, 0.0f, -36.0f},
                                             BallisticsCase{-20.0f, -50.0f, -20.4f},
                                             BallisticsCase{-20.0f, -20.25f, -20.25f},
                                             BallisticsCase{-90.0f, -90.0f, -90.0f}, BallisticsCase{3.0f, 3.0f, 3.0f}));

struct ResetCase
{
    bool reset;
    float previous;  // every point before the frame
    float magnitude; // every bin of the frame
    float lo, hi;
};

class SpectrumReset : public ::testing::TestWithParam<ResetCase>
{
};

// With the reset the points jump to the frame's levels; without it they move by the ballistics from where they
// were.
TEST_P (SpectrumReset, JumpsOnlyWhenReset)
{
    const auto c = GetParam();
    const auto magnitudes = flatMagnitudes (c.magnitude);
    SpectrumCurve curve;
    curve.fill (c.previous);

    mapSpectrumToDisplay (magnitudes.data(), 48000.0, c.lo, c.hi, curve.data(), c.reset);

    for (int i : {0, 60, 120, 239})
    {
        const float measured = flatLevel (c.magnitude, i, c.lo, c.hi);
        const float expected = c.reset ? measured : spectrumBallistics (c.previous, measured);
        EXPECT_NEAR (curve[(size_t) i], expected, 0.01f) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Frames, SpectrumReset,
                          ::testing::Values (ResetCase{true, -90.0f, 100.0f, 20.0f, 20000.0f},
                                             ResetCase{false, -90.0f, 100.0f, 20.0f, 20000.0f},
                                             ResetCase{false, 0.0f, 100.0f, 20.0f, 20000.0f},
                                             ResetCase{true, 0.0f, 100.0f, 200.0f, 2000.0f},
                                             ResetCase{false, -30.0f, 1000.0f, 200.0f, 2000.0f}));

// Silence shows the floor everywhere: level -200 dB plus the tilt, floored at -90.
TEST (SpectrumMap, SilenceIsTheFloor)
{
    const auto magnitudes = flatMagnitudes (0.0f);
    SpectrumCurve curve;
    curve.fill (-10.0f);

    mapSpectrumToDisplay (magnitudes.data(), 48000.0, 20.0f, 20000.0f, curve.data(), true);

    for (float v : curve)
        EXPECT_EQ (v, spectrum::floorDb);
}

// Where a point's quarter octave is narrower than one bin its magnitude is interpolated between the two bins
// around it, and a position below bin 1 takes bin 1; wider points take the RMS of their bins.
TEST (SpectrumMap, InterpolatesNarrowPointsAndAveragesWideOnes)
{
    constexpr double rate = 48000.0, half = 1.0905077326652577; // 2^(1/8): a quarter octave in all
    std::vector<float> magnitudes ((size_t) spectrum::workSize, 0.0f);

    for (int k = 0; k <= spectrum::frameSize / 2; ++k)
        magnitudes[(size_t) k] = 1000.0f * (float) k;

    const auto levelOf = [] (double v, double f)
    { return (float) (20.0 * std::log10 (v * 4.0 / 8192.0) + 4.5 * std::log2 (f / 1000.0)); };

    SpectrumCurve curve{};
    mapSpectrumToDisplay (magnitudes.data(), rate, 1.0f, 20.0f, curve.data(), true);
    const double b20 = 20.0 / rate * 8192.0; // bin 3.41
    EXPECT_NEAR (curve[239], levelOf (1000.0 * b20, 20.0), 0.01f);
    EXPECT_NEAR (curve[0], levelOf (1000.0, 1.0), 0.01f); // bin 0.17 reads bin 1

    mapSpectrumToDisplay (magnitudes.data(), rate, 20.0f, 20000.0f, curve.data(), true);
    const int point = 200;
    const double f = 20.0 * std::pow (1000.0, point / 239.0);
    const double b = f / rate * 8192.0;
    const int a = (int) (b / half), e = (int) (b * half);
    double power = 0.0;

    for (int k = a; k <= e; ++k)
        power += 1.0e6 * k * k;

    ASSERT_GT (e - a, 10);
    EXPECT_NEAR (curve[(size_t) point], levelOf (std::sqrt (power / (e - a + 1)), f), 0.01f);
}

// A full-scale sine written into the history shows at its frequency about 6 dB above full scale (the map's
// amplitude of v x 4 / N for a Hann-windowed bin), plus the tilt there.
TEST (SpectrumMap, SineInTheHistoryShowsAtItsLevel)
{
    AlignedFloats ring (spectrum::frameSize);
    int pos = 0;
    std::vector<float> sine ((size_t) spectrum::frameSize);

    for (int i = 0; i < spectrum::frameSize; ++i)
        sine[(size_t) i] = (float) std::sin (2.0 * pi * 1000.0 * i / 48000.0);

    appendToHistory (ring.data(), pos, sine.data(), 3000);
    appendToHistory (ring.data(), pos, sine.data() + 3000, spectrum::frameSize - 3000);
    EXPECT_EQ (pos, 0);

    juce::dsp::FFT fft (spectrum::fftOrder);
    juce::dsp::WindowingFunction<float> window ((size_t) spectrum::frameSize,
                                                juce::dsp::WindowingFunction<float>::hann);
    AlignedFloats buffer (spectrum::workSize);
    spectrumOfHistory (ring.data(), pos, buffer.data(), window, fft);

    SpectrumCurve curve{};
    mapSpectrumToDisplay (buffer.data(), 48000.0, 20.0f, 20000.0f, curve.data(), true);
    const int point = (int) std::round (239.0 * std::log (1000.0 / 20.0) / std::log (1000.0));
    // The quarter-octave RMS spreads the main lobe's power over the point's bins, so the level sits a few dB
    // under the peak bin's +6 dB.
    EXPECT_GT (curve[(size_t) point], -12.0f);
    EXPECT_LT (curve[(size_t) point], 7.0f);
    EXPECT_LT (curve[0], -60.0f);
}

// The history keeps the newest frame, and the transform windows it in time order across the ring's wrap: the
// windowed frame's DC bin is the window-weighted sum of the samples oldest first.
TEST (SpectrumHistory, FrameIsInTimeOrderAcrossTheWrap)
{
    AlignedFloats ring (spectrum::frameSize);
    int pos = 0;
    std::vector<float> ramp ((size_t) spectrum::frameSize + 100);

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / (float) ramp.size();

    appendToHistory (ring.data(), pos, ramp.data(), (int) ramp.size());
    EXPECT_EQ (pos, 100);

    juce::dsp::FFT fft (spectrum::fftOrder);
    juce::dsp::WindowingFunction<float> window ((size_t) spectrum::frameSize,
                                                juce::dsp::WindowingFunction<float>::hann);
    AlignedFloats buffer (spectrum::workSize);
    spectrumOfHistory (ring.data(), pos, buffer.data(), window, fft);

    std::vector<float> frame (ramp.begin() + 100, ramp.end());
    window.multiplyWithWindowingTable (frame.data(), frame.size());
    double dc = 0.0;

    for (float v : frame)
        dc += v;

    EXPECT_NEAR (buffer[0], dc, std::abs (dc) * 1.0e-4);
}

struct AddedCase
{
    float inputDb, outputDb;
    float amountBefore;
    float expectedWeight; // of every point
    float expectedAmount;
};

class AddedContent : public ::testing::TestWithParam<AddedCase>
{
};

// A point counts from 6 dB of excess at an output above -76 dB, weighing 0.1 there and 1 from 30 dB; the
// amount rises by 35 % of the way, falls by 8 % while something is added and by 22 % when nothing is, and
// snaps to 0 below 0.004.
TEST_P (AddedContent, WeighsTheExcessAndSmoothsTheAmount)
{
    const auto c = GetParam();
    SpectrumCurve input, output, added;
    input.fill (c.inputDb);
    output.fill (c.outputDb);
    float amount = c.amountBefore;

    computeAddedContent (added.data(), amount, input.data(), output.data());

    for (float a : added)
        ASSERT_NEAR (a, c.expectedWeight, 1.0e-5f);

    EXPECT_NEAR (amount, c.expectedAmount, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (
    Points, AddedContent,
    ::testing::Values (AddedCase{-40.0f, -35.0f, 0.0f, 0.0f, 0.0f},                          // 5 dB: nothing
                       AddedCase{-40.0f, -34.0f, 0.0f, 0.1f, 0.35f * 0.28f},                 // 6 dB: the least weight
                       AddedCase{-40.0f, -10.0f, 0.0f, 1.0f, 0.35f},                         // 30 dB: full weight
                       AddedCase{-40.0f, -22.0f, 0.0f, 0.55f, 0.35f},                        // 18 dB: halfway
                       AddedCase{-90.0f, -77.0f, 0.0f, 0.0f, 0.0f},                          // under -76 dB
                       AddedCase{-40.0f, -34.0f, 0.9f, 0.1f, 0.9f + (0.28f - 0.9f) * 0.08f}, // falling, still added
                       AddedCase{-40.0f, -40.0f, 0.5f, 0.0f, 0.5f * 0.78f},                  // falling to nothing
                       AddedCase{-40.0f, -40.0f, 0.005f, 0.0f, 0.0f},                        // 0.0039 snaps to 0
                       AddedCase{-40.0f, -40.0f, 0.006f, 0.0f, 0.006f * 0.78f}));            // 0.00468 stays

struct HeatStepCase
{
    float amount, liveness;
    int step;
};

class HeatStep : public ::testing::TestWithParam<HeatStepCase>
{
};

TEST_P (HeatStep, IsTheNearestThirtySecond)
{
    const auto c = GetParam();
    EXPECT_EQ (heatStepOf (c.amount, c.liveness), c.step);
}

INSTANTIATE_TEST_SUITE_P (Steps, HeatStep,
                          ::testing::Values (HeatStepCase{0.0f, 1.0f, 0}, HeatStepCase{1.0f, 1.0f, 32},
                                             HeatStepCase{0.5f, 1.0f, 16}, HeatStepCase{0.5f, 0.5f, 8},
                                             HeatStepCase{1.0f, 0.0f, 0}, HeatStepCase{0.015f, 1.0f, 0},
                                             HeatStepCase{0.017f, 1.0f, 1}));

struct PathCase
{
    float db;
    float expectedY; // in the area {10, 20, 239, 90}
};

class SpectrumPathPoints : public ::testing::TestWithParam<PathCase>
{
};

// +6 dB is the area's top and -84 dB its bottom; values beyond stay on the edges.
TEST_P (SpectrumPathPoints, MapsLevelsOntoTheArea)
{
    const auto c = GetParam();
    SpectrumCurve curve;
    curve.fill (c.db);
    const juce::Rectangle<float> area (10.0f, 20.0f, 239.0f, 90.0f);

    const auto open = spectrumPath (curve.data(), area, false);
    const auto bounds = open.getBounds();
    EXPECT_NEAR (bounds.getX(), 10.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getRight(), 249.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getY(), c.expectedY, 1.0e-3f);
    EXPECT_NEAR (bounds.getHeight(), 0.0f, 1.0e-3f);

    const auto closed = spectrumPath (curve.data(), area, true);
    EXPECT_NEAR (closed.getBounds().getBottom(), 110.0f, 1.0e-3f);
    EXPECT_NEAR (closed.getBounds().getY(), c.expectedY, 1.0e-3f);
    EXPECT_TRUE (closed.isEmpty() == false);
}

INSTANTIATE_TEST_SUITE_P (Levels, SpectrumPathPoints,
                          ::testing::Values (PathCase{6.0f, 20.0f}, PathCase{-84.0f, 110.0f}, PathCase{-39.0f, 65.0f},
                                             PathCase{-200.0f, 110.0f}, PathCase{30.0f, 20.0f}));

// Point i lies at i / 239 of the width: a ramp's path passes through its end points and its middle.
TEST (SpectrumPath, SpacesThePointsEvenly)
{
    SpectrumCurve curve;

    for (int i = 0; i < numPoints; ++i)
        curve[(size_t) i] = i < 120 ? -84.0f : 6.0f;

    const juce::Rectangle<float> area (0.0f, 0.0f, 478.0f, 90.0f);
    const auto path = spectrumPath (curve.data(), area, false);
    juce::Path::Iterator it (path);
    int count = 0;
    float x119 = 0.0f, x120 = 0.0f;

    while (it.next())
    {
        if (count == 119)
            x119 = it.x1;
        if (count == 120)
            x120 = it.x1;
        ++count;
    }

    EXPECT_EQ (count, numPoints);
    EXPECT_NEAR (x119, 238.0f, 1.0e-3f);
    EXPECT_NEAR (x120, 240.0f, 1.0e-3f);
}

// Without new samples the same frame is analysed again; the curves keep converging on it and a zoom change
// with the reset shows the new range at once.
TEST (SpectrumAnalyser, EmptyFifoRepeatsTheFrameAndResetJumps)
{
    AnalysisFifo input (8192), output (8192);
    pushSine (input, output, 500.0, 6000);

    SpectrumAnalyser analyser;
    analyser.analyse (input, output, 48000.0, 20.0f, 20000.0f);
    EXPECT_FALSE (analyser.spectrumReset);
    const auto first = analyser.inputCurve;
    const auto ring = std::vector<float> (analyser.history[0].data(), analyser.history[0].data() + spectrum::frameSize);

    analyser.analyse (input, output, 0.0, 20.0f, 20000.0f);
    EXPECT_EQ (std::vector<float> (analyser.history[0].data(), analyser.history[0].data() + spectrum::frameSize), ring);

    for (int i = 0; i < numPoints; ++i)
        ASSERT_NEAR (analyser.inputCurve[(size_t) i], first[(size_t) i], 1.0e-3f) << i;

    analyser.spectrumReset = true;
    analyser.analyse (input, output, 48000.0, 200.0f, 2000.0f);

    SpectrumAnalyser fresh;
    pushSine (input, output, 500.0, 6000);
    fresh.analyse (input, output, 48000.0, 200.0f, 2000.0f);

    for (int i = 0; i < numPoints; ++i)
        ASSERT_NEAR (analyser.inputCurve[(size_t) i], fresh.inputCurve[(size_t) i], 1.0e-3f) << i;
}

// Output and input alike add nothing; the scene rebuild clears what was added.
TEST (SpectrumAnalyser, SameSignalAddsNothing)
{
    AnalysisFifo input (8192), output (8192);
    pushSine (input, output, 300.0, 8000);

    SpectrumAnalyser analyser;
    analyser.addedAmount = 0.5f;
    analyser.analyse (input, output, 48000.0, 20.0f, 20000.0f);

    for (float a : analyser.addedCurve)
        ASSERT_EQ (a, 0.0f);

    EXPECT_NEAR (analyser.addedAmount, 0.5f * 0.78f, 1.0e-5f);

    analyser.clearAdded();
    EXPECT_EQ (analyser.addedAmount, 0.0f);
}

// The work buffers sit on 32-byte boundaries.
TEST (SpectrumAnalyser, BuffersAreAligned)
{
    SpectrumAnalyser analyser;

    for (const float* p : {analyser.fifoScratch.data(), analyser.fftBuffer.data(), analyser.history[0].data(),
                           analyser.history[1].data()})
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 32, 0u);

    EXPECT_EQ (analyser.fftBuffer.size(), spectrum::workSize);
}

} // namespace

#include "ProcessorRig.h"

#include "processor/AnalysisRings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
using kolvaray::AnalysisFifo;
using namespace kolvaray::processortest;

// One place stays free, so a full ring takes capacity - 1 samples; what does not fit is dropped, and the
// reader gets the samples in order across the wrap.
TEST (AnalysisFifo, DropsWhatDoesNotFitAndKeepsTheOrderAcrossTheWrap)
{
    AnalysisFifo fifo (8);
    std::vector<float> in (10), out (10, -1.0f);

    for (int i = 0; i < 10; ++i)
        in[(size_t) i] = (float) i;

    EXPECT_EQ (fifo.push (in.data(), 10), 7);
    EXPECT_EQ (fifo.push (in.data(), 1), 0);
    EXPECT_EQ (fifo.pop (out.data(), 3), 3);
    EXPECT_EQ (out[2], 2.0f);

    EXPECT_EQ (fifo.push (in.data() + 7, 3), 3);
    EXPECT_EQ (fifo.getNumReady(), 7);
    EXPECT_EQ (fifo.pop (out.data(), 10), 7);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (out[(size_t) i], (float) (i + 3));

    EXPECT_EQ (fifo.pop (out.data(), 10), 0);
}

// A reader draining on its own thread while the writer fills gets every sample the writer took in, in order
// and never a place still being written: it reads only what the write index published.
TEST (AnalysisFifo, ReaderThreadGetsWhatTheWriterPublishedInOrder)
{
    AnalysisFifo fifo (512);
    constexpr int total = 300000;

    std::thread writer (
        [&fifo]
        {
            std::vector<float> chunk (97);
            int next = 0;

            while (next < total)
            {
                const int count = std::min ((int) chunk.size(), total - next);

                for (int i = 0; i < count; ++i)
                    chunk[(size_t) i] = (float) (next + i);

                const int taken = fifo.push (chunk.data(), count);
                next += taken;

                if (taken == 0)
                    std::this_thread::yield();
            }
        });

    std::vector<float> out (300);
    int expected = 0, wrong = 0;

    while (expected < total)
    {
        const int n = fifo.pop (out.data(), (int) out.size());

        for (int i = 0; i < n; ++i, ++expected)
            wrong += out[(size_t) i] != (float) expected ? 1 : 0;

        if (n == 0)
            std::this_thread::yield();
    }

    writer.join();
    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (fifo.getNumReady(), 0);
}

// The processor feeds the input ring with the mean of the channels after the input gain, the output ring
// with the mean of the final output and the scope with each output channel.
TEST (AnalysisFifo, ProcessorFeedsTheRingsAndTheScope)
{
    ProcessorRig rig;
    rig.setParameter ("inGain", 6.0f);
    rig.prepare();

    juce::AudioBuffer<float> buffer (2, 1000);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, 0.2f);
        buffer.setSample (1, i, 0.6f);
    }

    rig.render (buffer);

    std::vector<float> taken (2000);
    const float gain = std::pow (10.0f, 6.0f / 20.0f);
    ASSERT_EQ (rig.processor.inputFifo.pop (taken.data(), 2000), 1000);

    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (taken[(size_t) i], 0.4f * gain, 1.0e-5f) << i;

    ASSERT_EQ (rig.processor.outputFifo.pop (taken.data(), 2000), 1000);
    const int latency = rig.latency();
    EXPECT_EQ (taken[(size_t) latency - 1], 0.0f);
    EXPECT_NEAR (taken[999], 0.4f * gain, 1.0e-5f);

    auto& scope = rig.processor.outputScope;
    ASSERT_EQ (scope.size, 4096);
    EXPECT_EQ (scope.published(), 1000u);
    std::vector<float> left (1000), right (1000);
    const auto got = scope.read (0, 1000, left.data(), right.data());
    ASSERT_EQ (got.first, 0u);
    ASSERT_EQ (got.length, 1000);
    EXPECT_EQ (left[999], buffer.getSample (0, 999));
    EXPECT_EQ (right[999], buffer.getSample (1, 999));
    EXPECT_EQ (left[(size_t) latency - 1], 0.0f);
}
} // namespace

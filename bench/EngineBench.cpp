/*
 * Times the audio engine apart from the user interface: the full block render, the oversampler
 * round trip, the band split and the ENHANCE engine by itself. For the render, a layout number is
 * turned into an ENGINE tree, the tree into a config, and the config is synced into a prepared
 * engine before timing starts. The other three benchmarks set up their one part directly and feed
 * it seeded noise. Each reports how many seconds of audio it handles per second of CPU, so results
 * at different internal rates can be compared.
 */
#include "engine/model/EngineConfig.h"
#include "engine/runtime/BandSplitter.h"
#include "engine/runtime/BlockRender.h"
#include "engine/runtime/EngineOversampler.h"
#include "engine/runtime/EngineSet.h"
#include "engine/runtime/EnhanceEngine.h"
#include "processor/RenderState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace kolvaray;

constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;
// Input is generated ahead for this many blocks and then looped, so that no random numbers are
// drawn inside a timed loop. 32 blocks of 256 frames are 8192 frames, about 0.17 s at 48 kHz.
constexpr int loopBlocks = 32;

// The numbers are the benchmark's layout argument, and their order matters: makeTree sends
// everything from oneEmptyBand upwards through its band branch, so a layout without bands has to
// be numbered below it.
enum Layout
{
    emptyMaster = 0,
    masterDistort = 1,
    twentyBandsWithCores = 2,
    oneEmptyBand = 3,
    oneBandDistort = 4,
    twentyBandsDistort = 5,
    twentyEmptyBands = 6
};

juce::ValueTree makeChannel (const char* type, const juce::String& order)
{
    juce::ValueTree channel (type);
    channel.setProperty ("order", order, nullptr);

    for (const char* mark : {"v8", "v9", "v10", "v12", "mr2"})
        channel.setProperty (mark, 1, nullptr);

    return channel;
}

// A ValueTree is a shared handle, so passing it by value still changes the caller's channel. The
// order property is replaced and not extended: a second call on the same channel would leave just
// the later id in it.
void addDistort (juce::ValueTree channel, int instance)
{
    const juce::String id = "d" + juce::String (instance);
    channel.setProperty ("order", id, nullptr);
    channel.setProperty (id + "Algo", 0, nullptr);

    for (const char* mark : {"V12", "V13", "V143", "V143b", "V143c"})
        channel.setProperty (id + mark, 1, nullptr);
}

// Splits 20 Hz to 20 kHz into count bands of equal width in octaves. With count 20, band 0 runs
// from 20 to about 28.3 Hz and band 19 ends at 20 kHz; with count 1 the single band covers the
// whole range. A band's upper edge is the same expression as the next one's lower edge, so
// neighbours meet without a gap.
juce::ValueTree makeBand (int index, int count)
{
    auto band = makeChannel ("BAND", {});
    band.setProperty ("lo", 20.0 * std::pow (1000.0, index / (double) count), nullptr);
    band.setProperty ("hi", 20.0 * std::pow (1000.0, (index + 1) / (double) count), nullptr);
    band.setProperty ("slot", index, nullptr);
    return band;
}

// Every layout keeps the scene's cores at their defaults (all ten on, amount 1); the 20 bands with cores
// also turn the fizz layer up. The band layouts hold a DISTORT at its defaults in every band, or nothing.
juce::ValueTree makeTree (int layout)
{
    juce::ValueTree engine ("ENGINE");
    engine.setProperty ("v", 7, nullptr);

    // Both scenes get the same content, so the side argument of the render benchmark compares like
    // with like.
    for (const char* type : {"SCENE_D", "SCENE_E"})
    {
        juce::ValueTree scene (type);
        auto master = makeChannel ("MASTER", {});
        // The bands take their index as slot, 0 to 19 in a full scene, so 20 keeps the MASTER
        // clear of them.
        master.setProperty ("slot", 20, nullptr);
        scene.appendChild (master, nullptr);

        // The master is already in the scene here; the edit still reaches it because both handles
        // share one node.
        if (layout == masterDistort)
            addDistort (master, 1);

        if (layout == twentyBandsWithCores)
        {
            scene.setProperty ("multi", 1, nullptr);
            scene.setProperty ("fizz", 1.0, nullptr);

            for (int b = 0; b < kMaxBandsPerScene; ++b)
            {
                auto band = makeBand (b, kMaxBandsPerScene);
                addDistort (band, 1);
                scene.appendChild (band, nullptr);
            }
        }

        if (layout >= oneEmptyBand)
        {
            scene.setProperty ("multi", 1, nullptr);
            const int count = layout == twentyBandsDistort || layout == twentyEmptyBands ? kMaxBandsPerScene : 1;

            for (int b = 0; b < count; ++b)
            {
                auto band = makeBand (b, count);

                if (layout == oneBandDistort || layout == twentyBandsDistort)
                    addDistort (band, 1);

                scene.appendChild (band, nullptr);
            }
        }
        engine.appendChild (scene, nullptr);
    }

    return engine;
}

const char* layoutLabel (int layout)
{
    switch (layout)
    {
        case emptyMaster:
            return "empty MASTER";
        case masterDistort:
            return "MASTER with DISTORT";
        case twentyBandsWithCores:
            return "20 bands with DISTORT, cores on";
        case oneEmptyBand:
            return "one empty band";
        case oneBandDistort:
            return "one band with DISTORT";
        case twentyBandsDistort:
            return "20 bands with DISTORT";
        // Stands for twentyEmptyBands, and would also label a layout added to the enum without a
        // case here.
        default:
            return "20 empty bands";
    }
}

// The engine render of one stereo sub-block at 48 kHz, as the processor calls it, with the eye resting on
// one side (argument 2: -1 SCENE_D with the DESTROY cores, +1 SCENE_E with the ENHANCE cores). The counters
// are the real-time factor (seconds of audio rendered per second of CPU) and its inverse as a share of one
// core in percent (time per block over the block's duration).
void engineRender48k (benchmark::State& state)
{
    // Flushes denormal floats to zero while the benchmark runs, since decaying filter tails could
    // otherwise slow the arithmetic and distort the timing.
    const juce::ScopedNoDenormals noDenormals;
    // An exponent, not the factor itself: 0, 1, 2 and 3 mean 1x, 2x, 4x and 8x.
    const int factorIndex = (int) state.range (0);
    const int layout = (int) state.range (1);
    const float side = state.range (2) < 0 ? -100.0f : 100.0f;

    EngineSet set;
    // Has to come before the render state is set up, which takes its engine rate from the prepared
    // engine.
    prepareEngines (set, hostRate, blockSize, factorIndex);
    auto& engine = *set.active();
    RenderState render;
    render.prepare (hostRate, blockSize);
    render.setEngineRate (engine.engineRate);

    auto config = buildEngineConfig (makeTree (layout), 1, nullptr);
    // The latency is computed from the engine after it has been synced to this config, then stored
    // in the config and handed to the context below, so both carry the same number. The render
    // state gets a raw pointer, so the local config must outlive the loop.
    syncEngineRuntime (engine, *config);
    config->latencySamples = computeConfigLatency (engine, *config);
    render.config = config.get();
    // The position is set straight to its target, so the loop measures the eye at rest and not a
    // glide towards the side.
    render.eye.setTargetFromReactor (side);
    render.eye.position.setCurrentAndTarget (render.eye.position.getTarget());
    render.eye.placeSideAtTarget();
    render.engineFade = 1.0f;

    std::vector<float> input ((size_t) (2 * blockSize * loopBlocks));
    std::mt19937 rng (3u);
    std::normal_distribution<float> noise (0.0f, 0.1f);

    // Samples are interleaved, so i / 2 is the frame number: both channels get the same 110 Hz
    // sine but different noise. The fixed seed gives each run the same signal.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 110.0 * (double) (i / 2) / hostRate) + noise (rng);

    ProcessContext context;
    context.midSide = true;
    context.latency = config->latencySamples;
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        const float* source = input.data() + 2 * blockSize * position;

        // Splits the interleaved frames into channels. This copy is inside the timed loop and so
        // is a small part of the result.
        for (int i = 0; i < blockSize; ++i)
        {
            block.setSample (0, i, source[2 * i]);
            block.setSample (1, i, source[2 * i + 1]);
        }

        renderEngine (render, engine, block, context, false, false);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        position = (position + 1) % loopBlocks;
    }

    // One iteration is 256 / 48000 s, about 5.33 ms of audio. If 50 s of audio take 1 s of CPU,
    // the first counter shows 50; the second has a rate of 0.5, which kInvert turns into 2
    // percent.
    const double audioSeconds = (double) state.iterations() * blockSize / hostRate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["percentOfCore"] =
        benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (std::to_string (1 << factorIndex) + "x, " + layoutLabel (layout) +
                    (side < 0 ? ", SCENE_D" : ", SCENE_E"));
}

// The product gives 4 x 7 x 2 = 56 runs. A new layout is measured only once it is listed here too.
BENCHMARK (engineRender48k)
    ->ArgsProduct ({{0, 1, 2, 3},
                    {emptyMaster, masterDistort, twentyBandsWithCores, oneEmptyBand, oneBandDistort, twentyBandsDistort,
                     twentyEmptyBands},
                    {-1, 1}})
    ->ArgNames ({"factor", "layout", "side"});

// Returns 2 * frames independent samples. The callers read them as runs of one channel after
// another, not as interleaved frames.
std::vector<float> stereoNoise (int frames)
{
    std::vector<float> input ((size_t) (2 * frames));
    std::mt19937 rng (5u);
    std::normal_distribution<float> noise (0.0f, 0.2f);

    for (auto& x : input)
        x = noise (rng);

    return input;
}

// The round trip of one stereo host block through the engine's oversampler (argument 1: 0 the
// library cascade it reproduces, 1 ours), the oversampled signal left as it is.
void engineOversampler48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int factorIndex = (int) state.range (0);
    const bool ours = state.range (1) != 0;

    juce::dsp::Oversampling<float> library (2);
    configureOversampling (library, factorIndex);
    library.initProcessing ((size_t) blockSize);
    EngineOversampler oversampler (2);
    oversampler.configure (factorIndex);
    oversampler.initProcessing ((size_t) blockSize);

    const auto input = stereoNoise (blockSize * loopBlocks);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        // Channels lie in consecutive runs of 256 samples: position 3, channel 1 starts at (2 * 3
        // + 1) * 256 = 1792.
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input.data() + (size_t) (2 * position + ch) * blockSize, blockSize);

        // Wraps the block's memory without copying, so the downsampled result lands in block.
        juce::dsp::AudioBlock<float> host (block);

        if (ours)
        {
            // The upsampled signal stays inside the oversampler: processSamplesDown is given just
            // the host block to write to, so it has to follow processSamplesUp on the same object.
            auto up = oversampler.processSamplesUp (host);
            benchmark::DoNotOptimize (up.getChannelPointer (0));
            oversampler.processSamplesDown (host);
        }
        else
        {
            auto up = library.processSamplesUp (host);
            benchmark::DoNotOptimize (up.getChannelPointer (0));
            library.processSamplesDown (host);
        }

        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        position = (position + 1) % (loopBlocks / 2);
    }

    const double audioSeconds = (double) state.iterations() * blockSize / hostRate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel (std::to_string (1 << factorIndex) + "x, " + (ours ? "engine" : "library"));
}

BENCHMARK (engineOversampler48k)->ArgsProduct ({{0, 1, 2, 3}, {0, 1}})->ArgNames ({"factor", "ours"});

// A stereo 2x engine block split at this many crossovers (argument 0), with the dry copy.
void splitBands96k (benchmark::State& state)
{
    const int count = (int) state.range (0);
    const int samples = 2 * blockSize;
    auto splitter = std::make_unique<BandSplitter>();
    splitter->sampleRate = 2.0 * hostRate;

    // Spaces the crossovers evenly in octaves strictly inside 20 Hz to 20 kHz: one lies at about
    // 632 Hz, two at 200 and 2000 Hz. The splitter's sample rate must be set first, as the design
    // reads it.
    for (int j = 0; j < count; ++j)
        designCrossover (*splitter, j, 20.0f * std::pow (1000.0f, (float) (j + 1) / (float) (count + 1)),
                         splitter->sampleRate);

    std::vector<juce::AudioBuffer<float>> regions (kMaxRegions, juce::AudioBuffer<float> (2, samples));
    juce::AudioBuffer<float> dry (2, samples), block (2, samples);
    const auto input = stereoNoise (samples);

    for (int ch = 0; ch < 2; ++ch)
        block.copyFrom (ch, 0, input.data() + (size_t) ch * samples, samples);

    for (auto _ : state)
    {
        splitBands (*splitter, 2, samples, count, block, regions.data(), count > 0 ? &dry : nullptr);
        benchmark::DoNotOptimize (regions[0].getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // 512 samples at 96 kHz last as long as 256 at 48 kHz, so the host's block size and rate give
    // the right duration.
    const double audioSeconds = (double) state.iterations() * blockSize / hostRate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK (splitBands96k)->Arg (1)->Arg (2)->Arg (6)->Arg (kMaxCrossovers)->ArgName ("crossovers");

// The current ENHANCE voicing's engine alone at the 2x core rate, every core at full amount with the octave and
// leveller on.
void enhanceEngine96k (benchmark::State& state)
{
    const int samples = 2 * blockSize;
    auto engine = std::make_unique<EnhanceEngine>();
    engine->prepare (2.0 * hostRate);
    float amounts[10] = {};
    // Entries 0 to 4 stay at zero; the second half of the ten is what this benchmark raises.
    for (int i = 5; i <= 9; ++i)
        amounts[i] = 1.0f;
    engine->setInputs (1.0f, amounts, 13.0f);
    // Runs once, after the inputs are set and before the loop, so the timing covers the per-sample
    // work alone.
    engine->update();
    const auto input = stereoNoise (samples);

    for (auto _ : state)
    {
        for (int n = 0; n < samples; ++n)
        {
            // The second channel starts one whole block, 512 samples, after the first.
            const float x[2] = {input[(size_t) n], input[(size_t) (samples + n)]};
            float out[2];
            engine->process (x, x, out, 2);
            benchmark::DoNotOptimize (out);
        }
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) state.iterations() * blockSize / hostRate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK (enhanceEngine96k);

} // namespace

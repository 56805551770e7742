/*
 * Judges a plug-in only by what a host can get from it: its description, parameters, rendered
 * audio, saved state and editor. The tests share one cached scan of the bundle but create their
 * own instances, so no plug-in state passes from one test to the next. Most follow one path:
 * create, prepare, push a repeatable signal through render, then compare the output or the saved
 * state with that of a second instance or an earlier run. State checks unwrap the host's XML to
 * reach the component's own bytes. The editor tests add a message pump, run on the test thread,
 * and need an X display.
 */
#include "../MessageLoop.h"
#include "../XErrors.h"
#include "HostWindow.h"
#include "SyntheticInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Drives the built VST3 bundle through JUCE's own VST3 hosting, as a host on this platform would.
namespace kolvaray
{
namespace
{
    constexpr double defaultRate = 48000.0;
    // The block size announced to the plug-in. Tests that render 513 or 3000 samples at a time go
    // past it on purpose, so raising it would weaken them.
    constexpr int preparedBlock = 512;

    // The bundle is scanned once, on the first call, and the result kept for the whole run, so the
    // returned pointer stays valid in every test. No plug-in and more than one plug-in both give
    // null, which SetUp turns into a failure.
    const juce::PluginDescription* findDescription()
    {
        static const auto descriptions = []
        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, KOLVARAY_VST3_BUNDLE);

            // The OwnedArray deletes its descriptions when this lambda returns, so they are copied
            // by value into the vector that lives on.
            std::vector<juce::PluginDescription> copies;

            for (const auto* description : found)
                copies.push_back (*description);

            return copies;
        }();

        return descriptions.size() == 1 ? &descriptions.front() : nullptr;
    }

    // Gives an instance that is not yet prepared, which the layout test needs because it chooses
    // the buses first. A failure comes back as null and the error text is dropped, so callers
    // assert on the pointer.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = defaultRate,
                                                               int blockSize = preparedBlock)
    {
        const auto* description = findDescription();

        if (description == nullptr)
            return nullptr;

        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    }

    // Creates and prepares with the same rate and block size, and passes a null instance through
    // for the caller to assert on.
    std::unique_ptr<juce::AudioPluginInstance> createPrepared (double sampleRate = defaultRate,
                                                               int blockSize = preparedBlock)
    {
        auto instance = createInstance (sampleRate, blockSize);

        if (instance != nullptr)
            instance->prepareToPlay (sampleRate, blockSize);

        return instance;
    }

    // A fixed-seed mix of two sines and noise, different on each channel.
    juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, double sampleRate)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        // One generator runs on through all channels, so the noise differs between them while
        // every call with the same arguments gives the same buffer. Tests rely on that when they
        // feed two instances from separate calls.
        juce::Random random (1234);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = (double) i / sampleRate;
                // The first sine is 220 Hz on channel 0 and 330 Hz on channel 1. The three parts
                // add up to at most 0.2 + 0.1 + 0.05 = 0.35, well below full scale.
                const auto value = 0.2 * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * channel) * t) +
                                   0.1 * std::sin (juce::MathConstants<double>::twoPi * 3100.0 * t) +
                                   0.05 * (random.nextDouble() * 2.0 - 1.0);
                signal.setSample (channel, i, (float) value);
            }

        return signal;
    }

    // Renders the whole input in host blocks of the given size; the last block may be shorter.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                     int blockSize)
    {
        const auto numInputs = instance.getTotalNumInputChannels();
        const auto numOutputs = instance.getTotalNumOutputChannels();
        // processBlock works in place, so the one buffer must hold whichever side has more
        // channels. Mono to stereo has one input and two outputs and so needs two channels.
        const auto numChannels = std::max (numInputs, numOutputs);
        const auto numSamples = input.getNumSamples();

        juce::AudioBuffer<float> output (numOutputs, numSamples);
        juce::AudioBuffer<float> scratch (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto length = std::min (blockSize, numSamples - start);
            // Refers to the scratch memory without copying it and only sets the length. With 12000
            // samples in blocks of 512, 23 full blocks cover 11776 samples and the last one is 224
            // long.
            juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), numChannels, length);
            // The scratch still holds the previous block's output. Without the clear, a channel
            // that gets no input below would feed that old output back into the plug-in.
            block.clear();

            for (int channel = 0; channel < std::min (numInputs, input.getNumChannels()); ++channel)
                block.copyFrom (channel, 0, input, channel, start, length);

            instance.processBlock (block, midi);
            // Events the plug-in may have left in the buffer must not arrive as input with the
            // next block.
            midi.clear();

            for (int channel = 0; channel < numOutputs; ++channel)
                output.copyFrom (channel, start, block, channel, 0, length);
        }

        return output;
    }

    // Stops at the first NaN or infinity. An empty buffer counts as finite.
    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    // Walks the shape of a, so b must have at least as many channels and samples. std::max keeps
    // the old value when the new one is NaN, so a NaN would not show in the result: callers assert
    // allFinite first.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return largest;
    }

    // One input bus and one output bus, with no side chain.
    juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }

    // The base of all the tests here. Inside kolvaray a plain testing:: means the helpers'
    // namespace, so GoogleTest's own names need the leading ::. A fatal failure in SetUp skips the
    // test body, which is why the bodies may dereference findDescription() without a check.
    class Vst3Host : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (findDescription(), nullptr) << "no single plug-in in " << KOLVARAY_VST3_BUNDLE;
        }
    };

    TEST_F (Vst3Host, LoadsWithItsNameVersionAndMaker)
    {
        const auto& description = *findDescription();
        EXPECT_EQ (description.pluginFormatName, "VST3");
        EXPECT_EQ (description.name, "Kolva Ray");
        EXPECT_EQ (description.version, KOLVARAY_EXPECTED_VERSION);
        EXPECT_EQ (description.manufacturerName, "Brelt Sound");
        EXPECT_FALSE (description.isInstrument);
        // These are the channel counts found by the scan, before any host has asked for another
        // layout.
        EXPECT_EQ (description.numInputChannels, 2);
        EXPECT_EQ (description.numOutputChannels, 2);

        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getName(), "Kolva Ray");
        EXPECT_FALSE (instance->acceptsMidi());
        EXPECT_FALSE (instance->producesMidi());
    }

    // One bus layout and the answer expected for it. The name also becomes the end of the test's
    // name, so it may hold only letters, digits and underscores.
    struct LayoutCase
    {
        std::string name;
        juce::AudioChannelSet input;
        juce::AudioChannelSet output;
        bool accepted;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // LayoutCase. Without it a failure would print the raw bytes of the struct.
    void PrintTo (const LayoutCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class Vst3HostLayouts : public Vst3Host, public ::testing::WithParamInterface<LayoutCase>
    {
    };

    TEST_P (Vst3HostLayouts, AcceptsMonoStereoAndMonoToStereoOnly)
    {
        const auto& param = GetParam();
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        const auto layout = makeLayout (param.input, param.output);
        // Asked for the refused layouts too. For those the answer itself is the whole test, and
        // nothing is set or rendered.
        ASSERT_EQ (instance->checkBusesLayoutSupported (layout), param.accepted);

        if (!param.accepted)
            return;

        // The layout is set before prepareToPlay, as buses are not to be changed while the plug-in
        // is active.
        ASSERT_TRUE (instance->setBusesLayout (layout));
        instance->prepareToPlay (defaultRate, preparedBlock);
        ASSERT_EQ (instance->getTotalNumInputChannels(), param.input.size());
        ASSERT_EQ (instance->getTotalNumOutputChannels(), param.output.size());

        // Blocks past the prepared size, so that the layout also goes through the chunked road.
        const auto input = makeSignal (param.input.size(), 6000, defaultRate);
        // Two blocks of 3000, each nearly six times the 512 announced in prepareToPlay.
        const auto output = render (*instance, input, 3000);

        ASSERT_TRUE (allFinite (output));

        // Every output channel must carry sound. The input's RMS level is about 0.16, so 0.01
        // leaves room for some 24 dB of loss but catches a silent channel.
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            EXPECT_GT (output.getRMSLevel (channel, 0, output.getNumSamples()), 0.01f) << "channel " << channel;

        // A mono input feeds both outputs alike.
        if (param.input == juce::AudioChannelSet::mono() && param.output == juce::AudioChannelSet::stereo())
        {
            // largestDifference compares matching channels of two buffers, so each output channel
            // is first copied into a mono buffer of its own.
            juce::AudioBuffer<float> left (1, output.getNumSamples()), right (1, output.getNumSamples());
            left.copyFrom (0, 0, output, 0, 0, output.getNumSamples());
            right.copyFrom (0, 0, output, 1, 0, output.getNumSamples());
            EXPECT_LE (largestDifference (left, right), 1.0e-6f);
        }

        instance->releaseResources();
    }

    INSTANTIATE_TEST_SUITE_P (
        Layouts, Vst3HostLayouts,
        ::testing::Values (
            LayoutCase{"MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
            LayoutCase{"StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
            LayoutCase{"MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true},
            LayoutCase{"StereoToMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false},
            LayoutCase{"SurroundToStereo", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::stereo(),
                       false}),
        [] (const auto& info) { return info.param.name; });

    class Vst3HostBlockSizes : public Vst3Host, public ::testing::WithParamInterface<int>
    {
    };

    // Hosts may send blocks of any size, also larger than they announced; the sound must not depend on it.
    TEST_P (Vst3HostBlockSizes, OutputMatchesPreparedSizeBlocks)
    {
        // Two fresh instances get the same input from the same starting state, so the block size
        // is the only thing that differs between the two renders.
        auto reference = createPrepared();
        auto instance = createPrepared();
        ASSERT_NE (reference, nullptr);
        ASSERT_NE (instance, nullptr);

        const auto input = makeSignal (2, 12000, defaultRate);
        const auto expected = render (*reference, input, preparedBlock);
        const auto output = render (*instance, input, GetParam());

        ASSERT_TRUE (allFinite (expected));
        ASSERT_TRUE (allFinite (output));
        // A tolerance of 1.0e-5 is 100 dB below full scale: it lets rounding pass, but not a click
        // or a parameter step that falls at block borders.
        EXPECT_LE (largestDifference (output, expected), 1.0e-5f);
        EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.01f);
    }

    // 512 compares equal sizes and so shows whether two instances agree at all. 513 is one past
    // the prepared size, 3000 is five prepared blocks and 440 samples, and 17 splits the 12000
    // samples unevenly, leaving a last block of 15.
    INSTANTIATE_TEST_SUITE_P (Blocks, Vst3HostBlockSizes, ::testing::Values (1, 17, 64, 512, 513, 3000),
                              [] (const auto& info) { return "Block" + std::to_string (info.param); });

    // The lag at which the output best matches the input, searched up to maxLag samples.
    int bestLag (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int maxLag)
    {
        // Only the first channel is compared. The output must be at least as long as the input,
        // because n comes from the input alone.
        const auto* x = input.getReadPointer (0);
        const auto* y = output.getReadPointer (0);
        const auto n = input.getNumSamples();

        // Stays -1 when no lag scores above zero, as with a silent output, and so can never equal
        // a valid latency.
        int best = -1;
        double bestScore = 0.0;

        for (int lag = 0; lag <= maxLag; ++lag)
        {
            double cross = 0.0, energy = 0.0;

            for (int i = 0; i + lag < n; ++i)
            {
                cross += (double) x[i] * y[i + lag];
                energy += (double) y[i + lag] * y[i + lag];
            }

            // Dividing by the root of the output's energy keeps a loud stretch of output from
            // winning by level alone. With x = 1, 2, 0, 0 and y = 0, 1, 2, 0, lag 0 scores 2 /
            // sqrt(5) = 0.89, lag 1 scores 5 / sqrt(5) = 2.24 and lag 2 scores 2 / sqrt(4) = 1, so
            // the answer is 1.
            const auto score = energy > 0.0 ? cross / std::sqrt (energy) : 0.0;

            // The strict comparison keeps the smallest lag when two score the same.
            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }

        return best;
    }

    class Vst3HostRates : public Vst3Host, public ::testing::WithParamInterface<double>
    {
    };

    TEST_P (Vst3HostRates, ProcessesAndReportsItsLatency)
    {
        const auto rate = GetParam();
        auto instance = createPrepared (rate, preparedBlock);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getSampleRate(), rate);

        // JUCE's hosting reads the latency before it activates the plug-in, and activating is when the
        // plug-in learns the rate; it announces the new latency with a restart request, on which a host
        // activates it again and reads the latency anew.
        instance->releaseResources();
        // The second activation at the same rate; the latency is read only after it.
        instance->prepareToPlay (rate, preparedBlock);

        const auto latency = instance->getLatencySamples();
        EXPECT_GE (latency, 0);

        // Half a second at any rate. The cast applies to rate before the division, so 44100.0
        // gives 22050 samples.
        const auto input = makeSignal (2, (int) rate / 2, rate);
        const auto output = render (*instance, input, preparedBlock);

        ASSERT_TRUE (allFinite (output));
        EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 4.0f);
        // Measures only the second half, so that neither the latency nor a fade at the start
        // lowers the level.
        EXPECT_GT (output.getRMSLevel (0, output.getNumSamples() / 2, output.getNumSamples() / 2), 0.01f);

        // Hosts compensate the reported delay: the sound must come out exactly that late.
        juce::AudioBuffer<float> noise (2, 16384);
        // Noise matches itself at one lag only. The sines of makeSignal would not do: 220 Hz at 48
        // kHz repeats about every 218 samples and would give many lags of nearly the same score.
        juce::Random random (99);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (channel, i, 0.1f * (random.nextFloat() * 2.0f - 1.0f));

        // Drops what the first render left in delay lines and filters, so that the output searched
        // below comes from the noise alone.
        instance->reset();
        // The match must be exact to the sample. A latency above 4096 lies outside the search and
        // would fail here; raise the limit with it, keeping it well below the 16384 samples of
        // noise.
        EXPECT_EQ (bestLag (noise, render (*instance, noise, preparedBlock), 4096), latency);
    }

    // The cast to int keeps the decimal point of std::to_string out of the test's name, where it
    // is not allowed: 44100.0 becomes 44100Hz.
    INSTANTIATE_TEST_SUITE_P (Rates, Vst3HostRates, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0),
                              [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });

    // The host's bypass is told apart by its address, not by its name. If the instance has none,
    // getBypassParameter gives null and no listed parameter matches.
    bool isHostBypass (const juce::AudioPluginInstance& instance, const juce::AudioProcessorParameter* parameter)
    {
        return parameter == instance.getBypassParameter();
    }

    // Normalised values in the instance's own order, the bypass included, so the vectors of two
    // instances can be compared index by index.
    std::vector<float> parameterValues (const juce::AudioPluginInstance& instance)
    {
        std::vector<float> values;

        for (const auto* parameter : instance.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    // The nearest value a parameter with steps can hold; continuous ones take any.
    float legalValue (const juce::AudioProcessorParameter& parameter, float value)
    {
        const auto steps = parameter.getNumSteps();

        // Fewer than two steps would make the divisor below zero or negative, and the default step
        // count is how JUCE marks a continuous parameter.
        if (steps < 2 || steps >= juce::AudioProcessor::getDefaultNumParameterSteps())
            return value;

        // Rounds to the nearest of the evenly spaced values. With 5 steps, 0.9 x 4 = 3.6 rounds to
        // 4 and gives 1.0, while 0.1 x 4 = 0.4 rounds to 0 and gives 0.0.
        return std::round (value * (float) (steps - 1)) / (float) (steps - 1);
    }

    // The component part of a host state wrapped as JUCE's VST3 hosting stores it.
    juce::MemoryBlock hostStateWithComponent (const juce::MemoryBlock& component)
    {
        // This lets a test hand any bytes to the plug-in through the road a real session takes.
        // MemoryBlock's base64 text is JUCE's own form, so it must be read back with
        // fromBase64Encoding, as componentStateOf does.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());

        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (state, data);
        return data;
    }

    // The reverse of hostStateWithComponent. Gives an empty block when the data is not JUCE's
    // binary XML or has no IComponent element.
    juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock component;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* child = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (child->getAllSubText());

        return component;
    }

    TEST_F (Vst3Host, StateTravelsBetweenTwoInstances)
    {
        auto source = createPrepared();
        auto defaults = createPrepared();
        ASSERT_NE (source, nullptr);
        ASSERT_NE (defaults, nullptr);

        // Every parameter moved far from its default, onto a value it can hold; a processed block carries the
        // values to the plug-in.
        const auto& sourceParameters = source->getParameters();

        // A default below 0.5 goes to 0.9 and any other to 0.1: Mix goes from 1.0 to 0.1 and Macro
        // 1 from 0.0 to 0.9. Steps may shift that further, but each parameter ends clearly away
        // from its default, which the check against the fresh values needs.
        for (auto* parameter : sourceParameters)
            if (!isHostBypass (*source, parameter))
                parameter->setValueNotifyingHost (
                    legalValue (*parameter, parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f));

        render (*source, makeSignal (2, preparedBlock, defaultRate), preparedBlock);

        juce::MemoryBlock saved;
        source->getStateInformation (saved);
        ASSERT_GT (saved.getSize(), 0u);

        // Restoring into itself gives the values as the plug-in reports them back.
        source->setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock savedAfterRestore;
        source->getStateInformation (savedAfterRestore);

        auto restored = createPrepared();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());

        // Read after source has restored its own state. Mode was moved from 1.0 to 0.0 and a
        // restore puts it back to 1.0, so values read before that step would not match the
        // restored instance.
        const auto expected = parameterValues (*source);
        const auto actual = parameterValues (*restored);
        const auto fresh = parameterValues (*defaults);
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
        {
            const auto* parameter = restored->getParameters()[(int) i];
            // Checked for the bypass as well. The later comparison with the fresh values leaves it
            // out, since it was never moved.
            EXPECT_NEAR (actual[i], expected[i], 1.0e-6f) << parameter->getName (64);

            // A restore always puts the mid/side mode back on.
            if (parameter->getName (64) == "Mode")
                EXPECT_EQ (actual[i], 1.0f);
            else if (!isHostBypass (*restored, parameter))
                EXPECT_GT (std::abs (actual[i] - fresh[i]), 1.0e-3f) << parameter->getName (64);
        }

        juce::MemoryBlock savedAgain;
        restored->getStateInformation (savedAgain);
        // Compared with the state saved after the restore rather than the first one, which was
        // saved while Mode was still off.
        EXPECT_EQ (componentStateOf (savedAgain), componentStateOf (savedAfterRestore));

        const auto output = render (*restored, makeSignal (2, 4096, defaultRate), preparedBlock);
        EXPECT_TRUE (allFinite (output));
    }

    struct BadStateCase
    {
        std::string name;
        // Selects how the bytes are made: 0 leaves them empty, 1 keeps the first half of a good
        // state, 2 fills them with noise.
        int kind;
    };

    void PrintTo (const BadStateCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class Vst3HostBadState : public Vst3Host, public ::testing::WithParamInterface<BadStateCase>
    {
    };

    TEST_P (Vst3HostBadState, BadComponentStateLeavesTheDefaults)
    {
        auto source = createPrepared();
        ASSERT_NE (source, nullptr);

        juce::MemoryBlock saved;
        source->getStateInformation (saved);
        const auto good = componentStateOf (saved);

        juce::MemoryBlock bad;

        if (GetParam().kind == 1)
            bad = juce::MemoryBlock (good.getData(), good.getSize() / 2);
        else if (GetParam().kind == 2)
        {
            // A fixed seed makes the garbage the same on every run, so a failure can be repeated.
            juce::Random random (7);
            bad.setSize (777);

            for (size_t i = 0; i < bad.getSize(); ++i)
                bad[i] = (char) random.nextInt (256);
        }

        auto instance = createPrepared();
        ASSERT_NE (instance, nullptr);
        // Taken from the very instance that gets the bad state, just before it, so the values can
        // be compared for exact equality.
        const auto defaults = parameterValues (*instance);

        const auto state = hostStateWithComponent (bad);
        instance->setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (parameterValues (*instance), defaults);

        const auto output = render (*instance, makeSignal (2, 4096, defaultRate), preparedBlock);
        EXPECT_TRUE (allFinite (output));

        // Saving is run once more to show that it still returns after a bad restore; the bytes are
        // not compared.
        juce::MemoryBlock after;
        instance->getStateInformation (after);
    }

    // The blobs that once hung, crashed or met undefined behaviour in a host that restored them. The ones the
    // plug-in refuses leave its state as it was; the ones it reads give a state of finite values that travels on.
    struct HostileStateCase
    {
        // The file's name inside the repro directory. The test's name is made from it too.
        std::string file;
        // Chooses the check after the restore: true wants the saved state unchanged, false wants
        // finite values that survive another save and restore.
        bool refused;
    };

    void PrintTo (const HostileStateCase& c, std::ostream* os)
    {
        *os << c.file;
    }

    class Vst3HostHostileState : public Vst3Host, public ::testing::WithParamInterface<HostileStateCase>
    {
    };

    // Looks only at PARAM elements directly under the root. A missing value attribute reads as 0.0
    // and passes, while data that is not JUCE's binary XML fails.
    bool everyParamValueIsFinite (const juce::MemoryBlock& component)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());

        if (xml == nullptr)
            return false;

        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (!std::isfinite (param->getDoubleAttribute ("value")))
                return false;

        return true;
    }

    TEST_P (Vst3HostHostileState, RestoreReturnsWithTheStateKeptOrSound)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (juce::File (KOLVARAY_FUZZ_REPRO_DIR).getChildFile (GetParam().file).loadFileAsData (blob));

        auto instance = createPrepared();
        ASSERT_NE (instance, nullptr);
        // One value is moved off its default first, so a refused blob that reset the plug-in to
        // its defaults would show as a difference from the state saved before.
        instance->getParameters()[1]->setValueNotifyingHost (0.3f);
        render (*instance, makeSignal (2, preparedBlock, defaultRate), preparedBlock);

        juce::MemoryBlock before;
        instance->getStateInformation (before);

        const auto hostState = hostStateWithComponent (blob);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        // Renders before the state is saved again, so the audio code has run on the restored
        // values by the time they are judged.
        const auto output = render (*instance, makeSignal (2, 4096, defaultRate), preparedBlock);
        EXPECT_TRUE (allFinite (output));

        juce::MemoryBlock after;
        instance->getStateInformation (after);

        if (GetParam().refused)
        {
            EXPECT_EQ (componentStateOf (after), componentStateOf (before));
            return;
        }

        EXPECT_TRUE (everyParamValueIsFinite (componentStateOf (after)));

        // What it saved restores in another instance to the same state.
        auto other = createPrepared();
        ASSERT_NE (other, nullptr);
        other->setStateInformation (after.getData(), (int) after.getSize());
        juce::MemoryBlock again;
        other->getStateInformation (again);
        EXPECT_EQ (componentStateOf (again), componentStateOf (after));
    }

    INSTANTIATE_TEST_SUITE_P (Repro, Vst3HostHostileState,
                              ::testing::Values (HostileStateCase{"state_utf8_cut_lead_byte.bin", true},
                                                 HostileStateCase{"state_overread_unterminated_hex_entity.bin", true},
                                                 HostileStateCase{"state_hang_pi_then_text.bin", false},
                                                 HostileStateCase{"state_hang_bad_utf8_entity.bin", true},
                                                 HostileStateCase{"state_deep_nesting_30000.bin", true},
                                                 HostileStateCase{"state_deep_nesting_16000_closed_slow.bin", true},
                                                 HostileStateCase{"state_ub_double_exponent_overflow.bin", false},
                                                 HostileStateCase{"state_ub_ab_slot_nan_saved.bin", false},
                                                 HostileStateCase{"state_thirty_top_level_masters.bin", false}),
                              [] (const auto& info)
                              {
                                  // Cuts the four characters of .bin, so every file in the list
                                  // must end in an extension of that length.
                                  auto name = info.param.file.substr (0, info.param.file.size() - 4);

                                  for (auto& c : name)
                                      if (!std::isalnum ((unsigned char) c))
                                          c = '_';

                                  return name;
                              });

    struct HostParameterRow
    {
        const char* name;
        float defaultValue; // normalised
        const char* label;
        bool automatable;
        float sampleValue; // normalised, with the text the plug-in shows for it
        const char* sampleText;
    };

    // What a host sees of the 18 parameters, in its order.
    const HostParameterRow hostParameters[] = {
        {"Reactor", 0.5f, "%", true, 0.75f, "50.0"},
        {"Mix", 1.0f, "%", true, 0.5f, "50.0"},
        {"In", 0.5f, "dB", true, 0.75f, "12.0"},
        {"Out", 0.5f, "dB", true, 0.25f, "-12.0"},
        {"Mode", 1.0f, "", false, 0.0f, "L/R"},
        {"Level Match", 0.0f, "", true, 1.0f, "On"},
        {"Bands", 0.0f, "", false, 1.0f, "Multi"},
        {"Oversampling", 0.25f, "", false, 1.0f, "AUTO"},
        {"Macro 1", 0.0f, "%", true, 0.125f, "12"},
        {"Macro 2", 0.0f, "%", true, 0.375f, "38"},
        {"Macro 3", 0.0f, "%", true, 1.0f, "100"},
        {"Macro 4", 0.0f, "%", true, 0.5f, "50"},
        {"Output Ceiling", 1.0f, "dBTP", true, 0.75f, "-3.0"},
        {"Output Ceiling On", 1.0f, "", true, 0.0f, "Off"},
        {"Macro 5", 0.0f, "%", true, 0.25f, "25"},
        {"Macro 6", 0.0f, "%", true, 0.5f, "50"},
        {"Macro 7", 0.0f, "%", true, 0.75f, "75"},
        {"Macro 8", 0.0f, "%", true, 0.0f, "0"},
    };

    // Sessions and automation depend on this table, so a changed order, default or text has to
    // fail here. The host's bypass is left out first, wherever it stands in the list.
    TEST_F (Vst3Host, ShowsTheEighteenParametersInOrder)
    {
        auto instance = createPrepared();
        ASSERT_NE (instance, nullptr);

        std::vector<juce::AudioProcessorParameter*> parameters;

        for (auto* parameter : instance->getParameters())
            if (!isHostBypass (*instance, parameter))
                parameters.push_back (parameter);

        // Fatal on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ (parameters.size(), std::size (hostParameters));

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const auto& row = hostParameters[i];
            auto* parameter = parameters[i];
            SCOPED_TRACE (row.name);

            EXPECT_EQ (parameter->getName (64), row.name);
            EXPECT_NEAR (parameter->getDefaultValue(), row.defaultValue, 1.0e-6f);
            EXPECT_NEAR (parameter->getValue(), row.defaultValue, 1.0e-6f);
            EXPECT_EQ (parameter->getLabel(), row.label);
            EXPECT_EQ (parameter->isAutomatable(), row.automatable);
            // Asks for the text of a given value without setting the parameter. The dB rows fit a
            // straight scale from -24 to 24: 0.75 x 48 - 24 gives 12.0, and 0.25 gives -12.0.
            EXPECT_EQ (parameter->getText (row.sampleValue, 64), row.sampleText);
        }
    }

    // Renders small blocks on a thread of its own for as long as it lives, as a host's audio thread does while
    // the user opens and closes the window.
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& instanceToRun)
            : instance (instanceToRun), thread ([this] { run(); })
        {
        }

        // Joining here ends the thread before the members it uses are destroyed. The instance is
        // held by reference, so an AudioThread must be declared after it and so go first.
        ~AudioThread()
        {
            stop.store (true);
            thread.join();
        }

        int blocks() const noexcept { return rendered.load(); }
        bool stayedFinite() const noexcept { return finite.load(); }

    private:
        void run()
        {
            const auto input = makeSignal (2, 256, defaultRate);
            juce::AudioBuffer<float> block (2, 256);
            juce::MidiBuffer midi;

            while (!stop.load())
            {
                // processBlock overwrites the block, so it is refilled each time; otherwise the
                // output would go through the plug-in again and again. Passing true reuses the
                // memory already there.
                block.makeCopyOf (input, true);
                instance.processBlock (block, midi);
                midi.clear();

                if (!allFinite (block))
                    finite.store (false);

                // Counted after the finite check, so blocks() covers only blocks that have been
                // both rendered and checked.
                rendered.fetch_add (1);
            }
        }

        juce::AudioPluginInstance& instance;
        std::atomic<bool> stop{false};
        std::atomic<bool> finite{true};
        std::atomic<int> rendered{0};
        // Must stay the last member. Members are initialised in the order they are declared, and
        // run() reads the flags and the counter as soon as the thread starts.
        std::thread thread;
    };

    // Stops when nothing is left to dispatch, or after 50 messages, so that a view which keeps
    // posting repaints or timers cannot hold the test here.
    void runMessages()
    {
        for (int i = 0; i < 50 && testing::dispatchNextMessage(); ++i)
        {
        }
    }

    // The design ratio is about 1.613. The tolerance absorbs rounding to whole pixels: 720 x 446
    // gives 1.614.
    bool keepsTheDesignAspect (const juce::Component& c)
    {
        return std::abs ((double) c.getWidth() / (double) c.getHeight() - 1000.0 / 620.0) < 0.01;
    }

    TEST_F (Vst3Host, TheEditorOpensResizesAndClosesTenTimesWhileAudioRuns)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_FAIL() << "the editor needs an X display: run the host tests under xvfb-run";

        testing::tolerateXErrors();

        auto instance = createPrepared();
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->hasEditor());

        // Starts before the first editor opens and runs through all ten rounds, so opening,
        // resizing and closing all happen while blocks are being processed.
        AudioThread audio (*instance);

        for (int round = 0; round < 10; ++round)
        {
            SCOPED_TRACE ("round " + std::to_string (round));
            // createEditorIfNeeded hands ownership to the caller, hence the unique_ptr.
            std::unique_ptr<juce::AudioProcessorEditor> view (instance->createEditorIfNeeded());
            ASSERT_NE (view, nullptr);

            // The plug-in's own window at its design size, not a generic parameter list.
            EXPECT_EQ (view->getWidth(), 1000);
            EXPECT_EQ (view->getHeight(), 620);

            {
                // The window only refers to the view, so it needs this inner scope: it must detach
                // the view and go before view.reset() deletes it.
                testing::HostWindow window (*view);
                runMessages();
                EXPECT_EQ (view->getWidth(), 1000);
                EXPECT_EQ (view->getHeight(), 620);

                // Exactly 1.6 times the design size, within the limits, so it must be taken as
                // asked.
                window.resizeBy (1600, 992);
                runMessages();
                EXPECT_EQ (view->getWidth(), 1600);
                EXPECT_EQ (view->getHeight(), 992);

                // Too large and of the wrong shape. The view may grow to at most 3.2 times the
                // design, 3200 x 1984, and must keep its ratio.
                window.resizeBy (5000, 5000);
                runMessages();
                EXPECT_LE (view->getWidth(), 3200);
                EXPECT_LE (view->getHeight(), 1984);
                EXPECT_TRUE (keepsTheDesignAspect (*view)) << view->getWidth() << " x " << view->getHeight();

                // Below the minimum: 720 wide at the design ratio is 446.4 high, hence the 446.
                window.resizeBy (300, 200);
                runMessages();
                EXPECT_GE (view->getWidth(), 720);
                EXPECT_GE (view->getHeight(), 446);
                EXPECT_TRUE (keepsTheDesignAspect (*view)) << view->getWidth() << " x " << view->getHeight();
            }

            view.reset();
            runMessages();
            // The next round relies on this: while an editor is still active, createEditorIfNeeded
            // would return that one instead of making a new one.
            EXPECT_EQ (instance->getActiveEditor(), nullptr);
        }

        // With the last window closed, four more blocks must arrive, which shows that the audio
        // thread is still running and was not left blocked by the editor.
        const int before = audio.blocks();

        while (audio.blocks() < before + 4)
            std::this_thread::yield();

        EXPECT_TRUE (audio.stayedFinite());
    }

    // The saved state's edited scene and the "order" of its MASTER chain.
    struct SavedMaster
    {
        // -1 means that no state could be read; savedMasterOf otherwise gives 0 or 1.
        int edit = -1;
        juce::StringArray order;
    };

    // Reads the chain through a normal host save, so it sees what a session would keep, whether or
    // not an editor is open.
    SavedMaster savedMasterOf (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        const auto component = componentStateOf (hostState);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());

        if (xml == nullptr)
            return {};

        const auto engine = juce::ValueTree::fromXml (*xml).getChildWithName ("ENGINE");
        // Only 1 selects SCENE_E; a missing property or any other number counts as 0 and reads
        // SCENE_D. A missing child gives an invalid ValueTree, whose properties read as empty, so
        // the order is then an empty list.
        const int edit = static_cast<int> (engine.getProperty ("edit", 0)) == 1 ? 1 : 0;
        const auto master = engine.getChildWithName (edit == 1 ? "SCENE_E" : "SCENE_D").getChildWithName ("MASTER");
        return {edit, juce::StringArray::fromTokens (master.getProperty ("order").toString(), ",", "")};
    }

    // The first parameter with this name, or null. Names are compared after a cut to 64
    // characters.
    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64) == name)
                return parameter;

        return nullptr;
    }

    // With minus given, this is the level of the difference: 0.3 throughout against 0.1 throughout
    // gives 0.2. The second buffer must be at least as large as the first.
    float rms (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>* minus = nullptr)
    {
        double sum = 0.0;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const double x = a.getSample (channel, i) - (minus != nullptr ? minus->getSample (channel, i) : 0.0f);
                sum += x * x;
            }

        // The lower bound of 1 makes an empty buffer give 0 instead of dividing by zero.
        return (float) std::sqrt (sum / std::max (1, a.getNumChannels() * a.getNumSamples()));
    }

    // Pumps the host's messages, and with them the plug-in's, until the condition holds; false when it does not
    // within the allowance (a guard against a hang, not a timing check).
    template <typename Condition> bool pumpUntil (Condition condition)
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 20000;

        // The condition is tested before each message, so it may already hold on entry. Messages
        // are dispatched on the calling thread, so a condition that pumps them itself, as one
        // below does, works as well.
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > giveUp)
                return false;

            if (!testing::dispatchNextMessage())
                std::this_thread::yield();
        }

        return true;
    }

    // Moves the display's real pointer: runs one at a time with the other desktop tests.
    class Vst3HostDesktop : public Vst3Host
    {
    };

    // The window at its design size, scale 1: design points are pixels from the view's top left.
    TEST_F (Vst3HostDesktop, AComponentAddedOnTheEnginePageByPointerAndKeysIsSavedAndHeard)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_FAIL() << "the editor needs an X display: run the host tests under xvfb-run";

        testing::tolerateXErrors();
        testing::SyntheticInput input;
        // Fatal, because the input methods use the display and the loaded functions without
        // checking them.
        ASSERT_TRUE (input.isReady()) << "no X test extension (libXtst.so.6) on this display";

        auto instance = createPrepared();
        ASSERT_NE (instance, nullptr);

        // Full DESTROY, so that the MASTER chain of SCENE_D is what plays and what the page opens on.
        auto* reactor = parameterNamed (*instance, "Reactor");
        ASSERT_NE (reactor, nullptr);
        reactor->setValueNotifyingHost (0.0f);

        const auto signal = makeSignal (2, 16384, defaultRate);
        render (*instance, signal, preparedBlock); // the eye's glide and the start-up settle
        // Two renders of the same signal through the unchanged chain. Their difference is the
        // plug-in's own variation from run to run, against which the added component's effect is
        // measured at the end.
        const auto before = render (*instance, signal, preparedBlock);
        const auto beforeAgain = render (*instance, signal, preparedBlock);
        const auto chainBefore = savedMasterOf (*instance).order;

        std::unique_ptr<juce::AudioProcessorEditor> view (instance->createEditorIfNeeded());
        ASSERT_NE (view, nullptr);

        {
            testing::HostWindow window (*view);
            runMessages();
            // The clicks below are given in design points, which equal pixels only at this width.
            ASSERT_EQ (view->getWidth(), 1000);
            const auto origin = view->getScreenPosition();
            const auto clickAt = [&] (int x, int y)
            {
                input.click (origin.x + x, origin.y + y);
                // Handles the click before the next one is sent: the second click needs the page
                // that the first one opened.
                runMessages();
            };

            clickAt (527, 592); // the footer's page switch: ENGINE
            clickAt (938, 520); // the MASTER row's last place: an empty one opens the add menu

            input.key ("d"); // type-ahead: the first kind beginning with d
            input.key ("Return");

            // Each test of the condition saves the whole state again. EXPECT rather than ASSERT
            // lets a failure still reach the screenshot and the parking of the pointer.
            EXPECT_TRUE (pumpUntil ([&] { return savedMasterOf (*instance).order.size() > chainBefore.size(); }))
                << "the MASTER chain stayed " << chainBefore.joinIntoString (",");

            // The window as the host shows it, with the new DISTORT's card open, for people to look at: set
            // KOLVARAY_HOST_SCREENSHOT to a PNG file name. The plug-in draws into a window of its own inside the
            // host's, so the picture is taken of the display (ImageMagick's import), not painted by the host.
            if (const auto file = juce::SystemStats::getEnvironmentVariable ("KOLVARAY_HOST_SCREENSHOT", {});
                file.isNotEmpty())
            {
                runMessages();
                juce::ChildProcess grab;
                ASSERT_TRUE (grab.start (juce::StringArray{"import", "-window", "root", "png:" + file}));
                grab.waitForProcessToFinish (20000);
                EXPECT_EQ (grab.getExitCode(), 0u);
            }

            // Parked out of the way again, where the other desktop tests expect the pointer.
            if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                input.moveTo (display->totalArea.getRight() - 1, display->totalArea.getBottom() - 1);
        }

        view.reset();
        runMessages();

        // Saved again with the editor gone, so the added component has to live in the plug-in and
        // not only in its view.
        const auto saved = savedMasterOf (*instance);
        EXPECT_EQ (saved.edit, 0);
        // Exactly one more entry. It is fatal because the next line indexes the last entry, which
        // an empty list would not have.
        ASSERT_EQ (saved.order.size(), chainBefore.size() + 1);
        EXPECT_TRUE (saved.order[saved.order.size() - 1].startsWith ("d")) << saved.order.joinIntoString (",");

        // The new DISTORT plays: after the engine has taken the new configuration and faded over to it, the same
        // input comes out clearly different, far beyond what two renders of the old chain differ by.
        pumpUntil ([] { return !testing::dispatchNextMessage(); });
        // This render is thrown away; it gives the change of configuration 16384 samples to finish
        // before the one that is measured.
        render (*instance, signal, preparedBlock);
        const auto after = render (*instance, signal, preparedBlock);
        const float unchanged = rms (beforeAgain, &before);
        const float changed = rms (after, &before);
        EXPECT_TRUE (allFinite (after));
        // Both limits must hold. If before has an RMS of 0.16, the change has to exceed 0.008; if
        // two old renders differ by 0.001, it has to exceed 0.01 as well.
        EXPECT_GT (changed, 0.05f * rms (before)) << "unchanged chain differs by " << unchanged;
        EXPECT_GT (changed, 10.0f * unchanged);
    }

    // Kind 0 matches neither branch of the test, so Empty passes on a component state of zero
    // bytes.
    INSTANTIATE_TEST_SUITE_P (States, Vst3HostBadState,
                              ::testing::Values (BadStateCase{"Empty", 0}, BadStateCase{"Truncated", 1},
                                                 BadStateCase{"Garbage", 2}),
                              [] (const auto& info) { return info.param.name; });
} // namespace
} // namespace kolvaray

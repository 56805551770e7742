#include "processor/BlockGuard.h"
#include "processor/KolvaRayProcessor.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

namespace kolvaray
{
namespace
{
    using Steinberg::int32;
    using Steinberg::int64;
    using Steinberg::kNoInterface;
    using Steinberg::kResultFalse;
    using Steinberg::kResultOk;
    using Steinberg::tresult;
    using Steinberg::uint32;
    using Steinberg::uint64;
    namespace Vst = Steinberg::Vst;

    bool sameId (const Steinberg::TUID a, const Steinberg::TUID b)
    {
        return Steinberg::FUnknownPrivate::iidEqual (a, b);
    }

    // What the wrapped interface saw in one call of process.
    struct SeenChunk
    {
        const Vst::ProcessData* data = nullptr;
        int32 numSamples = 0;
        int32 symbolicSampleSize = 0;
        Vst::IParameterChanges* inputParameterChanges = nullptr;
        Vst::IParameterChanges* outputParameterChanges = nullptr;
        Vst::IEventList* inputEvents = nullptr;
        Vst::IEventList* outputEvents = nullptr;
        int32 firstChangeOffset = -1;
        bool hadContext = false;
        Vst::ProcessContext context{};
        std::vector<const void*> inputPointers; // every input channel pointer, bus after bus
    };

    // Stands where JUCE's VST3 component stands: the owner's play head and the audio processor interface.
    // Its process doubles input bus 0 into every output bus (1 where there is no such input channel), so
    // that misplaced chunk pointers show up in the rendered signal.
    class FakeWrapper final : public juce::AudioPlayHead, public Vst::IAudioProcessor
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return {}; }

        tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
        {
            if (sameId (iid, Steinberg::FUnknown_iid))
            {
                addRef();
                *obj = static_cast<Steinberg::FUnknown*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return (uint32) ++refs; }
        uint32 PLUGIN_API release() override { return (uint32) --refs; }

        tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                               Vst::SpeakerArrangement* outputs, int32 numOuts) override
        {
            seenArrangements = {inputs != nullptr ? inputs[0] : 0, outputs != nullptr ? outputs[0] : 0,
                                (Vst::SpeakerArrangement) numIns, (Vst::SpeakerArrangement) numOuts};
            return 21;
        }

        tresult PLUGIN_API getBusArrangement (Vst::BusDirection dir, int32 index,
                                              Vst::SpeakerArrangement& arrangement) override
        {
            arrangement = (Vst::SpeakerArrangement) (100 * dir + index);
            return 22;
        }

        tresult PLUGIN_API canProcessSampleSize (int32 size) override
        {
            seenSampleSize = size;
            return 23;
        }

        uint32 PLUGIN_API getLatencySamples() override { return 24; }

        tresult PLUGIN_API setupProcessing (Vst::ProcessSetup&) override { return setupResult; }

        tresult PLUGIN_API setProcessing (Steinberg::TBool state) override
        {
            seenProcessingState = state;
            return 25;
        }

        uint32 PLUGIN_API getTailSamples() override { return 26; }

        tresult PLUGIN_API process (Vst::ProcessData& data) override
        {
            const auto index = chunks.size();
            auto& seen = chunks.emplace_back();
            seen.data = &data;
            seen.numSamples = data.numSamples;
            seen.symbolicSampleSize = data.symbolicSampleSize;
            seen.inputParameterChanges = data.inputParameterChanges;
            seen.outputParameterChanges = data.outputParameterChanges;
            seen.inputEvents = data.inputEvents;
            seen.outputEvents = data.outputEvents;
            seen.hadContext = data.processContext != nullptr;

            if (data.processContext != nullptr)
                seen.context = *data.processContext;

            if (auto* changes = data.inputParameterChanges; changes != nullptr && changes->getParameterCount() > 0)
            {
                Vst::ParamValue value = 0.0;
                changes->getParameterData (0)->getPoint (0, seen.firstChangeOffset, value);
            }

            if (data.symbolicSampleSize == Vst::kSample64)
                render<Vst::Sample64> (data, seen);
            else
                render<Vst::Sample32> (data, seen);

            if (data.outputs != nullptr && index < silenceScript.size())
                for (int32 bus = 0; bus < data.numOutputs; ++bus)
                    data.outputs[bus].silenceFlags = silenceScript[index][(size_t) bus];

            return index < resultScript.size() ? resultScript[index] : kResultOk;
        }

        std::vector<int32> chunkLengths() const
        {
            std::vector<int32> lengths;

            for (const auto& chunk : chunks)
                lengths.push_back (chunk.numSamples);

            return lengths;
        }

        int refs = 1;
        tresult setupResult = kResultOk;
        std::vector<tresult> resultScript;
        std::vector<std::array<uint64, 2>> silenceScript;
        std::vector<SeenChunk> chunks;
        std::array<Vst::SpeakerArrangement, 4> seenArrangements{};
        int32 seenSampleSize = -1;
        Steinberg::TBool seenProcessingState = 0;

    private:
        template <typename Sample> static Sample** channelsOf (const Vst::AudioBusBuffers& bus)
        {
            if constexpr (std::is_same_v<Sample, Vst::Sample64>)
                return bus.channelBuffers64;
            else
                return bus.channelBuffers32;
        }

        template <typename Sample> static void render (Vst::ProcessData& data, SeenChunk& seen)
        {
            if (data.inputs != nullptr)
                for (int32 bus = 0; bus < data.numInputs; ++bus)
                    if (auto** inputs = channelsOf<Sample> (data.inputs[bus]); inputs != nullptr)
                        for (int32 channel = 0; channel < data.inputs[bus].numChannels; ++channel)
                            seen.inputPointers.push_back (inputs[channel]);

            if (data.outputs == nullptr)
                return;

            for (int32 bus = 0; bus < data.numOutputs; ++bus)
            {
                auto** outputs = channelsOf<Sample> (data.outputs[bus]);

                for (int32 channel = 0; outputs != nullptr && channel < data.outputs[bus].numChannels; ++channel)
                {
                    if (outputs[channel] == nullptr)
                        continue;

                    const Sample* input = nullptr;

                    if (data.inputs != nullptr && data.numInputs > 0 && channel < data.inputs[0].numChannels &&
                        channelsOf<Sample> (data.inputs[0]) != nullptr)
                        input = channelsOf<Sample> (data.inputs[0])[channel];

                    for (int32 i = 0; i < data.numSamples; ++i)
                        outputs[channel][i] = input != nullptr ? (Sample) 2 * input[i] : (Sample) 1;
                }
            }
        }
    };

    class OwnerProcessor final : public juce::AudioProcessor
    {
    public:
        const juce::String getName() const override { return "owner"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    // A play head that is not a VST3 component, as in the standalone program.
    class PlainPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return {}; }
    };

    class OneChange final : public Vst::IParamValueQueue, public Vst::IParameterChanges
    {
    public:
        OneChange (int32 offsetIn, double valueIn) : offset (offsetIn), value (valueIn) {}

        tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        Vst::ParamID PLUGIN_API getParameterId() override { return 7; }
        int32 PLUGIN_API getPointCount() override { return 1; }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& valueOut) override
        {
            if (index != 0)
                return kResultFalse;

            sampleOffset = offset;
            valueOut = value;
            return kResultOk;
        }

        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

        int32 PLUGIN_API getParameterCount() override { return 1; }
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index == 0 ? this : nullptr;
        }
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    private:
        int32 offset;
        double value;
    };

    class NoEvents final : public Vst::IEventList
    {
    public:
        tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
        int32 PLUGIN_API getEventCount() override { return 0; }
        tresult PLUGIN_API getEvent (int32, Vst::Event&) override { return kResultFalse; }
        tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }
    };

    // The host's side of one block: owned sample storage, channel pointer arrays and bus records. A channel
    // count below zero gives a bus without channels.
    template <typename Sample> struct HostBlock
    {
        HostBlock (int32 numSamplesIn, const std::vector<int>& inputLayout, const std::vector<int>& outputLayout)
            : numSamples (numSamplesIn)
        {
            makeSide (inputLayout, inputStorage, inputPointers, inputs, 0.25);
            makeSide (outputLayout, outputStorage, outputPointers, outputs, 0.5);

            data.symbolicSampleSize = std::is_same_v<Sample, Vst::Sample64> ? Vst::kSample64 : Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = (int32) inputs.size();
            data.numOutputs = (int32) outputs.size();
            data.inputs = inputs.empty() ? nullptr : inputs.data();
            data.outputs = outputs.empty() ? nullptr : outputs.data();
        }

        // Input bus 0 carries a distinct ramp per channel, so a shifted pointer changes the output.
        void makeSide (const std::vector<int>& layout, std::vector<std::vector<Sample>>& storage,
                       std::vector<std::vector<Sample*>>& pointers, std::vector<Vst::AudioBusBuffers>& buses,
                       double fill)
        {
            storage.reserve (256);
            pointers.resize (layout.size());

            for (size_t bus = 0; bus < layout.size(); ++bus)
            {
                for (int channel = 0; channel < layout[bus]; ++channel)
                {
                    auto& samples = storage.emplace_back ((size_t) numSamples, (Sample) fill);

                    for (int32 i = 0; i < numSamples; ++i)
                        samples[(size_t) i] = (Sample) fill + (Sample) (i % 977) * (Sample) 0.001 + (Sample) channel;

                    pointers[bus].push_back (samples.data());
                }

                Vst::AudioBusBuffers record;
                record.numChannels = layout[bus];

                if constexpr (std::is_same_v<Sample, Vst::Sample64>)
                    record.channelBuffers64 = pointers[bus].empty() ? nullptr : pointers[bus].data();
                else
                    record.channelBuffers32 = pointers[bus].empty() ? nullptr : pointers[bus].data();

                buses.push_back (record);
            }
        }

        int32 numSamples;
        std::vector<std::vector<Sample>> inputStorage, outputStorage;
        std::vector<std::vector<Sample*>> inputPointers, outputPointers;
        std::vector<Vst::AudioBusBuffers> inputs, outputs;
        Vst::ProcessData data;
    };

    class BlockGuardTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            owner.setPlayHead (&wrapper);
            chunker = queryChunker (*guard);
            ASSERT_NE (chunker, nullptr);
        }

        static Vst::IAudioProcessor* queryChunker (juce::VST3ClientExtensions& extensions)
        {
            void* obj = nullptr;

            if (extensions.queryIAudioProcessor (Vst::IAudioProcessor_iid, &obj) != kResultOk)
                return nullptr;

            return static_cast<Vst::IAudioProcessor*> (obj);
        }

        tresult setup (int32 maxSamples)
        {
            Vst::ProcessSetup processSetup{};
            processSetup.maxSamplesPerBlock = maxSamples;
            processSetup.sampleRate = 48000.0;
            return chunker->setupProcessing (processSetup);
        }

        OwnerProcessor owner;
        FakeWrapper wrapper;
        std::unique_ptr<juce::VST3ClientExtensions> guard = createBlockGuard (owner);
        Vst::IAudioProcessor* chunker = nullptr;
    };

    struct SetupStep
    {
        int32 maxSamples;
        tresult result;
    };

    struct ChunkCase
    {
        std::string name;
        std::vector<SetupStep> setups;
        int32 blockSize;
        std::vector<int32> expectedChunks;
        bool doublePrecision;
    };

    void PrintTo (const ChunkCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    std::vector<int32> repeatThenRest (int32 size, int32 total)
    {
        std::vector<int32> lengths;

        for (int32 done = 0; done < total; done += size)
            lengths.push_back (std::min (size, total - done));

        return lengths;
    }

    class BlockGuardChunking : public BlockGuardTest, public ::testing::WithParamInterface<ChunkCase>
    {
    protected:
        template <typename Sample> void check()
        {
            const auto& param = GetParam();

            for (const auto& step : param.setups)
            {
                wrapper.setupResult = step.result;
                ASSERT_EQ (setup (step.maxSamples), step.result);
            }

            // Input bus 1 has one channel the host left unset.
            HostBlock<Sample> block (param.blockSize, {2, 2}, {2});
            block.inputPointers[1][1] = nullptr;
            const auto* secondBusFirst = block.inputPointers[1][0];

            ASSERT_EQ (chunker->process (block.data), kResultOk);
            ASSERT_EQ (wrapper.chunkLengths(), param.expectedChunks);

            const bool whole = param.expectedChunks.size() == 1;
            int32 offset = 0;

            for (const auto& chunk : wrapper.chunks)
            {
                EXPECT_EQ (chunk.data == &block.data, whole);
                EXPECT_EQ (chunk.symbolicSampleSize, block.data.symbolicSampleSize);
                ASSERT_EQ (chunk.inputPointers.size(), 4u);
                EXPECT_EQ (chunk.inputPointers[2], (const void*) (secondBusFirst + offset));
                EXPECT_EQ (chunk.inputPointers[3], nullptr);
                offset += chunk.numSamples;
            }

            for (int channel = 0; channel < 2; ++channel)
                for (int32 i = 0; i < param.blockSize; ++i)
                    ASSERT_EQ (block.outputStorage[(size_t) channel][(size_t) i],
                               (Sample) 2 * block.inputStorage[(size_t) channel][(size_t) i])
                        << "channel " << channel << " sample " << i;
        }
    };

    TEST_P (BlockGuardChunking, CutsOversizedBlocksAndKeepsTheSignalInPlace)
    {
        if (GetParam().doublePrecision)
            check<Vst::Sample64>();
        else
            check<Vst::Sample32>();
    }

    INSTANTIATE_TEST_SUITE_P (
        Blocks, BlockGuardChunking,
        ::testing::Values (
            ChunkCase{"BeforeSetup", {}, 3000, {1024, 1024, 952}, false},
            ChunkCase{"BeforeSetupDouble", {}, 3000, {1024, 1024, 952}, true},
            ChunkCase{"AfterSetup", {{512, kResultOk}}, 3000, repeatThenRest (512, 3000), false},
            ChunkCase{"AfterSetupDouble", {{512, kResultOk}}, 3000, repeatThenRest (512, 3000), true},
            ChunkCase{"OneMore", {{512, kResultOk}}, 513, {512, 1}, false},
            ChunkCase{"ExactlyTheMaximum", {{512, kResultOk}}, 512, {512}, false},
            ChunkCase{"Shorter", {{512, kResultOk}}, 17, {17}, true},
            ChunkCase{"MaximumZero", {{0, kResultOk}}, 3000, {3000}, false},
            ChunkCase{"MaximumNegative", {{-5, kResultOk}}, 3000, {3000}, false},
            ChunkCase{"FailedSetupKeepsMaximum",
                      {{512, kResultOk}, {256, kResultFalse}},
                      3000,
                      repeatThenRest (512, 3000),
                      false},
            ChunkCase{"FailedFirstSetup", {{256, kResultFalse}}, 3000, {1024, 1024, 952}, false},
            ChunkCase{"LaterSetupFollows", {{512, kResultOk}, {1000, kResultOk}}, 3000, {1000, 1000, 1000}, false}),
        [] (const auto& info) { return info.param.name; });

    TEST_F (BlockGuardTest, ParameterChangesAndEventsReachTheFirstChunkOnly)
    {
        ASSERT_EQ (setup (512), kResultOk);

        OneChange changes (1500, 0.75);
        OneChange outputChanges (0, 0.0);
        NoEvents events, outputEvents;

        HostBlock<Vst::Sample32> block (3000, {2}, {2});
        block.data.inputParameterChanges = &changes;
        block.data.inputEvents = &events;
        block.data.outputParameterChanges = &outputChanges;
        block.data.outputEvents = &outputEvents;

        ASSERT_EQ (chunker->process (block.data), kResultOk);
        ASSERT_EQ (wrapper.chunks.size(), 6u);

        EXPECT_EQ (wrapper.chunks[0].inputParameterChanges, &changes);
        EXPECT_EQ (wrapper.chunks[0].inputEvents, &events);
        EXPECT_EQ (wrapper.chunks[0].firstChangeOffset, 1500);

        for (size_t k = 0; k < wrapper.chunks.size(); ++k)
        {
            if (k > 0)
            {
                EXPECT_EQ (wrapper.chunks[k].inputParameterChanges, nullptr) << "chunk " << k;
                EXPECT_EQ (wrapper.chunks[k].inputEvents, nullptr) << "chunk " << k;
            }

            EXPECT_EQ (wrapper.chunks[k].outputParameterChanges, &outputChanges) << "chunk " << k;
            EXPECT_EQ (wrapper.chunks[k].outputEvents, &outputEvents) << "chunk " << k;
        }
    }

    struct ContextCase
    {
        std::string name;
        uint32 state;
        double sampleRate;
        bool advancesSystemTime;
        bool advancesMusic;
    };

    void PrintTo (const ContextCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class BlockGuardContext : public BlockGuardTest, public ::testing::WithParamInterface<ContextCase>
    {
    };

    TEST_P (BlockGuardContext, EachChunkSeesTheContextAdvancedByTheChunksBefore)
    {
        const auto& param = GetParam();

        Vst::ProcessContext host{};
        host.state = param.state;
        host.sampleRate = param.sampleRate;
        host.tempo = 120.0;
        host.projectTimeSamples = 96000;
        host.continousTimeSamples = 500000;
        host.systemTime = 7000000000;
        host.projectTimeMusic = 8.0;
        host.barPositionMusic = 4.0;
        host.timeSigNumerator = 3;
        host.timeSigDenominator = 4;
        const auto original = host;

        HostBlock<Vst::Sample32> block (3000, {2}, {2});
        block.data.processContext = &host;

        ASSERT_EQ (chunker->process (block.data), kResultOk);
        ASSERT_EQ (wrapper.chunkLengths(), (std::vector<int32>{1024, 1024, 952}));

        int64 offset = 0;
        int64 nanoseconds = 0;

        for (size_t k = 0; k < wrapper.chunks.size(); ++k)
        {
            const auto& seen = wrapper.chunks[k];
            ASSERT_TRUE (seen.hadContext);
            EXPECT_EQ (seen.context.projectTimeSamples, original.projectTimeSamples + offset) << "chunk " << k;
            EXPECT_EQ (seen.context.continousTimeSamples, original.continousTimeSamples + offset) << "chunk " << k;
            EXPECT_EQ (seen.context.systemTime, original.systemTime + (param.advancesSystemTime ? nanoseconds : 0))
                << "chunk " << k;

            const auto quarters = param.advancesMusic ? (double) offset / param.sampleRate * 120.0 / 60.0 : 0.0;
            EXPECT_NEAR (seen.context.projectTimeMusic, original.projectTimeMusic + quarters, 1.0e-12) << "chunk " << k;

            EXPECT_EQ (seen.context.state, original.state);
            EXPECT_EQ (seen.context.tempo, original.tempo);
            EXPECT_EQ (seen.context.barPositionMusic, original.barPositionMusic);
            EXPECT_EQ (seen.context.timeSigNumerator, original.timeSigNumerator);
            EXPECT_EQ (seen.context.sampleRate, original.sampleRate);

            if (param.sampleRate > 0.0)
                nanoseconds += (int64) ((double) seen.numSamples / param.sampleRate * 1.0e9);

            offset += seen.numSamples;
        }

        // The host's own context is left as it was.
        EXPECT_EQ (host.projectTimeSamples, original.projectTimeSamples);
        EXPECT_EQ (host.continousTimeSamples, original.continousTimeSamples);
        EXPECT_EQ (host.systemTime, original.systemTime);
        EXPECT_EQ (host.projectTimeMusic, original.projectTimeMusic);
    }

    constexpr uint32 systemTime = Vst::ProcessContext::kSystemTimeValid;
    constexpr uint32 music = Vst::ProcessContext::kProjectTimeMusicValid;
    constexpr uint32 tempo = Vst::ProcessContext::kTempoValid;

    INSTANTIATE_TEST_SUITE_P (
        Contexts, BlockGuardContext,
        ::testing::Values (ContextCase{"AllValid", systemTime | music | tempo, 48000.0, true, true},
                           ContextCase{"MusicWithoutTempo", systemTime | music, 48000.0, true, false},
                           ContextCase{"TempoWithoutMusic", tempo, 44100.0, false, false},
                           ContextCase{"NoSampleRate", systemTime | music | tempo, 0.0, false, false}),
        [] (const auto& info) { return info.param.name; });

    TEST_F (BlockGuardTest, NoContextStaysNoContext)
    {
        HostBlock<Vst::Sample32> block (3000, {2}, {2});
        ASSERT_EQ (chunker->process (block.data), kResultOk);
        ASSERT_EQ (wrapper.chunks.size(), 3u);

        for (const auto& chunk : wrapper.chunks)
            EXPECT_FALSE (chunk.hadContext);
    }

    TEST_F (BlockGuardTest, ChannelIsSilentOnlyWhenEveryChunkLeftItSilent)
    {
        wrapper.silenceScript = {{0b11, 0b1}, {0b01, 0b1}, {0b11, 0b1}};

        HostBlock<Vst::Sample32> block (3000, {2}, {2, 1});
        ASSERT_EQ (chunker->process (block.data), kResultOk);
        ASSERT_EQ (wrapper.chunks.size(), 3u);

        EXPECT_EQ (block.data.outputs[0].silenceFlags, 0b01u);
        EXPECT_EQ (block.data.outputs[1].silenceFlags, 0b1u);
    }

    struct ResultCase
    {
        std::string name;
        std::vector<tresult> chunkResults;
        tresult expected;
    };

    void PrintTo (const ResultCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class BlockGuardResult : public BlockGuardTest, public ::testing::WithParamInterface<ResultCase>
    {
    };

    TEST_P (BlockGuardResult, ReturnsTheLastFailureOfAnyChunk)
    {
        wrapper.resultScript = GetParam().chunkResults;

        HostBlock<Vst::Sample32> block (3000, {2}, {2});
        EXPECT_EQ (chunker->process (block.data), GetParam().expected);
        EXPECT_EQ (wrapper.chunks.size(), 3u);
    }

    INSTANTIATE_TEST_SUITE_P (Results, BlockGuardResult,
                              ::testing::Values (ResultCase{"AllOk", {0, 0, 0}, 0},
                                                 ResultCase{"FirstFails", {1, 0, 0}, 1},
                                                 ResultCase{"LaterFailureReplaces", {0, 2, 1}, 1},
                                                 ResultCase{"LastFails", {0, 0, 3}, 3}),
                              [] (const auto& info) { return info.param.name; });

    TEST_F (BlockGuardTest, BlockWithinTheMaximumReturnsTheWrapperResult)
    {
        wrapper.resultScript = {1};

        HostBlock<Vst::Sample32> block (1024, {2}, {2});
        EXPECT_EQ (chunker->process (block.data), 1);
        ASSERT_EQ (wrapper.chunks.size(), 1u);
        EXPECT_EQ (wrapper.chunks[0].data, &block.data);
    }

    struct LimitCase
    {
        std::string name;
        std::vector<int> inputs;
        std::vector<int> outputs;
        bool chunked;
        bool doublePrecision;
    };

    void PrintTo (const LimitCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class BlockGuardLimits : public BlockGuardTest, public ::testing::WithParamInterface<LimitCase>
    {
    protected:
        template <typename Sample> void check()
        {
            const auto& param = GetParam();
            OneChange changes (10, 0.5);

            HostBlock<Sample> block (3000, param.inputs, param.outputs);
            block.data.inputParameterChanges = &changes;

            for (auto& bus : block.outputs)
                bus.silenceFlags = 0x5;

            ASSERT_EQ (chunker->process (block.data), kResultOk);

            if (param.chunked)
            {
                EXPECT_EQ (wrapper.chunks.size(), 3u);
                return;
            }

            EXPECT_TRUE (wrapper.chunks.empty());

            for (size_t channel = 0; channel < block.outputStorage.size(); ++channel)
                for (size_t i = 0; i < block.outputStorage[channel].size(); ++i)
                    ASSERT_EQ (block.outputStorage[channel][i], (Sample) 0) << "channel " << channel << " sample " << i;

            for (auto& bus : block.outputs)
                EXPECT_EQ (bus.silenceFlags, 0x5u);
        }
    };

    TEST_P (BlockGuardLimits, BlocksBeyondTheBusOrChannelLimitsComeOutSilent)
    {
        if (GetParam().doublePrecision)
            check<Vst::Sample64>();
        else
            check<Vst::Sample32>();
    }

    INSTANTIATE_TEST_SUITE_P (
        Limits, BlockGuardLimits,
        ::testing::Values (LimitCase{"SeventeenOutputBuses", {2}, std::vector<int> (17, 1), false, false},
                           LimitCase{"SeventeenOutputBusesDouble", {2}, std::vector<int> (17, 1), false, true},
                           LimitCase{"SixteenOutputBuses", {2}, std::vector<int> (16, 1), true, false},
                           LimitCase{"OutputChannels129", {2}, {64, 65}, false, false},
                           LimitCase{"OutputChannels129Double", {2}, {64, 65}, false, true},
                           LimitCase{"OutputChannels128", {2}, {64, 64}, true, false},
                           LimitCase{"NegativeChannelCountCountsNothing", {2}, {128, -3}, true, false},
                           LimitCase{"SeventeenInputBuses", std::vector<int> (17, 1), {2}, false, false},
                           LimitCase{"InputChannels129", {129}, {2}, false, false},
                           LimitCase{"InputChannels128", {128}, {2}, true, false}),
        [] (const auto& info) { return info.param.name; });

    TEST (BlockGuardQuery, OtherInterfacesAreNotAnswered)
    {
        OwnerProcessor owner;
        FakeWrapper wrapper;
        owner.setPlayHead (&wrapper);
        auto guard = createBlockGuard (owner);

        const Steinberg::TUID madeUp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

        for (const auto* iid : {&Steinberg::FUnknown_iid, &Vst::IComponent_iid, &Vst::IEditController_iid,
                                &Vst::IProcessContextRequirements_iid, &madeUp})
        {
            int sentinel = 0;
            void* obj = &sentinel;
            EXPECT_EQ (guard->queryIAudioProcessor (*iid, &obj), kNoInterface);
            EXPECT_EQ (obj, nullptr);
        }

        EXPECT_EQ (wrapper.refs, 1);
    }

    TEST (BlockGuardQuery, WithoutTheWrapperAsPlayHeadThereIsNoInterfaceUntilItArrives)
    {
        OwnerProcessor owner;
        PlainPlayHead plain;
        FakeWrapper wrapper;
        auto guard = createBlockGuard (owner);

        int sentinel = 0;
        void* obj = &sentinel;
        EXPECT_EQ (guard->queryIAudioProcessor (Vst::IAudioProcessor_iid, &obj), kNoInterface);
        EXPECT_EQ (obj, nullptr);

        owner.setPlayHead (&plain);
        obj = &sentinel;
        EXPECT_EQ (guard->queryIAudioProcessor (Vst::IAudioProcessor_iid, &obj), kNoInterface);
        EXPECT_EQ (obj, nullptr);

        owner.setPlayHead (&wrapper);
        EXPECT_EQ (guard->queryIAudioProcessor (Vst::IAudioProcessor_iid, &obj), kResultOk);
        ASSERT_NE (obj, nullptr);
        EXPECT_NE (obj, static_cast<Vst::IAudioProcessor*> (&wrapper));
        EXPECT_EQ (wrapper.refs, 2);
    }

    TEST_F (BlockGuardTest, TheChunkerIsMadeOnceAndCountsOnTheWrapper)
    {
        EXPECT_EQ (wrapper.refs, 2);

        FakeWrapper other;
        owner.setPlayHead (&other);
        EXPECT_EQ (queryChunker (*guard), chunker);
        EXPECT_EQ (wrapper.refs, 3);
        EXPECT_EQ (other.refs, 1);

        EXPECT_EQ (chunker->addRef(), 4u);
        EXPECT_EQ (chunker->release(), 3u);

        void* obj = nullptr;
        EXPECT_EQ (chunker->queryInterface (Vst::IAudioProcessor_iid, &obj), kResultOk);
        EXPECT_EQ (obj, chunker);
        EXPECT_EQ (wrapper.refs, 4);

        // Every other interface is the wrapper's answer, including its identity.
        EXPECT_EQ (chunker->queryInterface (Steinberg::FUnknown_iid, &obj), kResultOk);
        EXPECT_EQ (obj, static_cast<Steinberg::FUnknown*> (&wrapper));
        EXPECT_NE (obj, static_cast<Steinberg::FUnknown*> (chunker));
        EXPECT_EQ (wrapper.refs, 5);

        EXPECT_EQ (chunker->queryInterface (Vst::IComponent_iid, &obj), kNoInterface);
        EXPECT_EQ (obj, nullptr);
    }

    TEST_F (BlockGuardTest, EverythingElseIsForwardedToTheWrapper)
    {
        Vst::SpeakerArrangement in = 3, out = 1;
        EXPECT_EQ (chunker->setBusArrangements (&in, 1, &out, 1), 21);
        EXPECT_EQ (wrapper.seenArrangements, (std::array<Vst::SpeakerArrangement, 4>{3, 1, 1, 1}));

        Vst::SpeakerArrangement arrangement = 0;
        EXPECT_EQ (chunker->getBusArrangement (Vst::kOutput, 2, arrangement), 22);
        EXPECT_EQ (arrangement, 102u);

        EXPECT_EQ (chunker->canProcessSampleSize (Vst::kSample64), 23);
        EXPECT_EQ (wrapper.seenSampleSize, Vst::kSample64);
        EXPECT_EQ (chunker->getLatencySamples(), 24u);
        EXPECT_EQ (chunker->setProcessing (1), 25);
        EXPECT_EQ (wrapper.seenProcessingState, 1);
        EXPECT_EQ (chunker->getTailSamples(), 26u);

        wrapper.setupResult = 27;
        EXPECT_EQ (setup (64), 27);
    }

    TEST (BlockGuardProcessor, TheProcessorAnswersWithTheChunker)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        KolvaRayProcessor processor;
        FakeWrapper wrapper;
        processor.setPlayHead (&wrapper);

        // JUCE's VST3 wrapper finds the extensions by casting the processor.
        auto* extensions = dynamic_cast<juce::VST3ClientExtensions*> (static_cast<juce::AudioProcessor*> (&processor));
        ASSERT_NE (extensions, nullptr);

        void* obj = nullptr;
        ASSERT_EQ (extensions->queryIAudioProcessor (Vst::IAudioProcessor_iid, &obj), kResultOk);
        auto* audioProcessor = static_cast<Vst::IAudioProcessor*> (obj);
        EXPECT_NE (audioProcessor, static_cast<Vst::IAudioProcessor*> (&wrapper));

        HostBlock<Vst::Sample32> block (2048, {2}, {2});
        EXPECT_EQ (audioProcessor->process (block.data), kResultOk);
        EXPECT_EQ (wrapper.chunkLengths(), (std::vector<int32>{1024, 1024}));

        audioProcessor->release();
        processor.setPlayHead (nullptr);
    }
} // namespace
} // namespace kolvaray

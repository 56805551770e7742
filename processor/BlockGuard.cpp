/*
 * Splits oversized VST3 audio blocks before they reach JUCE's wrapper. BlockGuard answers the
 * host's query for the audio processor interface with a ChunkingProcessor, built on the first
 * query that finds the wrapper and reused afterwards. setupProcessing() records the block limit
 * that process() then compares with; a longer block is cut up by processInChunks(), which hands
 * the wrapper shifted channel pointers and a moving copy of the time information. The bus and
 * pointer arrays are members of fixed size, so splitting allocates nothing, but process() must not
 * run twice at once on one object.
 */
#include "processor/BlockGuard.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace kolvaray
{
namespace
{
    using Steinberg::int32;
    using Steinberg::int64;
    using Steinberg::tresult;
    using Steinberg::uint32;
    using Steinberg::uint64;
    using Steinberg::Vst::AudioBusBuffers;
    using Steinberg::Vst::ProcessContext;
    using Steinberg::Vst::ProcessData;

    // Capacity of the arrays that hold the shifted buses and pointers. The channel limit counts
    // across the buses of one direction, so two buses of 64 fit and 64 plus 65 do not.
    constexpr int maxBuses = 16;
    constexpr int maxChannels = 128;
    constexpr int32 maxBlockBeforeSetup = 1024;

    // The id's byte layout differs between platforms; the SDK's own constant is right on each.
    bool isAudioProcessorId (const Steinberg::TUID iid)
    {
        return Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Vst::IAudioProcessor_iid);
    }

    // Returns the pointer member by reference so that offsetBuses() can both read the host's array
    // and replace the one in its copy. Only the two specialisations below have a body.
    template <typename Sample> Sample**& channelsOf (AudioBusBuffers& bus);

    template <> Steinberg::Vst::Sample32**& channelsOf<Steinberg::Vst::Sample32> (AudioBusBuffers& bus)
    {
        return bus.channelBuffers32;
    }

    template <> Steinberg::Vst::Sample64**& channelsOf<Steinberg::Vst::Sample64> (AudioBusBuffers& bus)
    {
        return bus.channelBuffers64;
    }

    // A negative channel count adds nothing, so it cannot cancel out the channels of another bus
    // in the total. A null bus array passes if numBuses fits, because offsetBuses() then forwards
    // null without touching the arrays.
    bool exceedsLimits (int32 numBuses, const AudioBusBuffers* buses)
    {
        if (numBuses > maxBuses)
            return true;

        if (buses == nullptr)
            return false;

        int total = 0;

        for (int32 bus = 0; bus < numBuses; ++bus)
            total += std::max (0, (int) buses[bus].numChannels);

        return total > maxChannels;
    }

    // Moves the time information on by the piece just rendered, so that the next piece starts at
    // its own position. For 480 samples at 48000 Hz and 120 beats per minute, that is 0.01 s,
    // 10,000,000 ns of system time and 0.02 quarter notes.
    void advance (ProcessContext& context, int32 samples)
    {
        context.projectTimeSamples += samples;
        context.continousTimeSamples += samples;

        if (context.sampleRate <= 0.0)
            return;

        const auto seconds = (double) samples / context.sampleRate;

        if ((context.state & ProcessContext::kSystemTimeValid) != 0)
            context.systemTime += (int64) (seconds * 1.0e9);

        // The musical position can be carried on only when the host gave both a start position and
        // a tempo, so both bits must be set.
        constexpr uint32 musicAndTempo = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;

        if ((context.state & musicAndTempo) == musicAndTempo)
            context.projectTimeMusic += seconds * context.tempo / 60.0;
    }

    // Stands in for JUCE's own audio processor interface and keeps every block it forwards within the
    // maximum of the last successful setup. Counting references only ever changes the wrapper's count:
    // the guard owns this object.
    class ChunkingProcessor final : public Steinberg::Vst::IAudioProcessor
    {
    public:
        explicit ChunkingProcessor (Steinberg::Vst::IAudioProcessor& wrappedIn) : wrapped (&wrappedIn) {}

        tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
        {
            if (isAudioProcessorId (iid))
            {
                // The caller's reference is counted on the wrapper, where its later release()
                // through this object goes as well.
                wrapped->addRef();
                *obj = static_cast<Steinberg::Vst::IAudioProcessor*> (this);
                return Steinberg::kResultOk;
            }

            return wrapped->queryInterface (iid, obj);
        }

        // The last release may destroy the wrapper and, through the processor, this object: nothing
        // here is touched after the call.
        uint32 PLUGIN_API addRef() override { return wrapped->addRef(); }
        uint32 PLUGIN_API release() override { return wrapped->release(); }

        tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                               Steinberg::Vst::SpeakerArrangement* outputs, int32 numOuts) override
        {
            return wrapped->setBusArrangements (inputs, numIns, outputs, numOuts);
        }

        tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, int32 index,
                                              Steinberg::Vst::SpeakerArrangement& arrangement) override
        {
            return wrapped->getBusArrangement (dir, index, arrangement);
        }

        tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override
        {
            return wrapped->canProcessSampleSize (symbolicSampleSize);
        }

        uint32 PLUGIN_API getLatencySamples() override { return wrapped->getLatencySamples(); }

        tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override
        {
            const auto result = wrapped->setupProcessing (setup);

            if (result == Steinberg::kResultOk)
                maxBlock.store (setup.maxSamplesPerBlock, std::memory_order_relaxed);

            return result;
        }

        tresult PLUGIN_API setProcessing (Steinberg::TBool state) override { return wrapped->setProcessing (state); }

        tresult PLUGIN_API process (ProcessData& data) override
        {
            const auto limit = maxBlock.load (std::memory_order_relaxed);

            // A block that fits goes through with the host's own structure. A limit of zero or
            // less must take this way too: the loop in processInChunks() would get pieces of no
            // usable length and would not advance.
            if (limit <= 0 || data.numSamples <= limit)
                return wrapped->process (data);

            if (data.symbolicSampleSize == Steinberg::Vst::kSample64)
                return processInChunks<Steinberg::Vst::Sample64> (data, limit, inputChannels64, outputChannels64);

            return processInChunks<Steinberg::Vst::Sample32> (data, limit, inputChannels32, outputChannels32);
        }

        uint32 PLUGIN_API getTailSamples() override { return wrapped->getTailSamples(); }

    private:
        template <typename Sample> using ChannelArray = std::array<Sample*, maxChannels>;

        template <typename Sample>
        tresult processInChunks (ProcessData& data, int32 limit, ChannelArray<Sample>& inputChannels,
                                 ChannelArray<Sample>& outputChannels)
        {
            // More buses or channels than the arrays hold would be written past their end. Such a
            // block is not rendered; its outputs are zeroed and the call still reports success.
            if (exceedsLimits (data.numInputs, data.inputs) || exceedsLimits (data.numOutputs, data.outputs))
            {
                clearOutputs<Sample> (data);
                return Steinberg::kResultOk;
            }

            // A local copy, because advance() changes it between pieces and the host's own context
            // must stay as it was passed.
            ProcessContext context{};

            if (data.processContext != nullptr)
                context = *data.processContext;

            // Starts with every bit set, as the flags of the pieces are combined with AND: 0b11
            // followed by 0b01 leaves 0b01, so channel 1 is no longer reported silent.
            std::array<uint64, maxBuses> silence;
            silence.fill (~uint64{0});

            auto chunk = data;
            tresult result = Steinberg::kResultOk;

            for (int32 offset = 0; offset < data.numSamples;)
            {
                // With a limit of 1024, a block of 2500 samples becomes pieces of 1024, 1024 and
                // 452.
                const auto length = std::min (data.numSamples - offset, limit);
                chunk.numSamples = length;
                chunk.inputs = offsetBuses<Sample> (data.inputs, data.numInputs, inputBuses, inputChannels, offset);
                chunk.outputs =
                    offsetBuses<Sample> (data.outputs, data.numOutputs, outputBuses, outputChannels, offset);

                // Every parameter change and event of the block goes to the first piece, offsets untouched.
                chunk.inputParameterChanges = offset == 0 ? data.inputParameterChanges : nullptr;
                chunk.inputEvents = offset == 0 ? data.inputEvents : nullptr;
                chunk.outputParameterChanges = data.outputParameterChanges;
                chunk.outputEvents = data.outputEvents;
                chunk.processContext = data.processContext != nullptr ? &context : nullptr;

                const auto chunkResult = wrapped->process (chunk);

                // A failing piece does not stop the loop, so the rest of the block is still handed
                // on; the last failure is what the host gets.
                if (chunkResult != Steinberg::kResultOk)
                    result = chunkResult;

                if (chunk.outputs != nullptr)
                    for (int32 bus = 0; bus < data.numOutputs; ++bus)
                        silence[(size_t) bus] &= outputBuses[(size_t) bus].silenceFlags;

                advance (context, length);
                offset += length;
            }

            // A channel is silent for the block only when every piece left it silent.
            if (data.outputs != nullptr)
                for (int32 bus = 0; bus < data.numOutputs; ++bus)
                    data.outputs[bus].silenceFlags = silence[(size_t) bus];

            return result;
        }

        // Builds the bus array for one piece: a copy of each host bus whose channel pointers are
        // moved forward by offset samples. The host's buses and pointer arrays are read and not
        // altered. numBuses and the channel total must have passed exceedsLimits() first.
        template <typename Sample>
        static AudioBusBuffers* offsetBuses (AudioBusBuffers* host, int32 numBuses,
                                             std::array<AudioBusBuffers, maxBuses>& buses,
                                             ChannelArray<Sample>& channels, int32 offset)
        {
            if (host == nullptr)
                return nullptr;

            size_t next = 0;

            for (int32 bus = 0; bus < numBuses; ++bus)
            {
                auto& copy = buses[(size_t) bus];
                copy = host[bus];

                auto** hostChannels = channelsOf<Sample> (host[bus]);
                const auto numChannels = host[bus].numChannels;

                if (hostChannels == nullptr || numChannels <= 0)
                    continue;

                // The buses share one flat pointer array: with two stereo buses, the first takes
                // entries 0 and 1 and the second 2 and 3.
                auto** run = channels.data() + next;

                for (int32 channel = 0; channel < numChannels; ++channel)
                    run[channel] = hostChannels[channel] != nullptr ? hostChannels[channel] + offset : nullptr;

                channelsOf<Sample> (copy) = run;
                next += (size_t) numChannels;
            }

            return buses.data();
        }

        template <typename Sample> static void clearOutputs (ProcessData& data)
        {
            if (data.outputs == nullptr)
                return;

            for (int32 bus = 0; bus < data.numOutputs; ++bus)
            {
                auto& buffers = data.outputs[bus];
                auto** channels = channelsOf<Sample> (buffers);

                if (channels == nullptr)
                    continue;

                for (int32 channel = 0; channel < buffers.numChannels; ++channel)
                    if (channels[channel] != nullptr)
                        std::fill_n (channels[channel], data.numSamples, Sample{});
            }
        }

        Steinberg::Vst::IAudioProcessor* wrapped;
        // Written by setupProcessing() and read by process(); until the first successful setup,
        // blocks above maxBlockBeforeSetup are split.
        std::atomic<int32> maxBlock{maxBlockBeforeSetup};
        std::array<AudioBusBuffers, maxBuses> inputBuses{};
        std::array<AudioBusBuffers, maxBuses> outputBuses{};
        ChannelArray<Steinberg::Vst::Sample32> inputChannels32{};
        ChannelArray<Steinberg::Vst::Sample32> outputChannels32{};
        ChannelArray<Steinberg::Vst::Sample64> inputChannels64{};
        ChannelArray<Steinberg::Vst::Sample64> outputChannels64{};
    };

    class BlockGuard final : public juce::VST3ClientExtensions
    {
    public:
        explicit BlockGuard (juce::AudioProcessor& ownerIn) : processor (&ownerIn) {}

        int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** obj) override
        {
            *obj = nullptr;

            if (!isAudioProcessorId (iid))
                return Steinberg::kNoInterface;

            ChunkingProcessor* found = nullptr;

            {
                // Held while looking and creating, so that two queries at once cannot build two
                // objects, one of which would be destroyed while the host uses it.
                const std::scoped_lock hold (lock);

                // JUCE's VST3 component installs itself as the play head; the cast finds its interface.
                if (chunker == nullptr)
                    if (auto* wrapper = dynamic_cast<Steinberg::Vst::IAudioProcessor*> (processor->getPlayHead()))
                        chunker = std::make_unique<ChunkingProcessor> (*wrapper);

                found = chunker.get();
            }

            // Without a wrapper JUCE hands out its own interface, and a later query tries again.
            if (found == nullptr)
                return Steinberg::kNoInterface;

            found->addRef();
            *obj = static_cast<Steinberg::Vst::IAudioProcessor*> (found);
            return Steinberg::kResultOk;
        }

    private:
        juce::AudioProcessor* processor;
        std::mutex lock;
        std::unique_ptr<ChunkingProcessor> chunker;
    };
} // namespace

// The guard keeps a pointer to owner and reads its play head when queried, so owner must outlive
// the use of the returned object.
std::unique_ptr<juce::VST3ClientExtensions> createBlockGuard (juce::AudioProcessor& owner)
{
    return std::make_unique<BlockGuard> (owner);
}
} // namespace kolvaray

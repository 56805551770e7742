#include "../MessageLoop.h"
#include "../XErrors.h"
#include "HostWindow.h"
#include "SyntheticInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include <sys/resource.h>

// What the open editor costs the host's process, as a person sees it in a system monitor: the Release VST3
// loaded as a host loads it, audio running in real time on a thread of its own, the editor open on one page
// with the eye at one place, and the message loop left to run. A measuring run, not a check: it asserts
// nothing about speed, prints the share of a core and records it in the test's properties. It runs only when
// KOLVARAY_EDITOR_CPU is set, under a display of its own:
//
//   KOLVARAY_EDITOR_CPU=1 xvfb-run -a -s "-screen 0 1920x1080x24" build/targets/kolvaray_host_tests \
//       --gtest_filter='Pages/EditorCpuDesktop.*'
//
// KOLVARAY_EDITOR_CPU_BUNDLE measures another bundle (an older build, say), KOLVARAY_EDITOR_CPU_SECONDS
// changes the 10 s it averages over, and KOLVARAY_EDITOR_CPU_SHOTS names a folder that gets a picture of the
// display after each run (ImageMagick's import), to compare two builds by eye.
namespace kolvaray
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::String bundlePath()
    {
        return juce::SystemStats::getEnvironmentVariable ("KOLVARAY_EDITOR_CPU_BUNDLE", KOLVARAY_VST3_BUNDLE);
    }

    double measuredSeconds()
    {
        const auto text = juce::SystemStats::getEnvironmentVariable ("KOLVARAY_EDITOR_CPU_SECONDS", "10");
        return juce::jlimit (1.0, 600.0, text.getDoubleValue());
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPrepared (const juce::String& bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle);

        if (found.size() != 1)
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

        if (instance != nullptr)
            instance->prepareToPlay (sampleRate, blockSize);

        return instance;
    }

    double processCpuSeconds()
    {
        rusage usage{};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1.0e-6 +
               (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1.0e-6;
    }

    double threadCpuSeconds()
    {
        timespec t{};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    // A host's audio thread: a 220 Hz sine with a little noise, stereo, in blocks of 512 at 48 kHz, each
    // processed when its time has come, never ahead of the clock.
    class RealTimeAudio
    {
    public:
        explicit RealTimeAudio (juce::AudioPluginInstance& instanceToRun)
            : instance (instanceToRun), thread ([this] { run(); })
        {
        }

        ~RealTimeAudio()
        {
            stop.store (true);
            thread.join();
        }

        double cpuSeconds() const noexcept { return cpu.load(); }
        int lateBlocks() const noexcept { return late.load(); }
        bool stayedFinite() const noexcept { return finite.load(); }

    private:
        void run()
        {
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (5);
            const auto period = std::chrono::duration<double> ((double) blockSize / sampleRate);
            auto due = std::chrono::steady_clock::now();
            double phase = 0.0;

            while (!stop.load())
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sine = 0.25f * (float) std::sin (phase);
                    phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
                    block.setSample (0, i, sine + 0.02f * (random.nextFloat() * 2.0f - 1.0f));
                    block.setSample (1, i, sine + 0.02f * (random.nextFloat() * 2.0f - 1.0f));
                }

                phase = std::fmod (phase, juce::MathConstants<double>::twoPi);
                instance.processBlock (block, midi);
                midi.clear();

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        if (!std::isfinite (block.getSample (channel, i)))
                            finite.store (false);

                cpu.store (threadCpuSeconds());
                due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                const auto now = std::chrono::steady_clock::now();

                // A block that missed its time is counted, and the clock starts again from now.
                if (due < now)
                {
                    late.fetch_add (1);
                    due = now;
                }
                else
                {
                    std::this_thread::sleep_until (due);
                }
            }
        }

        juce::AudioPluginInstance& instance;
        std::atomic<bool> stop{false};
        std::atomic<bool> finite{true};
        std::atomic<double> cpu{0.0};
        std::atomic<int> late{0};
        std::thread thread;
    };

    // Runs the message loop as a host's idle loop does, waiting for events rather than spinning.
    void runLoopFor (double seconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    struct CostCase
    {
        const char* name;
        bool enginePage;
        float reactor; // normalised: 0 full DESTROY, 0.5 the clean point, 1 full ENHANCE
    };

    void PrintTo (const CostCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class EditorCpuDesktop : public ::testing::TestWithParam<CostCase>
    {
    };

    TEST_P (EditorCpuDesktop, HostProcessShareOfACore)
    {
        if (juce::SystemStats::getEnvironmentVariable ("KOLVARAY_EDITOR_CPU", {}).isEmpty())
            GTEST_SKIP() << "a measuring run: set KOLVARAY_EDITOR_CPU to run it";

        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_FAIL() << "the editor needs an X display: run under xvfb-run";

        testing::tolerateXErrors();
        testing::SyntheticInput input;
        ASSERT_TRUE (input.isReady()) << "no X test extension (libXtst.so.6) on this display";

        const auto& param = GetParam();
        const auto bundle = bundlePath();
        auto instance = loadPrepared (bundle);
        ASSERT_NE (instance, nullptr) << "no single plug-in in " << bundle;

        juce::AudioProcessorParameter* reactor = nullptr;

        for (auto* parameter : instance->getParameters())
            if (parameter->getName (64) == "Reactor")
                reactor = parameter;

        ASSERT_NE (reactor, nullptr);
        reactor->setValueNotifyingHost (param.reactor);

        RealTimeAudio audio (*instance);
        std::unique_ptr<juce::AudioProcessorEditor> view (instance->createEditorIfNeeded());
        ASSERT_NE (view, nullptr);

        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (display, nullptr);
        const auto parkPointer = [&]
        { input.moveTo (display->totalArea.getRight() - 1, display->totalArea.getBottom() - 1); };

        {
            testing::HostWindow window (*view);
            parkPointer();
            runLoopFor (1.0);
            ASSERT_EQ (view->getWidth(), 1000);

            if (param.enginePage)
            {
                // The footer's page switch, at the design size; the pointer then leaves the window, so that no
                // hover or tooltip adds to the cost.
                const auto origin = view->getScreenPosition();
                input.click (origin.x + 527, origin.y + 592);
                parkPointer();
            }

            // The eye's easing, the first frames and every cache settle first.
            runLoopFor (3.0);

            const auto seconds = measuredSeconds();
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            const auto processStart = processCpuSeconds();
            const auto messageStart = threadCpuSeconds();
            const auto audioStart = audio.cpuSeconds();
            const auto lateStart = audio.lateBlocks();

            runLoopFor (seconds);

            const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
            const auto process = 100.0 * (processCpuSeconds() - processStart) / wall;
            const auto message = 100.0 * (threadCpuSeconds() - messageStart) / wall;
            const auto audioShare = 100.0 * (audio.cpuSeconds() - audioStart) / wall;
            const auto lateBlocks = audio.lateBlocks() - lateStart;

            std::printf ("editor cpu | %-22s | process %5.1f %% | message thread %5.1f %% | audio thread %5.1f %% | "
                         "late blocks %d | %.1f s | %s\n",
                         param.name, process, message, audioShare, lateBlocks, wall, bundle.toRawUTF8());
            std::fflush (stdout);
            RecordProperty ("processPercent", juce::String (process, 1).toStdString());
            RecordProperty ("messageThreadPercent", juce::String (message, 1).toStdString());
            RecordProperty ("audioThreadPercent", juce::String (audioShare, 1).toStdString());

            if (const auto shots = juce::SystemStats::getEnvironmentVariable ("KOLVARAY_EDITOR_CPU_SHOTS", {});
                shots.isNotEmpty())
            {
                const auto file = juce::File (shots).getChildFile (juce::String (param.name) + ".png");
                file.getParentDirectory().createDirectory();
                juce::ChildProcess grab;
                ASSERT_TRUE (
                    grab.start (juce::StringArray{"import", "-window", "root", "png:" + file.getFullPathName()}));
                grab.waitForProcessToFinish (20000);
                EXPECT_EQ (grab.getExitCode(), 0u);
            }
        }

        view.reset();
        EXPECT_TRUE (audio.stayedFinite());
    }

    INSTANTIATE_TEST_SUITE_P (
        Pages, EditorCpuDesktop,
        ::testing::Values (CostCase{"EyeCleanPoint", false, 0.5f}, CostCase{"EyeFullDestroy", false, 0.0f},
                           CostCase{"EyeFullEnhance", false, 1.0f}, CostCase{"EngineCleanPoint", true, 0.5f},
                           CostCase{"EngineFullDestroy", true, 0.0f}, CostCase{"EngineFullEnhance", true, 1.0f}),
        [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace kolvaray

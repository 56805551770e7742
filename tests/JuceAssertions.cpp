#include "JuceAssertions.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

// A failed jassert fails the test that provoked it. In the Debug build JUCE_LOG_ASSERTIONS sends each failure
// through juce::Logger ("JUCE Assertion failure in <file>:<line>"); without a debugger attached JUCE would only
// print it. In the Release build jassert compiles to nothing and this logger only passes messages on.

namespace kolvaray::testing
{

namespace
{
    struct Expected
    {
        std::mutex lock;
        std::vector<juce::String> files;

        bool has (const juce::String& file)
        {
            const std::scoped_lock hold (lock);
            return std::find (files.begin(), files.end(), file) != files.end();
        }
    };

    Expected& expected()
    {
        static auto* e = new Expected; // outlives every static that asserts as it goes
        return *e;
    }

    class AssertionsFailTests final : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            const juce::String prefix ("JUCE Assertion failure in ");

            if (message.startsWith (prefix))
            {
                const auto where = message.substring (prefix.length());
                const auto file = where.upToLastOccurrenceOf (":", false, false);
                const auto line = where.fromLastOccurrenceOf (":", false, false).getIntValue();

                // GoogleTest takes failures from any thread; JUCE asserts on the audio and timer threads too.
                if (!expected().has (file))
                    ADD_FAILURE_AT (file.toRawUTF8(), line) << message;
            }

            juce::Logger::outputDebugString (message);
        }
    };

    // Installed before any test runs and never destroyed: JUCE asserts from static destructors too.
    [[maybe_unused]] const bool installed = []
    {
        juce::Logger::setCurrentLogger (new AssertionsFailTests);
        return true;
    }();
} // namespace

AllowedJuceAssertion::AllowedJuceAssertion (const char* juceFileName)
{
    const std::scoped_lock hold (expected().lock);
    expected().files.emplace_back (juceFileName);
}

AllowedJuceAssertion::~AllowedJuceAssertion()
{
    auto& e = expected();
    const std::scoped_lock hold (e.lock);
    e.files.pop_back();
}

} // namespace kolvaray::testing

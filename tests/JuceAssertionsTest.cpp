/*
 * Provokes a jassert in this very file and intercepts the GoogleTest failure that the installed
 * logger raises from it, with and without an allowance for the file.
 */
#include "JuceAssertions.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

namespace
{
void failAnAssertion()
{
    jassertfalse;
}

void failAnAssertionWhileAllowed()
{
    const kolvaray::testing::AllowedJuceAssertion allowed ("JuceAssertionsTest.cpp");
    failAnAssertion();
}
} // namespace

TEST (JuceAssertions, AFailedJassertFailsTheRunningTestFromAnyThread)
{
#if JUCE_LOG_ASSERTIONS
    EXPECT_NONFATAL_FAILURE (failAnAssertion(), "JUCE Assertion failure in JuceAssertionsTest.cpp");
    // The plain macro catches only the calling thread's failures; joining inside the statement
    // makes this one arrive while interception lasts.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS (std::thread (failAnAssertion).join(),
                                            "JUCE Assertion failure in JuceAssertionsTest.cpp");
#else
    failAnAssertion();
    GTEST_SKIP() << "jassert compiles to nothing without JUCE_LOG_ASSERTIONS (the Debug build has it)";
#endif
}

TEST (JuceAssertions, AnAllowedFileFailsNothingOnlyWhileItIsAllowed)
{
    // Not intercepted, so a failure raised here would fail this test itself.
    failAnAssertionWhileAllowed();
#if JUCE_LOG_ASSERTIONS
    EXPECT_NONFATAL_FAILURE (failAnAssertion(), "JUCE Assertion failure in JuceAssertionsTest.cpp");
#endif
}

TEST (JuceAssertions, OtherLogMessagesPassWithoutAFailure)
{
    // Matches the logger's prefix up to "JUCE Assertion " and then departs from it.
    juce::Logger::writeToLog ("JUCE Assertion notes are only a failure with the exact prefix");
    SUCCEED();
}

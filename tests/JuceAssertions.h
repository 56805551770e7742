#pragma once

namespace kolvaray::testing
{

// A failed jassert fails the running test (tests/JuceAssertions.cpp). While one of these lives, a failure in the
// JUCE file it names is allowed instead: for a test that does on purpose what JUCE asserts against, as a host
// may (a gesture ended that never began, say). Name the one file, and say in the test why.
class AllowedJuceAssertion
{
public:
    explicit AllowedJuceAssertion (const char* juceFileName);
    ~AllowedJuceAssertion();

    AllowedJuceAssertion (const AllowedJuceAssertion&) = delete;
    AllowedJuceAssertion& operator= (const AllowedJuceAssertion&) = delete;
};

} // namespace kolvaray::testing

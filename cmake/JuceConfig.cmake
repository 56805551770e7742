# kolvaray_juce_config: the settings every copy of JUCE's modules we compile is built with, and our warning flags.
# The core, the plug-in, the tests, the benchmark, the tools and the host tests all take it, so JUCE's classes
# have the same layout wherever they are compiled. Include after JUCE is found, before any target.

add_library(kolvaray_juce_config INTERFACE)

target_compile_definitions(kolvaray_juce_config INTERFACE
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    # The standalone program offers JACK (and PipeWire's JACK) beside ALSA; JUCE loads libjack at run time, so
    # a machine without it still starts. Only the headers are needed to build.
    JUCE_JACK=1
    # In the Debug build a failed jassert reaches juce::Logger, where the unit tests turn it into a failure
    # (tests/JuceAssertions.cpp); without a debugger attached it would only be printed.
    $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>)

# GCC 12 warns inside JUCE's own headers with -Wdangling-pointer; JUCE's modules are otherwise clean under
# -Wall -Wextra.
target_compile_options(kolvaray_juce_config INTERFACE -Wall -Wextra -Wno-dangling-pointer)

# JUCE's recommended Debug flags say -O0, which leaves the DSP tests too slow for CI; -O1 keeps every assertion.
# Link this after juce::juce_recommended_config_flags so that it comes later on the command line.
target_compile_options(kolvaray_juce_config INTERFACE $<$<CONFIG:Debug>:-O1>)

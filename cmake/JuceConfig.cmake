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
    # JUCE's FFT, under the cabinets' convolution and the views' spectra, runs on FFTW (single precision,
    # GPL-2+) instead of JUCE's portable fallback; the core links it.
    JUCE_DSP_USE_STATIC_FFTW=1
    # In the Debug build a failed jassert reaches juce::Logger, where the unit tests turn it into a failure
    # (tests/JuceAssertions.cpp); without a debugger attached it would only be printed.
    $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>)

# -Wall -Wextra for the targets that ask for them with the KOLVARAY_ALL_WARNINGS property (the core: the program's
# own sources, and JUCE's modules, which are clean under them). The tests do not yet: GoogleTest's EXPECT macros
# inside an unbraced if trip -Wdangling-else. GCC 12 warns inside JUCE's headers with -Wdangling-pointer.
target_compile_options(kolvaray_juce_config INTERFACE
    $<$<BOOL:$<TARGET_PROPERTY:KOLVARAY_ALL_WARNINGS>>:-Wall -Wextra>
    -Wno-dangling-pointer)

# JUCE's recommended flags: -O3 in Release. Its Debug flags (-O0) would leave the DSP tests too slow for CI, so
# the Debug build takes CMAKE_CXX_FLAGS_DEBUG (-O1 -g) alone, with JUCE_DEBUG and every jassert on.
target_link_libraries(kolvaray_juce_config INTERFACE $<$<NOT:$<CONFIG:Debug>>:juce::juce_recommended_config_flags>)

# kolvaray_host_tests: loads the built VST3 bundle through JUCE's own VST3 hosting and drives it as a host would.
# It needs JUCE compiled with VST3 hosting, so it builds its own copy of JUCE's modules instead of linking
# kolvaray_core (whose JUCE has hosting off). Include after the plug-in and GoogleTest are set up.

add_executable(kolvaray_host_tests
    "${PROJECT_SOURCE_DIR}/tests/host/HostTestMain.cpp"
    "${PROJECT_SOURCE_DIR}/tests/host/Vst3HostTest.cpp"
    "${PROJECT_SOURCE_DIR}/tests/host/EditorCpuRun.cpp")

add_dependencies(kolvaray_host_tests KolvaRay_VST3)

target_compile_definitions(kolvaray_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_STANDALONE_APPLICATION=1
    "KOLVARAY_VST3_BUNDLE=\"$<GENEX_EVAL:$<TARGET_PROPERTY:KolvaRay_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\""
    "KOLVARAY_EXPECTED_VERSION=\"${PROJECT_VERSION}\""
    "KOLVARAY_FUZZ_REPRO_DIR=\"${PROJECT_SOURCE_DIR}/tests/fuzz/repro\"")

target_link_libraries(kolvaray_host_tests PRIVATE
    kolvaray_juce_config
    juce::juce_audio_processors
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    GTest::gtest)

gtest_discover_tests(kolvaray_host_tests TEST_FILTER "-*Desktop.*" DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
# Suites ending in "Desktop" move the display's pointer, so they take the display as the desktop tests do.
gtest_discover_tests(kolvaray_host_tests TEST_FILTER "*Desktop.*"
    DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 RESOURCE_LOCK desktop)

# The standalone program as a person starts it: a window under the display, then a clean quit.
add_test(NAME StandaloneSmoke.StartsShowsItsWindowAndQuits
    COMMAND bash "${PROJECT_SOURCE_DIR}/tests/host/standalone_smoke.sh"
            "$<GENEX_EVAL:$<TARGET_PROPERTY:KolvaRay_Standalone,JUCE_PLUGIN_ARTEFACT_FILE>>")
# Its window takes the display's focus, which the desktop tests of kolvaray_tests rely on.
set_tests_properties(StandaloneSmoke.StartsShowsItsWindowAndQuits PROPERTIES TIMEOUT 120 RESOURCE_LOCK desktop)

# LeakSanitizer would report what the plug-in's statics hold once JUCE unloads the plug-in: the host tests keep
# its library loaded to the end.
if(KOLVARAY_SANITIZE MATCHES "address")
    target_compile_definitions(kolvaray_host_tests PRIVATE KOLVARAY_KEEP_PLUGIN_LOADED=1)
endif()

# JUCE unloads libX11 before the program ends, and LeakSanitizer then reports Xlib's static memory as leaked.
# Loaded at start (after the sanitizer's runtime, which must come first), it stays until the end.
if(KOLVARAY_SANITIZE MATCHES "address")
    set_property(TEST StandaloneSmoke.StartsShowsItsWindowAndQuits APPEND PROPERTY
                 ENVIRONMENT "KOLVARAY_PROGRAM_PRELOAD=${KOLVARAY_SANITIZER_RUNTIME}:libX11.so.6")
endif()

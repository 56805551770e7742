# KOLVARAY_FUZZ: libFuzzer targets for the three roads by which hostile text reaches the program, built with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (the core with JUCE's modules is instrumented for coverage):
#   kolvaray_fuzz_state   a host's state blob: setStateInformation, one block, getStateInformation
#   kolvaray_fuzz_preset  a user preset file, loaded as the preset bar loads it
#   kolvaray_fuzz_engine  an ENGINE tree through the model's normalisation, upgrades and configuration build
# The checks live in tests/fuzz/FuzzTargets.cpp, which the unit tests also run over the stored inputs.

if(KOLVARAY_FUZZ)
    foreach(target state preset engine)
        if(target STREQUAL "state")
            set(entry StateBlobFuzz.cpp)
        elseif(target STREQUAL "preset")
            set(entry PresetFileFuzz.cpp)
        else()
            set(entry EngineTreeFuzz.cpp)
        endif()

        add_executable(kolvaray_fuzz_${target}
            "${PROJECT_SOURCE_DIR}/tests/fuzz/entry/${entry}"
            "${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzTargets.cpp")
        target_include_directories(kolvaray_fuzz_${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
        target_link_libraries(kolvaray_fuzz_${target} PRIVATE kolvaray_core)
        target_link_options(kolvaray_fuzz_${target} PRIVATE -fsanitize=fuzzer)
    endforeach()
endif()

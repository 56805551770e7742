# kolvaray_core: every program source plus JUCE's modules, compiled once.
# The plug-in, the tests, the benchmark and the tools all link it.

file(GLOB_RECURSE KOLVARAY_CORE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/engine/*.cpp"
    "${PROJECT_SOURCE_DIR}/dsp/*.cpp"
    "${PROJECT_SOURCE_DIR}/processor/*.cpp"
    "${PROJECT_SOURCE_DIR}/presets/*.cpp"
    "${PROJECT_SOURCE_DIR}/ui/*.cpp"
    "${PROJECT_SOURCE_DIR}/resources/*.cpp")

add_library(kolvaray_core STATIC ${KOLVARAY_CORE_SOURCES})

# State blobs and user preset files are read with expat (processor/XmlReader.cpp), never with JUCE's reader.
find_package(EXPAT REQUIRED)

# JUCE 7.0.5's GIF decoder, which builds the dragging-hand mouse cursor, indexes its buffer at -2 on its first
# block: the undefined-behaviour build would stop every view that shows that cursor. Its bounds go unchecked
# in that one JUCE module; everything else keeps every check.
if(KOLVARAY_SANITIZE MATCHES "undefined")
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp" TARGET_DIRECTORY kolvaray_core
                                PROPERTIES COMPILE_OPTIONS "-fno-sanitize=bounds")
endif()

# The embedded typefaces and the reactor face's picture, compiled into the program so that it draws the same
# on any machine. Each file becomes BinaryData::<name>, e.g. "IBMPlexSans-Regular.ttf" ->
# BinaryData::IBMPlexSansRegular_ttf, "reactor_core.png" -> BinaryData::reactor_core_png.
juce_add_binary_data(kolvaray_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        "${PROJECT_SOURCE_DIR}/resources/fonts/IBMPlexSans-Regular.ttf"
        "${PROJECT_SOURCE_DIR}/resources/fonts/IBMPlexSans-Medium.ttf"
        "${PROJECT_SOURCE_DIR}/resources/fonts/IBMPlexSans-SemiBold.ttf"
        "${PROJECT_SOURCE_DIR}/resources/fonts/JetBrainsMono-SemiBold.ttf"
        "${PROJECT_SOURCE_DIR}/resources/fonts/SpaceGrotesk-Bold.ttf"
        "${PROJECT_SOURCE_DIR}/resources/reactor_core.png")

target_include_directories(kolvaray_core PRIVATE "${PROJECT_SOURCE_DIR}")

# The settings call-out shows the version the plug-in reports to its host.
target_compile_definitions(kolvaray_core PRIVATE "KOLVARAY_VERSION_STRING=\"${PROJECT_VERSION}\"")

find_package(PkgConfig REQUIRED)
pkg_check_modules(KOLVARAY_FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
# FFTW's threads library (same package) makes its planner safe to call beside JUCE's planning.
find_library(KOLVARAY_FFTW3F_THREADS NAMES fftw3f_threads REQUIRED)

target_link_libraries(kolvaray_core
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        kolvaray_resources
        EXPAT::EXPAT
    PUBLIC
        kolvaray_juce_config
        ${KOLVARAY_FFTW3F_THREADS}
        PkgConfig::KOLVARAY_FFTW3F
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

set_target_properties(kolvaray_core PROPERTIES KOLVARAY_ALL_WARNINGS ON)

# Consumers see JUCE's headers and module settings exactly as the core was compiled with them.
target_include_directories(kolvaray_core INTERFACE
    $<TARGET_PROPERTY:kolvaray_core,INCLUDE_DIRECTORIES>)
target_compile_definitions(kolvaray_core INTERFACE
    $<TARGET_PROPERTY:kolvaray_core,COMPILE_DEFINITIONS>)

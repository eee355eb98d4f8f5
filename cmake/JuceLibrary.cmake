# The JUCE modules are compiled once, into one static library that the app,
# the demo and every test link against.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

add_library(quorvelium_juce STATIC)
target_link_libraries(quorvelium_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
    PUBLIC
        juce::juce_recommended_config_flags
        # Debian's JUCE decodes images with the system libraries without declaring them.
        PNG::PNG
        JPEG::JPEG
        ZLIB::ZLIB)
target_compile_definitions(quorvelium_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_APPLICATION_NAME_STRING="Quorvelium"
        JUCE_APPLICATION_VERSION_STRING="1.0.0")
set_target_properties(quorvelium_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Consumers see the module headers and definitions, but not the module sources.
target_include_directories(quorvelium_juce SYSTEM
    INTERFACE $<TARGET_PROPERTY:quorvelium_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(quorvelium_juce
    INTERFACE $<TARGET_PROPERTY:quorvelium_juce,COMPILE_DEFINITIONS>)

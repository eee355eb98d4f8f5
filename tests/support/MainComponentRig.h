#pragma once

#include "app/MainComponent.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/TestPlatform.h"

#include <memory>

// The main component in a headless window (so buttons and tiles get real
// pointer events) over the virtual controller's ports, with a temporary folder
// for files; polling is stopped, so the test decides when the controller is
// seen. Fixtures hold one and call its steps. Test thread only, which runs the
// message loop.
struct MainComponentRig
{
    VirtualController controller;
    VirtualMidiPortSystem ports;
    TestPlatform platform { ports };
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<HeadlessWindow> window;
    juce::File folder = juce::File::createTempFile ("main-rig");

    // Makes the folder, the main component and its window.
    void start();

    // Plugs the controller in and lets the session see it.
    void plugIn();

    // Until the controller has answered everything (when plugged in) and the
    // answers are handled; false when the controller did not go quiet.
    [[nodiscard]] bool settle();

    // The window and the main component go first, then the controller is unplugged and the folder removed.
    void stop();

    ~MainComponentRig() { stop(); }
};

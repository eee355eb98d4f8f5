#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class ControllerSocket;
class VirtualBootloader;
class VirtualController;

// Lets a test act on the demo's virtual controller from outside, as a person at
// the device would: each line appended to a text file is done once, in order,
// and then traced as "demo " and the line.
//
//     plug in                     the controller's ports appear
//     unplug                      they go
//     capture 8 21 52E06B Name    a snapshot stored at the front panel (bank 1-12,
//                                 slot 1-36, colour), announced to the app
//     bank 3                      the front panel selects bank 3, announced
//     bootloader                  the controller restarts into its bootloader
//
// Lines it does not know are traced with "demo ignored ". The file is read on a
// thread of its own every 20 ms; a missing file is an empty one.
class DemoCommandFile
{
public:
    DemoCommandFile (juce::File file, VirtualController& controller, ControllerSocket& socket,
                     VirtualBootloader& bootloader, std::function<void (const juce::String&)> trace);
    ~DemoCommandFile();

private:
    void run();
    bool perform (const juce::String& line);

    const juce::File file;
    VirtualController& controller;
    ControllerSocket& socket;
    VirtualBootloader& bootloader;
    const std::function<void (const juce::String&)> trace;

    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (DemoCommandFile)
};

#include "bench/ResponsivenessBench.h"

#include "app/MainComponent.h"
#include "emulator/VirtualController.h"
#include "emulator/VirtualMidiPortSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPlatform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

// A click is an X event, which JUCE's Linux loop reads only once the posted
// messages ahead of it are handled; without an X server here, the stand-in is a
// message posted from another thread (a "click" that switches the tab), timed
// from its posting until the message thread has run it. The window test prints
// the figure for real clicks on the demo.
void benchmarkResponsivenessAtMaximumTraffic()
{
    constexpr int seconds = 5;
    constexpr int clickIntervalMs = 50;

    VirtualController controller;
    VirtualMidiPortSystem ports;
    TestPlatform platform (ports);
    ports.plugIn (controller);
    VirtualControllerTraffic::Settings maximum;
    maximum.music = true;
    maximum.maximumMusic = true;
    controller.setTraffic (maximum);

    auto main = std::make_unique<MainComponent> (platform);
    main->getSession().stopPolling();
    main->getSession().poll();
    main->getTabs().setCurrentTabIndex (MainComponent::midiTab);

    std::mutex lock;
    std::vector<double> delays;
    std::atomic<bool> running { true };
    juce::Component::SafePointer<MainComponent> target (main.get());

    std::thread clicker ([&]
    {
        int tab = MainComponent::snapshotsTab;
        while (running)
        {
            const auto posted = juce::Time::getMillisecondCounterHiRes();
            juce::MessageManager::callAsync ([&, posted, tab, target]
            {
                if (target == nullptr)
                    return;
                target->getTabs().setCurrentTabIndex (tab);
                const std::lock_guard<std::mutex> guard (lock);
                delays.push_back (juce::Time::getMillisecondCounterHiRes() - posted);
            });
            tab = tab == MainComponent::snapshotsTab ? MainComponent::midiTab : MainComponent::snapshotsTab;
            std::this_thread::sleep_for (std::chrono::milliseconds (clickIntervalMs));
        }
    });

    MessagePump::runFor (seconds * 1000);
    running = false;
    clicker.join();
    MessagePump::runFor (200);

    const auto counts = main->getSession().getMidi().getMusicalCounts();
    main.reset();
    ports.unplug();

    const std::lock_guard<std::mutex> guard (lock);
    std::sort (delays.begin(), delays.end());
    if (delays.empty())
    {
        std::printf ("responsiveness at maximum traffic: no click was answered in %d s\n", seconds);
        return;
    }

    const auto at = [&] (double fraction) { return delays[(size_t) (fraction * (double) (delays.size() - 1))]; };
    const auto within100 = std::count_if (delays.begin(), delays.end(), [] (double d) { return d < 100.0; });
    std::printf ("responsiveness at maximum traffic (%d s, %llu messages arrived, %llu dropped): %d clicks answered, "
                 "median %.1f ms, 95th percentile %.1f ms, worst %.1f ms, %d of %d within 100 ms\n",
                 seconds, (unsigned long long) (counts.arrived[0] + counts.arrived[1]), (unsigned long long) counts.dropped,
                 (int) delays.size(), at (0.5), at (0.95), delays.back(), (int) within100, (int) delays.size());
}

/*
 * Connects the virtual controller to the gadget's three rawmidi ports. Outgoing messages go from
 * the controller's output sink to the port with that index, under portsLock. Incoming messages go
 * through received, which counts their bytes, keeps large control frames as files and passes them
 * on to the controller. A supervisor thread, started in the member initialiser, checks every 100
 * ms: it closes ports that are gone, tries to reopen any missing one, and prints when the all-open
 * state changes.
 */
#include "emulator/GadgetBridge.h"

GadgetBridge::GadgetBridge (VirtualController& c, const juce::String& cardId, const juce::File& folder, int keepBytes)
    : controller (c), card (cardId), keptFrames (folder), keepFrameBytes (keepBytes),
      supervisor ([this] { supervise(); })
{
    controller.setOutputSink ([this] (int port, const juce::MidiMessage& message)
    {
        const std::lock_guard<std::mutex> guard (portsLock);
        // A slot that is empty or whose port is gone drops the message.
        if (auto& p = ports[(size_t) port]; p != nullptr && ! p->isGone())
            p->send (message);
    });
}

GadgetBridge::~GadgetBridge()
{
    // Cleared first, so later controller output no longer reaches the ports while the supervisor
    // shuts them down.
    controller.setOutputSink (nullptr);
    stopping = true;
    supervisor.join();
}

bool GadgetBridge::isConnected() const
{
    return connected;
}

std::array<juce::int64, VirtualController::numPorts> GadgetBridge::getReceivedBytes() const
{
    std::array<juce::int64, VirtualController::numPorts> counts {};
    // Each atomic is read on its own, so the counts are not one simultaneous snapshot across the
    // ports.
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = receivedBytes[i];
    return counts;
}

void GadgetBridge::received (int port, const juce::MidiMessage& message)
{
    receivedBytes[(size_t) port] += message.getRawDataSize();

    // Kept frames are numbered from 1 by the atomic counter. Frames on another port, or shorter
    // than keepFrameBytes, are not written.
    if (port == VirtualController::controlPort && keptFrames != juce::File() && message.getRawDataSize() >= keepFrameBytes)
    {
        const auto file = keptFrames.getChildFile ("frame-" + juce::String (++keptCount) + ".syx");
        file.replaceWithData (message.getRawData(), (size_t) message.getRawDataSize());
    }

    // The controller receives every message, whether or not it was kept.
    controller.receive (port, message);
}

void GadgetBridge::supervise()
{
    while (! stopping)
    {
        bool allOpen = true;

        for (int i = 0; i < VirtualController::numPorts; ++i)
        {
            std::unique_ptr<RawMidiGadgetPort> closing;

            {
                const std::lock_guard<std::mutex> guard (portsLock);
                auto& port = ports[(size_t) i];
                if (port != nullptr && port->isGone())
                {
                    std::cout << ("bridge: port " + juce::String (i + 1) + " " + port->describeGone() + " gone\n") << std::flush;
                    closing = std::move (port);
                }
            }

            // Closed outside the lock: closing waits for the port's threads.
            closing.reset();

            // Checked again under the lock, since the port may have been closed just above.
            bool open = false;
            {
                const std::lock_guard<std::mutex> guard (portsLock);
                open = ports[(size_t) i] != nullptr;
            }

            if (! open)
            {
                // A null result, as while the gadget is unbound, leaves the slot empty for the
                // next round.
                auto opened = RawMidiGadgetPort::open ("hw:" + card + ",0," + juce::String (i), fullSpeedBytesPerSecond,
                                                       [this, i] (const juce::MidiMessage& m) { received (i, m); },
                                                       [i] (size_t bytes)
                                                       {
                                                           std::cout << ("bridge: port " + juce::String (i + 1) + " received a SysEx frame cut after "
                                                                         + juce::String ((juce::int64) bytes) + " bytes\n") << std::flush;
                                                       });
                // The lock is taken only after open returns, so outgoing sends are not held up by
                // a slow open.
                const std::lock_guard<std::mutex> guard (portsLock);
                ports[(size_t) i] = std::move (opened);
                open = ports[(size_t) i] != nullptr;
            }

            allOpen = allOpen && open;
        }

        // exchange stores the new state and returns the old one, so the message prints once per
        // change.
        if (allOpen != connected.exchange (allOpen))
            std::cout << (allOpen ? "bridge: gadget ports open\n" : "bridge: gadget ports gone\n") << std::flush;

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }

    // Once stopping, every port is closed under the lock before the thread ends.
    const std::lock_guard<std::mutex> guard (portsLock);
    for (auto& port : ports)
        port.reset();
}

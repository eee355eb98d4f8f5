/*
 * Lists the virtual MIDI ports (the controller's, then any added unrelated devices), opens ports
 * against them and routes messages between the app and the plugged-in controller. plugIn() and
 * unplug() each bump the connection number under both locks. Each opened port, and the
 * controller's sink, keeps the number it was made with, and a message whose number no longer
 * matches is dropped. Controller output goes through deliverFromController to started inputs,
 * while app sends take only sendLock on their way to the controller.
 */
#include "emulator/VirtualPortHub.h"

#include "emulator/VirtualController.h"
#include "emulator/VirtualInputPort.h"
#include "emulator/VirtualOutputLink.h"
#include "emulator/VirtualOutputPort.h"
#include "device/PacedOutputPort.h"

#include <algorithm>
#include <thread>

namespace
{
// The names the controller's USB MIDI driver gives its ports.
const char* const inputNames[] = { "Quorvel Controller", "MIDIIN2 (Quorvel Controller)", "MIDIIN3 (Quorvel Controller)" };
const char* const outputNames[] = { "Quorvel Controller", "MIDIOUT2 (Quorvel Controller)", "MIDIOUT3 (Quorvel Controller)" };
} // namespace

juce::String VirtualPortHub::controllerInputName (int portIndex)
{
    // An index outside the controller's port range gives an empty string.
    return juce::isPositiveAndBelow (portIndex, VirtualController::numPorts) ? inputNames[portIndex] : "";
}

juce::String VirtualPortHub::controllerOutputName (int portIndex)
{
    return juce::isPositiveAndBelow (portIndex, VirtualController::numPorts) ? outputNames[portIndex] : "";
}

juce::String VirtualPortHub::controllerInputIdentifier (int portIndex)
{
    return "virtual:quorvel-controller:in:" + juce::String (portIndex);
}

juce::String VirtualPortHub::controllerOutputIdentifier (int portIndex)
{
    return "virtual:quorvel-controller:out:" + juce::String (portIndex);
}

//==============================================================================
void VirtualPortHub::plugIn (VirtualController& newController)
{
    // The old controller's sink is cleared and its input ended before the new one is taken.
    unplug();
    int current;

    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        const std::lock_guard<std::mutex> sendGuard (sendLock);
        controller = &newController;
        // On a fresh hub, unplug() above makes connection 1 and this makes it 2, so ports opened
        // before plug-in (connection 0) are already dead.
        current = ++connection;
    }

    // The sink is set outside the locks. Its shared_ptr keeps the hub alive during a delivery, and
    // its captured number turns later deliveries stale once the connection changes.
    newController.setOutputSink ([hub = shared_from_this(), current] (int portIndex, const juce::MidiMessage& message)
                                 { hub->deliverFromController (current, portIndex, message); });
}

void VirtualPortHub::unplug()
{
    VirtualController* previous;

    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        const std::lock_guard<std::mutex> sendGuard (sendLock);
        previous = controller;
        controller = nullptr;
        // Incremented even with nothing plugged in, so every port opened before this call belongs
        // to an ended connection.
        ++connection;
    }

    // Outside the lock: the controller's thread may be waiting for it inside
    // its sink, and setOutputSink waits for that delivery to finish.
    if (previous != nullptr)
    {
        previous->setOutputSink (nullptr);
        previous->inputEnded();
    }
}

void VirtualPortHub::setPacedControlInput (int bytesPerSecond)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Negative rates become 0, meaning whole messages; the rate only affects control-port outputs
    // opened after this call.
    pacedControlRate = juce::jmax (0, bytesPerSecond);
}

bool VirtualPortHub::isPluggedIn() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return controller != nullptr;
}

//==============================================================================
void VirtualPortHub::addUnrelatedDevice (const juce::String& inputName, const juce::String& outputName)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // The counter is never reused, so two devices with equal names still get distinct identifiers;
    // the first added gets virtual:device-1:in and virtual:device-1:out.
    const auto number = juce::String (nextUnrelatedNumber++);
    unrelatedDevices.push_back ({ inputName, outputName, "virtual:device-" + number + ":in", "virtual:device-" + number + ":out" });
}

bool VirtualPortHub::removeUnrelatedDevice (const juce::String& inputName, const juce::String& outputName)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Only the first device matching both names is removed.
    const auto found = std::find_if (unrelatedDevices.begin(), unrelatedDevices.end(), [&] (const UnrelatedDevice& device)
                                     { return device.inputName == inputName && device.outputName == outputName; });

    if (found == unrelatedDevices.end())
        return false;

    unrelatedDevices.erase (found);
    return true;
}

juce::Array<int> VirtualPortHub::validOrder (const juce::Array<int>& order)
{
    juce::Array<int> result;

    for (auto index : order)
    {
        // Out-of-range and repeated indices assert in debug builds and are dropped otherwise; e.g.
        // {2, 5, 2, 0} gives {2, 0}.
        jassert (juce::isPositiveAndBelow (index, VirtualController::numPorts) && ! result.contains (index));

        if (juce::isPositiveAndBelow (index, VirtualController::numPorts))
            result.addIfNotAlreadyThere (index);
    }

    return result;
}

void VirtualPortHub::setControllerInputOrder (const juce::Array<int>& order)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    inputOrder = validOrder (order);
}

void VirtualPortHub::setControllerOutputOrder (const juce::Array<int>& order)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    outputOrder = validOrder (order);
}

//==============================================================================
juce::Array<MidiPortInfo> VirtualPortHub::getInputs() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    juce::Array<MidiPortInfo> ports;

    // Devices with an empty input name have no input and are skipped; the controller's inputs
    // follow only while one is plugged in, in inputOrder.
    for (const auto& device : unrelatedDevices)
        if (device.inputName.isNotEmpty())
            ports.add ({ device.inputName, device.inputIdentifier });

    if (controller != nullptr)
        for (auto index : inputOrder)
            ports.add ({ controllerInputName (index), controllerInputIdentifier (index) });

    return ports;
}

juce::Array<MidiPortInfo> VirtualPortHub::getOutputs() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    juce::Array<MidiPortInfo> ports;

    for (const auto& device : unrelatedDevices)
        if (device.outputName.isNotEmpty())
            ports.add ({ device.outputName, device.outputIdentifier });

    if (controller != nullptr)
        for (auto index : outputOrder)
            ports.add ({ controllerOutputName (index), controllerOutputIdentifier (index) });

    return ports;
}

int VirtualPortHub::findControllerPort (const juce::String& identifier, bool input) const
{
    // Called with lock held. An index is found only while a controller is plugged in and only if
    // it is in the current order, so a port left out of the order can't be opened.
    if (controller == nullptr)
        return noControllerPort;

    for (auto index : input ? inputOrder : outputOrder)
        if (identifier == (input ? controllerInputIdentifier (index) : controllerOutputIdentifier (index)))
            return index;

    return noControllerPort;
}

bool VirtualPortHub::isUnrelatedPort (const juce::String& identifier, bool input) const
{
    return std::any_of (unrelatedDevices.begin(), unrelatedDevices.end(), [&] (const UnrelatedDevice& device)
                        {
                            return input ? device.inputName.isNotEmpty() && device.inputIdentifier == identifier
                                         : device.outputName.isNotEmpty() && device.outputIdentifier == identifier;
                        });
}

std::unique_ptr<MidiInputPort> VirtualPortHub::openInput (const juce::String& identifier, MidiInputPortCallback& callback)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    const auto index = findControllerPort (identifier, true);

    // An unrelated device's port opens with noControllerPort: no delivery matches that index, and
    // its sends are dropped.
    if (index == noControllerPort && ! isUnrelatedPort (identifier, true))
        return nullptr;

    // The port keeps the current connection and is registered in openInputs, which
    // deliverFromController walks and closeInput trims.
    auto port = std::make_unique<VirtualInputPort> (shared_from_this(), callback, index, connection);
    openInputs.push_back (port.get());
    return port;
}

std::unique_ptr<MidiOutputPort> VirtualPortHub::openOutput (const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    const auto index = findControllerPort (identifier, false);

    if (index == noControllerPort && ! isUnrelatedPort (identifier, false))
        return nullptr;

    // Only the control port is paced, and only while the rate is above 0; the link sends pieces
    // through sendBytesFromApp.
    if (index == VirtualController::controlPort && pacedControlRate > 0)
        return std::make_unique<PacedOutputPort> (std::make_unique<VirtualOutputLink> (shared_from_this(), index, connection), pacedControlRate);

    return std::make_unique<VirtualOutputPort> (shared_from_this(), index, connection);
}

//==============================================================================
void VirtualPortHub::setStarted (VirtualInputPort& port, bool started)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Taken under lock, which deliveries hold through the callback, so once this returns no
    // callback runs for a stopped port.
    port.setStarted (started);
}

void VirtualPortHub::closeInput (VirtualInputPort& port)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Stopping and removing under the same lock means a delivery walking its copy of the list
    // skips this port from now on.
    port.setStarted (false);
    openInputs.erase (std::remove (openInputs.begin(), openInputs.end(), &port), openInputs.end());
}

void VirtualPortHub::sendFromApp (int portConnection, int portIndex, const juce::MidiMessage& message)
{
    std::unique_lock<std::mutex> guard (sendLock);

    // A controller that has stopped reading keeps the sender here, as a full USB
    // endpoint would, until it reads again or the connection ends; the lock is
    // free meanwhile.
    while (portIndex != noControllerPort && portConnection == connection && controller != nullptr
           && controller->isHoldingBack (portIndex, message))
    {
        // The lock is released during each wait, and the conditions are retested after it, so an
        // unplug or plug-in meanwhile ends the wait.
        guard.unlock();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        guard.lock();
    }

    // Same test as the loop: a message from an ended connection or for an unrelated device is
    // dropped silently.
    if (portIndex != noControllerPort && portConnection == connection && controller != nullptr)
        controller->receive (portIndex, message);
}

void VirtualPortHub::sendBytesFromApp (int portConnection, int portIndex, const juce::uint8* data, int size)
{
    const std::lock_guard<std::mutex> guard (sendLock);

    if (portIndex != noControllerPort && portConnection == connection && controller != nullptr)
        controller->receiveBytes (portIndex, data, (size_t) juce::jmax (0, size));
}

void VirtualPortHub::deliverFromController (int portConnection, int portIndex, const juce::MidiMessage& message)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    // A delivery from an earlier connection's sink, still running while unplug clears it, is
    // dropped here.
    if (portConnection != connection || controller == nullptr)
        return;

    // A callback may close ports (this lock is recursive), so walk a copy and
    // skip any that went away meanwhile.
    const auto targets = openInputs;

    for (auto* port : targets)
    {
        if (std::find (openInputs.begin(), openInputs.end(), port) == openInputs.end())
            continue;

        // Only started inputs of this connection on the message's own port get it, with lock held
        // during the callback.
        if (port->getConnection() == portConnection && port->getPortIndex() == portIndex && port->isStarted())
            port->getCallback().handleIncomingMidiMessage (port, message);
    }
}

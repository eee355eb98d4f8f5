/*
 * A worker thread started in the constructor does all the device work; plugIn and unplug only set
 * the wanted mode under the lock and wake it. On each loop, run compares wanted with current. On a
 * change it closes everything and runs the switch command; otherwise it calls serve in bootloader
 * mode or idles in controller mode. serve takes one step per call: wait for the gadget to be
 * bound, open the hidg node, open the virtual bootloader, then read packets, assemble them into
 * records and write each one as a report. waitFor serves as a sleep that breaks off on stop or on
 * a wanted switch.
 */
#include "emulator/GadgetBootloaderBridge.h"

#include "firmware/BootloaderReport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

GadgetBootloaderBridge::GadgetBootloaderBridge (VirtualBootloader& b, Options o)
    : bootloader (b), options (std::move (o)),
      // A host sends a report's packets within a few milliseconds.
      assembler (BootloaderReport::recordSize, 500)
{
    // The worker is the last member, so everything it reads is initialised before it starts.
    worker = std::thread ([this] { run(); });
}

GadgetBootloaderBridge::~GadgetBootloaderBridge()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
    // After the join no other thread touches fd, device or the assembler.
    closeDevice();
}

void GadgetBootloaderBridge::plugIn (VirtualController&)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Only the wanted mode is recorded here; the worker notices it at its next wake and does
        // the switch.
        wanted = Mode::controller;
    }
    wake.notify_all();
}

void GadgetBootloaderBridge::unplug()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        wanted = Mode::bootloader;
    }
    wake.notify_all();
}

void GadgetBootloaderBridge::trace (const juce::String& line) const
{
    if (options.trace)
        options.trace ("bridge: " + line);
}

bool GadgetBootloaderBridge::waitFor (int milliseconds)
{
    std::unique_lock<std::mutex> guard (lock);
    // The predicate makes the wait return early on stop or on a pending switch, and it also
    // absorbs spurious wakeups.
    wake.wait_for (guard, std::chrono::milliseconds (milliseconds), [this] { return stopping || wanted != current; });
    // True means the whole time passed with nothing to act on, so the caller may carry on.
    return ! stopping && wanted == current;
}

void GadgetBootloaderBridge::run()
{
    for (;;)
    {
        Mode want;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (stopping)
                return;
            want = wanted;
        }

        // A change of mode always closes the hidg node and the bootloader device first, so no
        // transfer carries over across a switch.
        if (want != current)
        {
            closeDevice();
            switchTo (want);
            // Set under the lock because waitFor's predicate reads it there.
            const std::lock_guard<std::mutex> guard (lock);
            current = want;
            // Loops back so that a further request made during the switch is seen before any
            // serving.
            continue;
        }

        if (current == Mode::bootloader)
            serve();
        else
            waitFor (100);
    }
}

void GadgetBootloaderBridge::switchTo (Mode mode)
{
    const auto name = mode == Mode::bootloader ? juce::String ("bootloader") : juce::String ("controller");
    trace ("the gadget becomes the " + name);

    // Without a switch command the mode change is only traced.
    if (options.switchCommand.isEmpty())
        return;

    auto command = options.switchCommand;
    command.add (name);
    juce::ChildProcess process;

    if (! process.start (command))
    {
        trace ("cannot run " + command.joinIntoString (" "));
        return;
    }

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    trace ("the gadget is the " + name + " (switch exit code " + juce::String (process.getExitCode()) + ")"
           + (output.trim().isEmpty() ? juce::String() : ": " + output.trim().replace ("\n", "; ")));
}

void GadgetBootloaderBridge::closeDevice()
{
    device.reset();
    // The assembler's partial report is discarded along with the node, so a reopened node starts
    // on a report boundary.
    assembler.reset();

    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }
}

void GadgetBootloaderBridge::serve()
{
    // An empty UDC attribute means the gadget is unbound. An open node is closed, its unfinished
    // report counted as dropped, and the round retries in 50 ms. Without a udcFile this check is
    // skipped.
    if (options.udcFile != juce::File() && options.udcFile.loadFileAsString().trim().isEmpty())
    {
        if (fd >= 0)
        {
            trace ("the bootloader was unplugged; " + juce::String ((juce::int64) assembler.getPendingBytes())
                   + " bytes of a report dropped");
            closeDevice();
        }
        waitFor (50);
        return;
    }

    if (fd < 0)
    {
        // Opened non-blocking, so a read after poll does not hang and refuse can drain the queue
        // until read stops returning data.
        fd = ::open (options.hidDevice.toRawUTF8(), O_RDWR | O_NONBLOCK);
        if (fd < 0)
            waitFor (100);
        return;
    }

    if (device == nullptr)
    {
        // Until the virtual bootloader is present, the check repeats every 20 ms.
        if (! bootloader.isPresent())
        {
            waitFor (20);
            return;
        }

        juce::String error;
        device = bootloader.open (VirtualBootloader::devicePath(), error);
        if (device == nullptr)
        {
            trace ("the bootloader did not open: " + error);
            waitFor (100);
            return;
        }

        // A newly opened device starts a new transfer, with no leftover bytes and the report count
        // back at zero.
        assembler.reset();
        reportsTaken = 0;
        trace ("the bootloader takes reports on " + options.hidDevice);
    }

    pollfd readable { fd, POLLIN, 0 };
    // poll returns 0 on a time-out and -1 on an error, and both end the round. Only the time-out
    // feeds the assembler's silence clock, which lets it drop a report that was begun before a
    // long silence.
    const auto ready = ::poll (&readable, 1, pollMilliseconds);
    if (ready == 0)
        assembler.heardNothingFor (pollMilliseconds); // a whole wait without a byte
    if (ready <= 0)
        return;

    std::uint8_t piece[4096];
    const auto got = ::read (fd, piece, sizeof (piece));

    if (got < 0)
    {
        // EAGAIN and EINTR just end the round. Any other error closes the node so that a later
        // round reopens it.
        if (errno != EAGAIN && errno != EINTR)
        {
            trace ("reading " + options.hidDevice + " failed: " + juce::String (std::strerror (errno)));
            closeDevice();
            waitFor (100);
        }
        return;
    }

    const auto droppedBefore = assembler.getDroppedBytes();
    auto records = assembler.add (piece, (size_t) got);
    if (assembler.getDroppedBytes() != droppedBefore)
        trace ("dropped " + juce::String ((juce::int64) (assembler.getDroppedBytes() - droppedBefore))
               + " bytes of a report begun before a silence");

    // One read can complete several records. They are written in order, and the loop stops at the
    // first failed write or restart command.
    for (auto& record : records)
    {
        // As hidraw hands it over: report number 0, then the record.
        std::array<juce::uint8, BootloaderReport::reportSize> report {};
        // Byte 0 is the zero left by the value-initialised array; the record is copied in after
        // it.
        std::memcpy (report.data() + 1, record.data(), record.size());
        const auto restart = BootloaderReport::isRestartCommand (report.data());

        if (device->write (report.data(), report.size()) < 0)
        {
            // A failed write while the bootloader is still present is a refusal of that record. If
            // the bootloader is gone, the node is closed and later rounds wait for it again.
            if (bootloader.isPresent())
                refuse ("report " + juce::String (reportsTaken + 1) + " refused: " + device->getLastError());
            else
                closeDevice();
            return;
        }

        ++reportsTaken;

        if (restart)
        {
            // reportsTaken already includes the restart report, so the trace gives the number of
            // reports before it.
            trace ("restart command taken after " + juce::String (reportsTaken - 1) + " reports");
            closeDevice();
            return;
        }
    }
}

void GadgetBootloaderBridge::refuse (const juce::String& error)
{
    trace (error + "; taking nothing for " + juce::String (options.refusalMilliseconds) + " ms");

    // A wanted switch or a stop ends the refusal early, leaving the queue and the device for run
    // to close.
    if (! waitFor (options.refusalMilliseconds))
        return;

    // What the host's timed-out write left in the gadget's queue.
    size_t dropped = 0;
    std::uint8_t piece[4096];
    // Reads until the non-blocking node has nothing left, which is when read returns 0 or -1.
    for (ssize_t got; (got = ::read (fd, piece, sizeof (piece))) > 0;)
        dropped += (size_t) got;

    trace ("the bootloader takes reports again (" + juce::String ((juce::int64) dropped) + " bytes dropped)");
    device.reset(); // the next opening starts a new transfer
    assembler.reset();
}

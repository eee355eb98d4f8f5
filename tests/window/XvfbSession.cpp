/*
 * Starts a private Xvfb server in a forked child and learns its display from the server itself.
 * Xvfb picks a free display and writes its number to the pipe given with -displayfd. The parent
 * reads that number one byte at a time until a newline arrives. If the text is empty or not all
 * digits, displayName stays empty and isRunning() is false. The destructor still stops any child
 * that was forked.
 */
#include "tests/window/XvfbSession.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbSession::XvfbSession (int width, int height)
{
    int fds[2];
    // Without the pipe no fork happens, so pid stays -1 and the session reports that it is not
    // running.
    if (pipe (fds) != 0)
        return;

    const auto screen = juce::String (width) + "x" + juce::String (height) + "x24";
    const auto writeFd = juce::String (fds[1]);

    // A failed fork leaves pid at -1, so isRunning() is false and the destructor sends no signal.
    pid = fork();
    if (pid == 0)
    {
        // The child keeps only the write end of the pipe, whose number reaches Xvfb through
        // writeFd.
        close (fds[0]);
        const int devNull = open ("/dev/null", O_RDWR);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        execlp ("Xvfb", "Xvfb", "-displayfd", writeFd.toRawUTF8(), "-screen", "0", screen.toRawUTF8(),
                "-nolisten", "tcp", "-noreset", (char*) nullptr);
        // The child reaches this line only if execlp failed.
        _exit (127);
    }

    // The parent closes its copy of the write end so that, if the child exits, read() returns 0
    // and the loop ends.
    close (fds[1]);

    // Xvfb writes the display number it chose, then a newline, once it accepts clients.
    juce::String number;
    pollfd waitFor { fds[0], POLLIN, 0 };
    // Each wait allows up to 10 s for the next byte; a time-out or an error ends the read with
    // whatever digits came so far.
    while (poll (&waitFor, 1, 10000) > 0)
    {
        char c = 0;
        if (read (fds[0], &c, 1) != 1 || c == '\n')
            break;
        number << c;
    }
    close (fds[0]);

    if (number.containsOnly ("0123456789") && number.isNotEmpty())
        displayName = ":" + number;
}

XvfbSession::~XvfbSession()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        int status = 0;
        waitpid (pid, &status, 0);
    }
}

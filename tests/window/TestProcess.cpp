/*
 * Starts a program with fork and execv, adding environment variables and an optional working
 * directory. Standard input comes from /dev/null, and standard output and error go into two
 * temporary files that stay readable after the program exits. hasExited reaps the child without
 * blocking and caches its status, waitForExit polls hasExited, and the destructor kills and reaps
 * a child still running.
 */
#include "tests/window/TestProcess.h"

#include <csignal>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

TestProcess::TestProcess (const juce::String& executable, const juce::StringPairArray& environment,
                          const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    const auto directory = workingDirectory.getFullPathName().toStdString();
    std::vector<std::string> argumentStrings { executable.toStdString() };
    for (const auto& argument : arguments)
        argumentStrings.push_back (argument.toStdString());
    // The files must exist before the fork, because the child opens them without O_CREAT.
    stdoutFile.getFile().create();
    stderrFile.getFile().create();
    const auto outPath = stdoutFile.getFile().getFullPathName();
    const auto errPath = stderrFile.getFile().getFullPathName();

    pid = fork();
    if (pid == 0)
    {
        // Exit codes 126 and 127 mark a failed chdir and a failed execv, so a caller can tell them
        // apart from the program's own status.
        if (! directory.empty() && chdir (directory.c_str()) != 0)
            _exit (126);

        // setenv after the fork changes only the child's environment, and each key overrides any
        // inherited value.
        for (const auto& key : environment.getAllKeys())
            setenv (key.toRawUTF8(), environment[key].toRawUTF8(), 1);

        const int in = open ("/dev/null", O_RDONLY);
        const int out = open (outPath.toRawUTF8(), O_WRONLY | O_TRUNC);
        const int err = open (errPath.toRawUTF8(), O_WRONLY | O_TRUNC);
        dup2 (in, STDIN_FILENO);
        dup2 (out, STDOUT_FILENO);
        dup2 (err, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& argument : argumentStrings)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        execv (executable.toRawUTF8(), argv.data());
        _exit (127);
    }
}

TestProcess::~TestProcess()
{
    if (pid > 0 && ! hasExited())
    {
        // Killing and then waiting reaps the child, so no zombie process stays behind.
        kill (pid, SIGKILL);
        waitForExit (20000);
    }
}

bool TestProcess::hasExited()
{
    if (exitStatus)
        return true;

    int status = 0;
    if (pid > 0 && waitpid (pid, &status, WNOHANG) == pid)
    {
        // A death by signal maps to 128 plus the signal number, for example 137 for SIGKILL.
        exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        return true;
    }

    return false;
}

std::optional<int> TestProcess::waitForExit (int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);
    while (! hasExited() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);
    return exitStatus;
}

juce::String TestProcess::describeThreads() const
{
    if (pid <= 0)
        return {};

    juce::ChildProcess gdb;
    // gdb attaches to the still-running process and prints every thread's backtrace in batch mode.
    if (! gdb.start (juce::StringArray { "gdb", "-p", juce::String (pid), "-batch", "-ex", "thread apply all bt" }))
        return "(no gdb to show the threads)";

    return gdb.readAllProcessOutput();
}

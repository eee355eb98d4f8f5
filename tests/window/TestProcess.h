#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sys/types.h>

// A program under test, started with extra environment variables and its
// standard output and error captured in files.
class TestProcess
{
public:
    TestProcess (const juce::String& executable, const juce::StringPairArray& environment,
                 const juce::StringArray& arguments = {}, const juce::File& workingDirectory = {});
    ~TestProcess();

    bool isStarted() const noexcept { return pid > 0; }

    // The exit status, or nothing when it has not exited within the time-out.
    std::optional<int> waitForExit (int timeoutMilliseconds);
    bool hasExited();

    // Every thread's stack, when gdb is there: what a test prints when the
    // program does not exit.
    juce::String describeThreads() const;

    juce::String readStandardOutput() const { return stdoutFile.getFile().loadFileAsString(); }
    juce::String readStandardError() const  { return stderrFile.getFile().loadFileAsString(); }

private:
    pid_t pid = -1;
    std::optional<int> exitStatus;
    juce::TemporaryFile stdoutFile, stderrFile;
};

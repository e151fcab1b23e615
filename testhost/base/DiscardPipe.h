#pragma once
#include <windows.h>

#include "testhost/base/Owned.h"
#include "testhost/base/StoppableThread.h"

// A pipe whose reading end a thread of this process's keeps empty, dropping what it reads:
// standard output for a measurement, which costs what writing into the judge's pipe costs
// and keeps nothing. A character device such as NUL would not do: the C runtime writes out
// every printf to one at once, where it buffers what goes into a pipe.
class DiscardPipe {
public:
    DiscardPipe() = default;
    ~DiscardPipe() { thread.Stop(); }
    DiscardPipe(const DiscardPipe&) = delete;
    DiscardPipe& operator=(const DiscardPipe&) = delete;

    // False when the pipe or its thread could not be made.
    bool Start();
    // Invalid before Start; a process started meanwhile may inherit a copy.
    HANDLE WriteEnd() const { return writer.Get(); }

private:
    OwnedFile reader;
    OwnedFile writer;
    StoppableThread thread;
};

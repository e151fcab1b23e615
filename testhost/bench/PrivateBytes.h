#pragma once
#include <cstddef>

// The process's committed private memory: the sum of the committed private regions of its
// address space. The system's own counter (PrivateUsage of GetProcessMemoryInfo) reads 0
// under Wine, while this sum means the same on both.
size_t CommittedPrivateBytes();

#pragma once
#include <windows.h>

#include <string>

// What a file's PE header says about it, read from the file without loading it.
struct PeInfo {
    bool isPe = false;   // an MZ header leading to a PE signature
    bool isDll = false;  // IMAGE_FILE_DLL is set
    WORD machine = 0;    // IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_AMD64, ...
};

PeInfo ReadPeInfo(const std::string& path);

// The machine type this program was built for, which a plug-in DLL must share.
WORD HostMachine();

// "x86", "x64" or the number in hex.
std::string MachineName(WORD machine);

#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// What a file's PE header says about it, read from the file without loading it.
struct PeInfo {
    bool isPe = false;     // an MZ header leading to a PE signature
    bool isDll = false;    // the file header's DLL flag is set
    uint16_t machine = 0;  // pe::kMachineI386, pe::kMachineAmd64, ...
};

// From the file's bytes (its first ones are enough); no Win32 call.
PeInfo PeInfoOf(std::string_view fileBytes);

// The same, for the file at path.
PeInfo ReadPeInfo(const std::string& path);

// The machine type this program was built for, which a plug-in DLL must share.
uint16_t HostMachine();

// "x86", "x64" or the number in hex.
std::string MachineName(uint16_t machine);

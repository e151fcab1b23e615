#include "testhost/find/PeHeader.h"

#include <cstdio>

#include "testhost/base/WidePath.h"

PeInfo ReadPeInfo(const std::string& path) {
    PeInfo info;
    FILE* pFile = _wfopen(Widen(path).c_str(), L"rb");
    if (pFile == nullptr) return info;
    IMAGE_DOS_HEADER dosHeader = {};
    DWORD signature = 0;
    IMAGE_FILE_HEADER fileHeader = {};
    bool read = std::fread(&dosHeader, sizeof dosHeader, 1, pFile) == 1 &&
                dosHeader.e_magic == IMAGE_DOS_SIGNATURE && dosHeader.e_lfanew > 0 &&
                std::fseek(pFile, dosHeader.e_lfanew, SEEK_SET) == 0 &&
                std::fread(&signature, sizeof signature, 1, pFile) == 1 &&
                signature == IMAGE_NT_SIGNATURE &&
                std::fread(&fileHeader, sizeof fileHeader, 1, pFile) == 1;
    std::fclose(pFile);
    if (!read) return info;
    info.isPe = true;
    info.isDll = (fileHeader.Characteristics & IMAGE_FILE_DLL) != 0;
    info.machine = fileHeader.Machine;
    return info;
}

WORD HostMachine() {
#if defined(_WIN64)
    return IMAGE_FILE_MACHINE_AMD64;
#else
    return IMAGE_FILE_MACHINE_I386;
#endif
}

std::string MachineName(WORD machine) {
    if (machine == IMAGE_FILE_MACHINE_I386) return "x86";
    if (machine == IMAGE_FILE_MACHINE_AMD64) return "x64";
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", machine);
    return text;
}

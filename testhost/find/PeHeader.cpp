/*
 * Tells from a file's bytes whether they are a PE file, whether it is a DLL and for which machine,
 * and names machine types for messages. Nothing here throws: bytes that fail a check give a PeInfo
 * with its defaults, so the other two fields mean something only when isPe is set.
 */
#include "testhost/find/PeHeader.h"

#include <cstdio>

#include "testhost/find/PeFormat.h"

namespace {

// Checks no bounds itself; the caller must have compared at + length with the size first.
uint32_t Little(std::string_view bytes, size_t at, size_t length) {
    uint32_t value = 0;
    for (size_t i = 0; i < length; ++i)
        value |= uint32_t(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

PeInfo PeInfoOf(std::string_view fileBytes) {
    PeInfo info;
    if (fileBytes.size() < pe::kDosHeaderBytes || Little(fileBytes, 0, 2) != pe::kDosSignature)
        return info;
    // e_lfanew is signed in the system's declaration; a negative one leads nowhere.
    uint32_t peOffset = Little(fileBytes, pe::kPeOffsetAt, 4);
    if (peOffset == 0 || peOffset > 0x7FFFFFFFu) return info;
    // In 64 bits, so that no offset wraps where size_t has 32.
    uint64_t fileHeader = uint64_t(peOffset) + 4;
    // The size test has to come first, since it covers both the signature and the 20 bytes of file
    // header read below.
    if (fileHeader + pe::kFileHeaderBytes > fileBytes.size() ||
        Little(fileBytes, peOffset, 4) != pe::kNtSignature)
        return info;
    info.isPe = true;
    info.isDll = (Little(fileBytes, static_cast<size_t>(fileHeader) + pe::kCharacteristicsAt, 2) &
                  pe::kFileDll) != 0;
    info.machine = static_cast<uint16_t>(
        Little(fileBytes, static_cast<size_t>(fileHeader) + pe::kMachineAt, 2));
    return info;
}

uint16_t HostMachine() {
#if defined(_WIN64) || defined(__x86_64__)
    return pe::kMachineAmd64;
#else
    return pe::kMachineI386;
#endif
}

std::string MachineName(uint16_t machine) {
    if (machine == pe::kMachineI386) return "x86";
    if (machine == pe::kMachineAmd64) return "x64";
    char text[16];
    // Padded to four digits, so 0x1C4 reads 0x01C4.
    std::snprintf(text, sizeof text, "0x%04X", machine);
    return text;
}

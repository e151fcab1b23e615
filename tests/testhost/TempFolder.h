#pragma once
#include <windows.h>

#include <string>

// A folder of its own under the system's temporary folder, filled by a test and removed with
// everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's Windows path, without a trailing backslash.
    const std::string& Path() const { return path; }
    std::string PathOf(const std::string& name) const { return path + "\\" + name; }

    // Each returns the new entry's path.
    std::string Write(const std::string& name, const std::string& bytes);
    std::string Copy(const std::string& fromPath, const std::string& name);
    std::string MakeFolder(const std::string& name);

private:
    std::string path;
};

// Text named like a plug-in, for the finder to pass over.
extern const char kNotALibrary[];
// The characteristics of a DLL's file header.
constexpr WORD kDllCharacteristics = IMAGE_FILE_DLL | IMAGE_FILE_EXECUTABLE_IMAGE;

// The first bytes of a PE file as far as a header reader looks: a DOS header whose e_lfanew
// points just past it, the PE signature and a file header with this machine and these
// characteristics. No optional header, no sections.
std::string MinimalPe(WORD machine, WORD characteristics);

// The machine type of the other architecture than this program's.
WORD OtherMachine();

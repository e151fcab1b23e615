/*
 * Converts between UTF-8 and the system's UTF-16, and builds an argv from the command line.
 * ProgramArguments splits the wide command line and narrows each piece; ArgvOf then points into
 * such strings without copying them.
 */
#include "testhost/base/WidePath.h"

#include <windows.h>

#include <shellapi.h>

std::wstring Widen(const std::string& utf8) {
    // The conversion call rejects a length of 0, so empty text is answered here.
    if (utf8.empty()) return std::wstring();
    int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length,
                        nullptr, nullptr);
    return utf8;
}

std::vector<std::string> ProgramArguments() {
    int count = 0;
    LPWSTR* pArgs = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; pArgs != nullptr && i < count; ++i) args.push_back(Narrow(pArgs[i]));
    // The pointers and the texts share one block, so a single LocalFree releases both.
    LocalFree(pArgs);
    return args;
}

std::vector<char*> ArgvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return argv;
}

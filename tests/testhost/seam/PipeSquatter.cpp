// A process other than the test's that takes one end of a named pipe and holds it until its
// standard input ends: a squatter on a pipe of the seam (Squatter.h starts it).
// Usage: pipe_squatter ROLE PATH, ROLE a row of kRoles. It writes one byte to its standard
// output once it holds the end; it exits with 2, saying why on its standard error, when it
// cannot.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/base/WidePath.h"

namespace {

struct Role {
    const char* name;
    bool server;   // makes the pipe; otherwise opens it as a client
    DWORD access;  // CreateFile's access for a client, CreateNamedPipe's open mode for a server
};

const Role kRoles[] = {
    {"read", false, GENERIC_READ},
    {"write", false, GENERIC_WRITE},
    {"serve-outbound", true, PIPE_ACCESS_OUTBOUND},
    {"serve-inbound", true, PIPE_ACCESS_INBOUND},
};

const Role* FindRole(const std::string& name) {
    for (const Role& role : kRoles) {
        if (name == role.name) return &role;
    }
    return nullptr;
}

HANDLE TakeEnd(const Role& role, const std::wstring& path) {
    if (role.server) {
        return CreateNamedPipeW(path.c_str(), role.access,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                nullptr);
    }
    return CreateFileW(path.c_str(), role.access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

int main() {
    std::vector<std::string> args = ProgramArguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: pipe_squatter ROLE PATH\n");
        return 2;
    }
    const Role* pRole = FindRole(args[1]);
    if (pRole == nullptr) {
        std::fprintf(stderr, "pipe_squatter: no role named \"%s\"\n", args[1].c_str());
        return 2;
    }
    OwnedFile end(TakeEnd(*pRole, Widen(args[2])));
    if (!end) {
        std::fprintf(stderr, "pipe_squatter: cannot take %s as %s (error %lu)\n", args[2].c_str(),
                     pRole->name, GetLastError());
        return 2;
    }
    const char kHeld = 1;
    DWORD count = 0;
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &kHeld, 1, &count, nullptr)) return 2;
    char byte = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count != 0) {
    }
    return 0;
}

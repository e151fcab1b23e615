#pragma once
// The browser's identifier table. An identifier is the address of its entry, so equal names
// give equal values; entries are never freed, as identifiers live as long as the process.
#include <cstdint>
#include <string>

#include "npruntime.h"

struct IdentifierEntry {
    bool isString;
    std::string name;  // for a string identifier
    int32_t value;     // for an integer identifier
};

NPIdentifier InternStringIdentifier(const char* name);
NPIdentifier InternIntIdentifier(int32_t value);
// The entry behind an identifier this table handed out; null for anything else.
const IdentifierEntry* FindIdentifier(NPIdentifier identifier);

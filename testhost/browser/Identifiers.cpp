/*
 * Interns names and integers as identifiers. Two maps find an entry that already exists, and a set
 * holds the address of each entry made, so a new entry must go into its map and the set together.
 * Names and numbers are kept apart: "7" and 7 are different identifiers. No lock is taken, so
 * callers must stay on one thread.
 */
#include "testhost/browser/Identifiers.h"

#include <map>
#include <set>

namespace {

struct IdentifierTable {
    std::map<std::string, IdentifierEntry*> byName;
    std::map<int32_t, IdentifierEntry*> byValue;
    std::set<const void*> known;
};

// Never destroyed: an identifier must stay valid while anything may still compare it,
// including code that runs during the process's exit.
IdentifierTable& Table() {
    static IdentifierTable* pTable = new IdentifierTable;
    return *pTable;
}

NPIdentifier Remember(IdentifierEntry* pEntry) {
    Table().known.insert(pEntry);
    return pEntry;
}

}  // namespace

NPIdentifier InternStringIdentifier(const char* name) {
    if (name == nullptr) return nullptr;
    IdentifierTable& table = Table();
    auto found = table.byName.find(name);
    if (found != table.byName.end()) return found->second;
    IdentifierEntry* pEntry = new IdentifierEntry{true, name, 0};
    table.byName[name] = pEntry;
    return Remember(pEntry);
}

NPIdentifier InternIntIdentifier(int32_t value) {
    IdentifierTable& table = Table();
    auto found = table.byValue.find(value);
    if (found != table.byValue.end()) return found->second;
    IdentifierEntry* pEntry = new IdentifierEntry{false, std::string(), value};
    table.byValue[value] = pEntry;
    return Remember(pEntry);
}

const IdentifierEntry* FindIdentifier(NPIdentifier identifier) {
    // The address is looked up before the cast, so a foreign pointer is rejected without being
    // read.
    if (Table().known.count(identifier) == 0) return nullptr;
    return static_cast<const IdentifierEntry*>(identifier);
}

#pragma once
#include <windows.h>

#include <cstddef>

// A table the browser hands to the plug-in (NPPluginFuncs to fill, NPNetscapeFuncs to read),
// placed at the very end of a committed page that is followed by a page nobody may touch: a
// plug-in that writes or reads past the size it was given faults at once, inside the call
// that does it, instead of spoiling whatever lay behind the table.
class GuardedTable {
public:
    explicit GuardedTable(size_t size);
    ~GuardedTable();
    GuardedTable(const GuardedTable&) = delete;
    GuardedTable& operator=(const GuardedTable&) = delete;

    // Null when the pages could not be had.
    void* Get() const { return pTable; }
    template <typename Table>
    Table* As() const {
        return static_cast<Table*>(pTable);
    }

private:
    void* pBlock = nullptr;
    void* pTable = nullptr;
    int slot = -1;
};

// True when address lies in the guard page of a table that is handed out now; safe in a
// fault filter.
bool IsPastAGuardedTable(const void* address);

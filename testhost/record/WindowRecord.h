#pragma once
#include <string>

// A top-level window as a report names it.
struct WindowRecord {
    std::string className;
    std::string title;
};

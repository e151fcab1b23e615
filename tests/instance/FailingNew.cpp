/*
 * Replaces the global nothrow operator new: calls are counted, failing ones included, and an armed
 * failure answers null once, then disarms itself.
 */
#include "tests/instance/FailingNew.h"

#include <new>

namespace {

bool gFailNext = false;
size_t gCount = 0;

}  // namespace

void FailNextNothrowNew() {
    gFailNext = true;
}

size_t NothrowNewCount() {
    return gCount;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++gCount;
    if (gFailNext) {
        gFailNext = false;
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

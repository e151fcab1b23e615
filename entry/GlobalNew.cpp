// The global operator new and delete that the plug-in allocates its objects with (always
// the nothrow form, so a failure is a null pointer), on the C library's heap. The C++
// runtime's own nothrow form calls the throwing one and catches, which would bring the
// whole exception machinery into a library that never throws.
#include <stdlib.h>

#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Every object has an address of its own, even one of no size.
    return malloc(size != 0 ? size : 1);
}

void operator delete(void* pBlock) noexcept {
    free(pBlock);
}

// What delete on an object of known size calls.
void operator delete(void* pBlock, std::size_t) noexcept {
    free(pBlock);
}

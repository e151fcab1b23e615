#include "testhost/pluginhost/CrtStdoutBuffer.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

// The descriptor's mode without changing it for longer than this look: the runtime has no
// call that only reads it.
bool IsBinary(int fd) {
    const int previous = _setmode(fd, _O_BINARY);
    if (previous != -1 && previous != _O_BINARY) _setmode(fd, previous);
    return previous == _O_BINARY;
}

}  // namespace

std::string TakeBufferedStdout(size_t mostBytes) {
    std::string taken;
    FILE* pStream = stdout;
    _lock_file(pStream);
    const bool writing = (pStream->_flag & (_IOREAD | _IOWRT)) == _IOWRT;
    const bool buffered = pStream->_base != nullptr && pStream->_ptr > pStream->_base;
    if (writing && buffered) {
        const size_t held = static_cast<size_t>(pStream->_ptr - pStream->_base);
        if (held <= mostBytes && IsBinary(_fileno(pStream))) {
            taken.assign(pStream->_base, held);
            // As a flush leaves it: empty, and the next write starts the buffer again.
            pStream->_ptr = pStream->_base;
            pStream->_cnt = 0;
        } else {
            std::fflush(pStream);
        }
    }
    _unlock_file(pStream);
    return taken;
}

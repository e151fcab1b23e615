/*
 * Calls an attempt again after growing pauses: at the default 50 ms, four failing tries sleep 50,
 * 100 and 200 ms.
 */
#include "testhost/base/TransientRetry.h"

bool RetryWhileTransient(const std::function<bool()>& attempt, DWORD pauseMs) {
    for (int tries = 1;; ++tries) {
        if (attempt()) return true;
        DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || tries == kTransientTries) {
            SetLastError(error);
            return false;
        }
        Sleep(pauseMs);
        pauseMs *= 2;
    }
}

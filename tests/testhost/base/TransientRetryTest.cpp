#include "testhost/base/TransientRetry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each attempt's outcome in turn: 0 for success, else the error it fails with.
struct Case {
    const char* name;
    std::vector<DWORD> outcomes;
    bool succeeds;
    int attempts;
    DWORD lastError;  // when it fails
};

TEST(TransientRetryTest, RetriesOnlyTheInternalErrorAndOnlyAFewTimes) {
    const Case kCases[] = {
        {"at_once", {0}, true, 1, 0},
        {"after_two_internal_errors", {ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, 0}, true, 3, 0},
        {"another_error_is_not_retried", {ERROR_FILE_NOT_FOUND, 0}, false, 1, ERROR_FILE_NOT_FOUND},
        {"an_internal_error_that_stays",
         {ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR,
          0},
         false,
         kTransientTries,
         ERROR_INTERNAL_ERROR},
    };
    for (const Case& c : kCases) {
        int attempts = 0;
        bool succeeded = RetryWhileTransient(
            [&]() {
                DWORD outcome = c.outcomes[attempts++];
                if (outcome == 0) return true;
                SetLastError(outcome);
                return false;
            },
            1);
        EXPECT_EQ(succeeded, c.succeeds) << c.name;
        EXPECT_EQ(attempts, c.attempts) << c.name;
        if (!c.succeeds) {
            EXPECT_EQ(GetLastError(), c.lastError) << c.name;
        }
    }
}

}  // namespace

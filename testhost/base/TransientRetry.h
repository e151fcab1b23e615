#pragma once
#include <windows.h>

#include <functional>

// Wine's CreateProcess on a loaded machine now and then fails with ERROR_INTERNAL_ERROR
// ("Internal error") and works when asked again. attempt is tried up to kTransientTries times
// while it fails with that error, pauseMs (doubling) apart; any other failure, or success,
// ends it at once. The last error is the last attempt's.
constexpr int kTransientTries = 4;
bool RetryWhileTransient(const std::function<bool()>& attempt, DWORD pauseMs = 50);

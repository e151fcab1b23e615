#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/WindowText.h"
#include "testhost/record/Names.h"

// The names of what was seen: a window's class name and title as the system holds them now
// (base/WindowText.h), and the names the record gives what it kept as it was seen.

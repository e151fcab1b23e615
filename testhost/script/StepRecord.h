#pragma once
// One script step as it ran: a record of the run's (record/Settings.h).
#include "testhost/record/Settings.h"

#pragma once
#include "testhost/base/Owned.h"

// A job whose last handle closing ends the processes in it: its owner's own exit included,
// however the owner ends. Invalid when the system refused it.
OwnedHandle CreateKillOnCloseJob();

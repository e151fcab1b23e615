// Compiled only for the static_asserts in the layout checks header.
#include "npapi.h"
#include "npfunctions.h"
#include "npruntime.h"

#include "npapi_layout_checks.h"

#pragma once

// Resource identifiers of the two dialog templates. Plain macros, so the resource script
// can include this header too.
#define IDD_FIRST_DIALOG 102
#define IDD_AUTOCLICK_DIALOG 103

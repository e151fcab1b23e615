#pragma once
#include <windows.h>

#include <vector>

#include "testhost/find/DialogTemplates.h"

// Which of the plug-in's own templates a shown dialog was made from, told by what only a
// dialog of that template has: its title, exactly its controls (ids and classes), each where
// the template puts it in the dialog's own units. 0 for any other window: a message box of
// the system titled and buttoned alike has other controls; the wrong template puts its
// buttons elsewhere. Works on a dialog of another process.
int IdentifyDialog(HWND dialog, const std::vector<DialogTemplate>& templates);

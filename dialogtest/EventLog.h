#pragma once

// Appends one value as a line of its own to c:\log.txt, the dialog test's only lasting
// output. A value that cannot be written is dropped without a word: the dialogs carry on.
void LogValue(int value);

#pragma once

// The dialog test's event log; the browser stand-in and the tests read it from here too.
constexpr char kEventLogPath[] = "c:\\log.txt";

// Appends one value as a line of its own to c:\log.txt, the dialog test's only lasting
// output. A value that cannot be written is dropped without a word: the dialogs carry on.
void LogValue(int value);

#include "dialogtest/EventLog.h"

#include <cstdio>

void LogValue(int value) {
    // Opened and closed for every value, so another program can read the file between two
    // values and each line is on disk by the time the caller goes on. Text mode makes the
    // line end CR LF.
    FILE* pFile = fopen(kEventLogPath, "at");
    if (pFile == nullptr) {
        return;
    }
    fprintf(pFile, "%d\n", value);
    fclose(pFile);
}

#pragma once
#include "testhost/record/RunRecord.h"

// Makes every judgement of a run once, into run.judged: its problems, each placed where it
// was seen (all of them; for a run that an interrupt cut short, only those found while
// running, and for one that testhost's run limit cut short those and the misuse, since what
// it left undone is not the plug-in's fault), the
// names of the windows it saw, the click-point rule's points, the stalls of the browser
// window's thread, the input probe's delays, the timings of the dialog test and the verdict.
void JudgeRecord(RunRecord& run, bool judgeThePlugin);

// The verdict again, after an output failed to be written.
void JudgeVerdictAgain(RunRecord& run);

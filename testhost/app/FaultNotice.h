#pragma once

// In the browser process: every fault raised in it is told to the judge, where it was, from
// the thread that raised it and before any handler of the process's (the plug-in's own crash
// reporter among them) can end the process. The judge takes it for the cause only when the
// process then ends unannounced.
void TellJudgeOfFaults();

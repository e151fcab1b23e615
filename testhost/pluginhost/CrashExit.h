#pragma once

// A plug-in that faults in the plug-in process ends that process at once with the fault's
// code (0xC0000005 for an access violation), as a browser's plug-in process does, so that the
// browser sees it end; a fault whose cause shows where it happened ends it with that cause's
// code (ExitCodeForFault), so that the browser names the cause. Without this, Wine would start its
// debugger and keep the process waiting, which the browser could only take for a hang.
void EndProcessOnFault();

#pragma once
#include <windows.h>

namespace seam {

// A child window made by the plug-in process in the browser's page ties the two processes'
// threads' input queues together, so that a plug-in thread that sleeps holds back the
// browser's input. With this variable set to 1 in the plug-in process's environment (testhost
// --detach-input sets it in its own, which the process inherits), the plug-in process undoes
// that tie with AttachThreadInput(..., FALSE) once it has made the plug-in window.
constexpr wchar_t kDetachInputVariable[] = L"TESSAVOK_DETACH_INPUT";

}  // namespace seam

#include "testhost/seam/Wire.h"

namespace seam {

const char* OperationName(Operation operation) {
    switch (operation) {
    case Operation::LoadPlugin:
        return "loading the plug-in";
    case Operation::StartPlugin:
        return "starting the plug-in";
    case Operation::Shutdown:
        return "NP_Shutdown";
    case Operation::NewInstance:
        return "NPP_New";
    case Operation::SetWindow:
        return "NPP_SetWindow";
    case Operation::GetPluginValue:
        return "NPP_GetValue";
    case Operation::DestroyInstance:
        return "NPP_Destroy";
    case Operation::Quit:
        return "ending the plug-in process";
    case Operation::HasMethod:
        return "hasMethod";
    case Operation::Invoke:
        return "invoke";
    case Operation::InvokeDefault:
        return "invokeDefault";
    case Operation::HasProperty:
        return "hasProperty";
    case Operation::GetProperty:
        return "getProperty";
    case Operation::SetProperty:
        return "setProperty";
    case Operation::RemoveProperty:
        return "removeProperty";
    case Operation::Enumerate:
        return "enumerate";
    case Operation::Construct:
        return "construct";
    case Operation::Invalidate:
        return "invalidate";
    case Operation::ReleaseObject:
        return "releasing an object";
    case Operation::GetBrowserValue:
        return "NPN_GetValue";
    case Operation::UserAgent:
        return "NPN_UserAgent";
    case Operation::Status:
        return "NPN_Status";
    case Operation::SetException:
        return "NPN_SetException";
    case Operation::Evaluate:
        return "NPN_Evaluate";
    case Operation::Output:
        return "forwarding standard output";
    case Operation::DialogShown:
        return "a dialog note";
    case Operation::DialogClosed:
        return "a dialog note";
    case Operation::PressTarget:
        return "a press note";
    case Operation::Misuse:
        return "a misuse note";
    case Operation::AsyncCalls:
        return "an asynchronous calls note";
    }
    return "an unknown operation";
}

}  // namespace seam

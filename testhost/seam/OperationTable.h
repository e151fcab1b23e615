// The operations between the browser process and the plug-in process, each once:
//   SEAM_OPERATION(name, number, frame kind, body, reply body, name in faults)
// The frame kind is how the body goes (FrameKind in Wire.h): a Request is answered by a Reply
// of the reply body, a Post or Signal has none (None). The bodies are the structs of
// Messages.h, which give their layouts. Everything else about an operation is made from this
// table where it is included: the Operation enum and OperationName (Wire.h), the body types
// of each (Messages.h), the decoding of any body (DecodeBody) and WireTest's round trips.
//
// No include guard: each includer defines SEAM_OPERATION, includes this and undefines it.
// "instance" in a body is a u32 the browser gives each NPP it creates.

// Browser -> plug-in process.
SEAM_OPERATION(LoadPlugin, 1, Request, LoadRequest, LoadReply, "loading the plug-in")
SEAM_OPERATION(StartPlugin, 2, Request, StartRequest, StartReply, "starting the plug-in")
SEAM_OPERATION(Shutdown, 3, Request, Empty, ShutdownReply, "NP_Shutdown")
SEAM_OPERATION(NewInstance, 4, Request, NewInstanceRequest, ErrorReply, "NPP_New")
SEAM_OPERATION(SetWindow, 5, Request, SetWindowRequest, SetWindowReply, "NPP_SetWindow")
SEAM_OPERATION(GetPluginValue, 6, Request, ValueRequest, ValueReply, "NPP_GetValue")
SEAM_OPERATION(DestroyInstance, 7, Request, InstanceRequest, ErrorReply, "NPP_Destroy")
SEAM_OPERATION(Quit, 8, Request, Empty, ObjectLedger, "ending the plug-in process")

// Either direction, addressed to an object of the receiver.
SEAM_OPERATION(HasMethod, 20, Request, MemberRequest, AnswerReply, "hasMethod")
SEAM_OPERATION(Invoke, 21, Request, InvokeRequest, ResultReply, "invoke")
SEAM_OPERATION(InvokeDefault, 22, Request, CallRequest, ResultReply, "invokeDefault")
SEAM_OPERATION(HasProperty, 23, Request, MemberRequest, AnswerReply, "hasProperty")
SEAM_OPERATION(GetProperty, 24, Request, MemberRequest, ResultReply, "getProperty")
SEAM_OPERATION(SetProperty, 25, Request, SetPropertyRequest, AnswerReply, "setProperty")
SEAM_OPERATION(RemoveProperty, 26, Request, MemberRequest, AnswerReply, "removeProperty")
SEAM_OPERATION(Enumerate, 27, Request, ObjectRequest, EnumerateReply, "enumerate")
SEAM_OPERATION(Construct, 28, Request, CallRequest, ResultReply, "construct")
SEAM_OPERATION(Invalidate, 29, Post, ObjectRequest, None, "invalidate")
SEAM_OPERATION(ReleaseObject, 30, Post, ReleaseNote, None, "releasing an object")

// Plug-in process -> browser.
SEAM_OPERATION(GetBrowserValue, 40, Request, ValueRequest, ValueReply, "NPN_GetValue")
SEAM_OPERATION(UserAgent, 41, Request, InstanceRequest, UserAgentReply, "NPN_UserAgent")
SEAM_OPERATION(Status, 42, Post, StatusNote, None, "NPN_Status")
SEAM_OPERATION(SetException, 43, Post, ExceptionNote, None, "NPN_SetException")
SEAM_OPERATION(Evaluate, 44, Request, EvaluateRequest, ResultReply, "NPN_Evaluate")
SEAM_OPERATION(Output, 45, Post, OutputNote, None, "forwarding standard output")
SEAM_OPERATION(DialogShown, 46, Signal, DialogShownNote, None, "a dialog note")
SEAM_OPERATION(DialogClosed, 47, Signal, DialogClosedNote, None, "a dialog note")
SEAM_OPERATION(PressTarget, 48, Signal, PressTargetNote, None, "a press note")
SEAM_OPERATION(Misuse, 49, Post, MisuseNote, None, "a misuse note")
SEAM_OPERATION(AsyncCalls, 50, Post, AsyncCallsNote, None, "an asynchronous calls note")
SEAM_OPERATION(HeldObject, 51, Post, HeldObjectNote, None, "a held object note")
SEAM_OPERATION(QuitPosted, 52, Post, Empty, None, "a posted quit note")
SEAM_OPERATION(WindowLeftOpen, 53, Post, WindowLeftOpenNote, None, "a window left open note")

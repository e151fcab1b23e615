// The operations between the browser process and the plug-in process, each once:
//   SEAM_OPERATION_ROW(name, number, frame kind, direction, body, reply body, name in faults)
// The frame kind is how the body goes (FrameKind in Wire.h): a Request is answered by a Reply
// of the reply body, a Post or Signal has none (None). The direction is the side that receives
// it: ToPlugin (the browser sends it to the plug-in process), ToBrowser (the plug-in process
// sends it), Either (an operation on an object, sent by the side that holds a proxy to the
// side that owns the object). The bodies are the structs of Messages.h, whose field lists give
// their layouts. Everything else about an operation is made from this table where it is
// included: the Operation enum and OperationName (Wire.h), the body types of each and the
// handler interface of each side (Messages.h, Handlers.h), the decoding of any body
// (DecodeBody), the list of layouts in Wire.h and WireTest's round trips.
//
// No include guard: each includer defines SEAM_OPERATION_ROW, includes this and undefines it.
// An includer that needs no direction may define SEAM_OPERATION(name, number, kind, body,
// reply, text) instead. "instance" in a body is a u32 the browser gives each NPP it creates.
#ifndef SEAM_OPERATION_ROW
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, text) \
    SEAM_OPERATION(name, number, kind, body, reply, text)
#define SEAM_OPERATION_ROW_OF_THE_TABLE
#endif

// clang-format off
// Browser -> plug-in process.
SEAM_OPERATION_ROW(LoadPlugin, 1, Request, ToPlugin, LoadRequest, LoadReply, "loading the plug-in")
SEAM_OPERATION_ROW(StartPlugin, 2, Request, ToPlugin, StartRequest, StartReply, "starting the plug-in")
SEAM_OPERATION_ROW(Shutdown, 3, Request, ToPlugin, Empty, ShutdownReply, "NP_Shutdown")
SEAM_OPERATION_ROW(NewInstance, 4, Request, ToPlugin, NewInstanceRequest, ErrorReply, "NPP_New")
SEAM_OPERATION_ROW(SetWindow, 5, Request, ToPlugin, SetWindowRequest, SetWindowReply, "NPP_SetWindow")
SEAM_OPERATION_ROW(GetPluginValue, 6, Request, ToPlugin, ValueRequest, ValueReply, "NPP_GetValue")
SEAM_OPERATION_ROW(DestroyInstance, 7, Request, ToPlugin, InstanceRequest, ErrorReply, "NPP_Destroy")
SEAM_OPERATION_ROW(Quit, 8, Request, ToPlugin, Empty, ObjectLedger, "ending the plug-in process")

// Either direction, addressed to an object of the receiver.
SEAM_OPERATION_ROW(HasMethod, 20, Request, Either, MemberRequest, AnswerReply, "hasMethod")
SEAM_OPERATION_ROW(Invoke, 21, Request, Either, InvokeRequest, ResultReply, "invoke")
SEAM_OPERATION_ROW(InvokeDefault, 22, Request, Either, CallRequest, ResultReply, "invokeDefault")
SEAM_OPERATION_ROW(HasProperty, 23, Request, Either, MemberRequest, AnswerReply, "hasProperty")
SEAM_OPERATION_ROW(GetProperty, 24, Request, Either, MemberRequest, ResultReply, "getProperty")
SEAM_OPERATION_ROW(SetProperty, 25, Request, Either, SetPropertyRequest, AnswerReply, "setProperty")
SEAM_OPERATION_ROW(RemoveProperty, 26, Request, Either, MemberRequest, AnswerReply, "removeProperty")
SEAM_OPERATION_ROW(Enumerate, 27, Request, Either, ObjectRequest, EnumerateReply, "enumerate")
SEAM_OPERATION_ROW(Construct, 28, Request, Either, CallRequest, ResultReply, "construct")
SEAM_OPERATION_ROW(Invalidate, 29, Post, Either, ObjectRequest, None, "invalidate")
SEAM_OPERATION_ROW(ReleaseObject, 30, Post, Either, ReleaseNote, None, "releasing an object")

// Plug-in process -> browser.
SEAM_OPERATION_ROW(GetBrowserValue, 40, Request, ToBrowser, ValueRequest, ValueReply, "NPN_GetValue")
SEAM_OPERATION_ROW(UserAgent, 41, Request, ToBrowser, InstanceRequest, UserAgentReply, "NPN_UserAgent")
SEAM_OPERATION_ROW(Status, 42, Post, ToBrowser, StatusNote, None, "NPN_Status")
SEAM_OPERATION_ROW(SetException, 43, Post, ToBrowser, ExceptionNote, None, "NPN_SetException")
SEAM_OPERATION_ROW(Evaluate, 44, Request, ToBrowser, EvaluateRequest, ResultReply, "NPN_Evaluate")
SEAM_OPERATION_ROW(Output, 45, Post, ToBrowser, OutputNote, None, "forwarding standard output")
SEAM_OPERATION_ROW(DialogShown, 46, Signal, ToBrowser, DialogShownNote, None, "a dialog note")
SEAM_OPERATION_ROW(DialogClosed, 47, Signal, ToBrowser, DialogClosedNote, None, "a dialog note")
SEAM_OPERATION_ROW(PressTarget, 48, Signal, ToBrowser, PressTargetNote, None, "a press note")
SEAM_OPERATION_ROW(Misuse, 49, Post, ToBrowser, MisuseNote, None, "a misuse note")
SEAM_OPERATION_ROW(AsyncCalls, 50, Post, ToBrowser, AsyncCallsNote, None, "an asynchronous calls note")
SEAM_OPERATION_ROW(HeldObject, 51, Post, ToBrowser, HeldObjectNote, None, "a held object note")
SEAM_OPERATION_ROW(QuitPosted, 52, Post, ToBrowser, Empty, None, "a posted quit note")
SEAM_OPERATION_ROW(WindowLeftOpen, 53, Post, ToBrowser, WindowLeftOpenNote, None, "a window left open note")
SEAM_OPERATION_ROW(TopWindow, 54, Post, ToBrowser, TopWindowNote, None, "a top-level window note")
SEAM_OPERATION_ROW(TimerLeft, 55, Post, ToBrowser, TimerLeftNote, None, "a timer left note")
SEAM_OPERATION_ROW(SharedStateChanged, 56, Post, ToBrowser, SharedStateNote, None, "a shared state note")
// clang-format on

#ifdef SEAM_OPERATION_ROW_OF_THE_TABLE
#undef SEAM_OPERATION_ROW
#undef SEAM_OPERATION_ROW_OF_THE_TABLE
#endif

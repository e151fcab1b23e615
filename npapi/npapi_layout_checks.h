/*
 * Compile-time checks of the structure layouts the plug-in shares with the
 * browser. The browser was built by another compiler; if any of these
 * fail, tables are read at the wrong offsets and the plug-in calls through
 * garbage. Only published names are used here, so the checks hold whichever
 * set of interface headers is on the include path.
 */
#ifndef NPAPI_LAYOUT_CHECKS_H
#define NPAPI_LAYOUT_CHECKS_H

#include <stddef.h>

#include "npapi.h"
#include "npfunctions.h"
#include "npruntime.h"

/* First byte past member in Type. A browser table whose size reaches this
 * value holds member. */
#define NPAPI_TABLE_END(Type, member) (offsetof(Type, member) + sizeof(((Type*)0)->member))

/* Whether the table at pTable, going by its own size, holds member. */
#define NPAPI_TABLE_HAS(pTable, Type, member) \
    ((size_t)(pTable)->size >= NPAPI_TABLE_END(Type, member))

static_assert(sizeof(void*) == 4 || sizeof(void*) == 8,
              "only 32- and 64-bit Windows targets are laid out here");

/* Sizes that do not depend on the pointer size. */
static_assert(sizeof(NPBool) == 1, "NPBool is 8 bits");
static_assert(sizeof(NPError) == 2, "NPError is 16 bits");
static_assert(sizeof(NPReason) == 2, "NPReason is 16 bits");
static_assert(sizeof(NPRect) == 8, "NPRect is four 16-bit edges");
static_assert(sizeof(NPVariantType) == 4, "NPVariantType is an int-sized enum");
static_assert(offsetof(NPVariant, type) == 0, "NPVariant.type");
/* The union holds a double, which is 8-aligned on both targets. */
static_assert(offsetof(NPVariant, value) == 8, "NPVariant.value");
static_assert(offsetof(NPPluginFuncs, size) == 0, "NPPluginFuncs.size");
static_assert(offsetof(NPPluginFuncs, version) == 2, "NPPluginFuncs.version");
static_assert(offsetof(NPNetscapeFuncs, size) == 0, "NPNetscapeFuncs.size");
static_assert(offsetof(NPNetscapeFuncs, version) == 2, "NPNetscapeFuncs.version");
static_assert(offsetof(NPP_t, pdata) == 0, "NPP_t.pdata");
static_assert(offsetof(NPObject, _class) == 0, "NPObject._class");
static_assert(offsetof(NPClass, structVersion) == 0, "NPClass.structVersion");

#if defined(_WIN64) || (defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 8)

static_assert(sizeof(void*) == 8, "64-bit branch taken on a 64-bit target");

/* 14 pointer members from newp through setvalue, starting at 8. */
static_assert(offsetof(NPPluginFuncs, newp) == 8, "NPPluginFuncs.newp");
static_assert(offsetof(NPPluginFuncs, urlnotify) == 88, "NPPluginFuncs.urlnotify");
static_assert(offsetof(NPPluginFuncs, javaClass) == 96, "NPPluginFuncs.javaClass");
static_assert(offsetof(NPPluginFuncs, getvalue) == 104, "NPPluginFuncs.getvalue");
static_assert(offsetof(NPPluginFuncs, setvalue) == 112, "NPPluginFuncs.setvalue");
static_assert(NPAPI_TABLE_END(NPPluginFuncs, setvalue) == 120, "NPPluginFuncs through setvalue");

/* 40 function members from geturl through setexception, starting at 8. */
static_assert(offsetof(NPNetscapeFuncs, geturl) == 8, "NPNetscapeFuncs.geturl");
static_assert(offsetof(NPNetscapeFuncs, getJavaEnv) == 104, "NPNetscapeFuncs.getJavaEnv");
static_assert(offsetof(NPNetscapeFuncs, getvalue) == 136, "NPNetscapeFuncs.getvalue");
static_assert(offsetof(NPNetscapeFuncs, getstringidentifier) == 176,
              "NPNetscapeFuncs.getstringidentifier");
static_assert(offsetof(NPNetscapeFuncs, createobject) == 224, "NPNetscapeFuncs.createobject");
static_assert(offsetof(NPNetscapeFuncs, setexception) == 320, "NPNetscapeFuncs.setexception");
static_assert(NPAPI_TABLE_END(NPNetscapeFuncs, setexception) == 328,
              "NPNetscapeFuncs through setexception");
static_assert(offsetof(NPNetscapeFuncs, enumerate) == 344, "NPNetscapeFuncs.enumerate");
static_assert(offsetof(NPNetscapeFuncs, construct) == 360, "NPNetscapeFuncs.construct");

/* uint32_t, 4 bytes padding, 12 pointers. */
static_assert(offsetof(NPClass, allocate) == 8, "NPClass.allocate");
static_assert(offsetof(NPClass, invoke) == 40, "NPClass.invoke");
static_assert(offsetof(NPClass, construct) == 96, "NPClass.construct");
static_assert(sizeof(NPClass) == 104, "NPClass size");

static_assert(offsetof(NPObject, referenceCount) == 8, "NPObject.referenceCount");
static_assert(sizeof(NPObject) == 16, "NPObject size");

static_assert(offsetof(NPString, UTF8Length) == 8, "NPString.UTF8Length");
static_assert(sizeof(NPString) == 16, "NPString size");
/* The 16-byte NPString makes the union 16 bytes here. */
static_assert(sizeof(NPVariant) == 24, "NPVariant size");

static_assert(offsetof(NPWindow, window) == 0, "NPWindow.window");
static_assert(offsetof(NPWindow, x) == 8, "NPWindow.x");
static_assert(offsetof(NPWindow, y) == 12, "NPWindow.y");
static_assert(offsetof(NPWindow, width) == 16, "NPWindow.width");
static_assert(offsetof(NPWindow, height) == 20, "NPWindow.height");
static_assert(offsetof(NPWindow, clipRect) == 24, "NPWindow.clipRect");
static_assert(offsetof(NPWindow, type) == 32, "NPWindow.type");
static_assert(sizeof(NPWindow) == 40, "NPWindow size");

static_assert(offsetof(NPP_t, ndata) == 8, "NPP_t.ndata");
static_assert(sizeof(NPP_t) == 16, "NPP_t size");

#if defined(_WIN32)
static_assert(offsetof(NPEvent, wParam) == 8, "NPEvent.wParam");
static_assert(offsetof(NPEvent, lParam) == 16, "NPEvent.lParam");
static_assert(sizeof(NPEvent) == 24, "NPEvent size");
#endif

#else /* 32-bit */

static_assert(sizeof(void*) == 4, "32-bit branch taken on a 32-bit target");

static_assert(offsetof(NPPluginFuncs, newp) == 4, "NPPluginFuncs.newp");
static_assert(offsetof(NPPluginFuncs, urlnotify) == 44, "NPPluginFuncs.urlnotify");
static_assert(offsetof(NPPluginFuncs, javaClass) == 48, "NPPluginFuncs.javaClass");
static_assert(offsetof(NPPluginFuncs, getvalue) == 52, "NPPluginFuncs.getvalue");
static_assert(offsetof(NPPluginFuncs, setvalue) == 56, "NPPluginFuncs.setvalue");
static_assert(NPAPI_TABLE_END(NPPluginFuncs, setvalue) == 60, "NPPluginFuncs through setvalue");

static_assert(offsetof(NPNetscapeFuncs, geturl) == 4, "NPNetscapeFuncs.geturl");
static_assert(offsetof(NPNetscapeFuncs, getJavaEnv) == 52, "NPNetscapeFuncs.getJavaEnv");
static_assert(offsetof(NPNetscapeFuncs, getvalue) == 68, "NPNetscapeFuncs.getvalue");
static_assert(offsetof(NPNetscapeFuncs, getstringidentifier) == 88,
              "NPNetscapeFuncs.getstringidentifier");
static_assert(offsetof(NPNetscapeFuncs, createobject) == 112, "NPNetscapeFuncs.createobject");
static_assert(offsetof(NPNetscapeFuncs, setexception) == 160, "NPNetscapeFuncs.setexception");
static_assert(NPAPI_TABLE_END(NPNetscapeFuncs, setexception) == 164,
              "NPNetscapeFuncs through setexception");
static_assert(offsetof(NPNetscapeFuncs, enumerate) == 172, "NPNetscapeFuncs.enumerate");
static_assert(offsetof(NPNetscapeFuncs, construct) == 180, "NPNetscapeFuncs.construct");

static_assert(offsetof(NPClass, allocate) == 4, "NPClass.allocate");
static_assert(offsetof(NPClass, invoke) == 20, "NPClass.invoke");
static_assert(offsetof(NPClass, construct) == 48, "NPClass.construct");
static_assert(sizeof(NPClass) == 52, "NPClass size");

static_assert(offsetof(NPObject, referenceCount) == 4, "NPObject.referenceCount");
static_assert(sizeof(NPObject) == 8, "NPObject size");

static_assert(offsetof(NPString, UTF8Length) == 4, "NPString.UTF8Length");
static_assert(sizeof(NPString) == 8, "NPString size");
/* Still 16: the double keeps the union 8-aligned on x86 Windows too. */
static_assert(sizeof(NPVariant) == 16, "NPVariant size");

static_assert(offsetof(NPWindow, window) == 0, "NPWindow.window");
static_assert(offsetof(NPWindow, x) == 4, "NPWindow.x");
static_assert(offsetof(NPWindow, y) == 8, "NPWindow.y");
static_assert(offsetof(NPWindow, width) == 12, "NPWindow.width");
static_assert(offsetof(NPWindow, height) == 16, "NPWindow.height");
static_assert(offsetof(NPWindow, clipRect) == 20, "NPWindow.clipRect");
static_assert(offsetof(NPWindow, type) == 28, "NPWindow.type");
static_assert(sizeof(NPWindow) == 32, "NPWindow size");

static_assert(offsetof(NPP_t, ndata) == 4, "NPP_t.ndata");
static_assert(sizeof(NPP_t) == 8, "NPP_t size");

#if defined(_WIN32)
static_assert(offsetof(NPEvent, wParam) == 4, "NPEvent.wParam");
static_assert(offsetof(NPEvent, lParam) == 8, "NPEvent.lParam");
static_assert(sizeof(NPEvent) == 12, "NPEvent size");
#endif

#endif /* pointer size */

#endif /* NPAPI_LAYOUT_CHECKS_H */

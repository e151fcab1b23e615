#pragma once

// The MIME type the plug-in registers in its version block, by which a browser picks it for
// an embedded object. A macro, so that the resource script can use it too.
#define TESSAVOK_MIME_TYPE "application/duvodad-tessavok"

#ifndef RC_INVOKED
constexpr char kTessavokMimeType[] = TESSAVOK_MIME_TYPE;
#endif

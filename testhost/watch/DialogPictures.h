#pragma once
#include "testhost/watch/Observations.h"

// Pictures the dialog answerer asks for while a dialog is open, at the two moments only it
// knows: a dialog once it has come up and been checked, and the screen once a dialog's
// injected click has settled. Each returns false when the picture could not be saved. The
// answerer calls them on its own thread.
class DialogPictures {
public:
    virtual bool DialogChecked(const DialogRecord& dialog) = 0;
    virtual bool InjectionSettled(const InjectionRecord& injection) = 0;

protected:
    ~DialogPictures() = default;
};

#pragma once

// The two-dialog test that page script starts through TestDlg. It keeps no state: everything
// a run needs lives in locals of Run, so a nested run (started from a dialog's message loop)
// proceeds independently of the outer one.
class DialogTest {
public:
    // Opens dialog 102, logs 9999, pauses one second, opens dialog 103 and logs its result.
    // Returns only after both dialogs have closed; always true.
    bool Run();
};

extern DialogTest gDialogTest;

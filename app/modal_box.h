// SPDX-License-Identifier: MIT
// A modal dialog that loses no close request. Qt drops a window system's close request
// for a window that an application-modal dialog blocks, so a close clicked while a box or
// a file dialog was up (or while a run held the thread just before one) never came back.
// This dialog blocks the user's input to every other window itself, lets their close
// requests reach it, and carries them out once the dialog has been dismissed.
#pragma once

class QDialog;

// Shows the dialog (a message box, a file dialog) and returns when it has been dismissed;
// then closes every other window that was asked to close meanwhile, in the order asked.
// The dialog's own popups and the boxes it opens over itself take input as it does.
void ExecModalDialog(QDialog& dialog);

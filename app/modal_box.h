// A modal message box that loses no close request. Qt drops a window system's close
// request for a window that an application-modal box blocks, so a close clicked while a
// box was up (or while a run held the thread just before one) never came back. This box
// blocks the user's input to every other window itself, lets their close requests reach
// it, and carries them out once the box has been dismissed.
#pragma once

class QMessageBox;

// Shows the box and returns when it has been dismissed; then closes every other window
// that was asked to close meanwhile, in the order asked.
void ExecModalBox(QMessageBox& box);

// SPDX-License-Identifier: MIT
// A modal box asking for one line of text: the prompt, an edit field, OK and Cancel.
// Made from a dialog template in memory, so it needs no resource script.
#pragma once

#include <windows.h>

#include <string>

// Shows the box over owner (owner takes no input while it is up). True with the line
// typed in text at OK; false at Cancel, Escape or its close button. text is UTF-8 and
// starts the field, selected.
bool AskTextBox(HWND owner, const std::string& caption, const std::string& prompt,
                std::string& text);
// The control ids of the prompt and the field, for tests that drive the box.
inline constexpr int TextBoxPromptId = 100;
inline constexpr int TextBoxFieldId = 101;

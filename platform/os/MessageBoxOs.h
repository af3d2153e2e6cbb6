#pragma once
// The message box of the original platform. Nobody is there to click here: the text goes to standard
// error and the box gives its default answer at once.
namespace os {

enum MessageBoxButtons : unsigned { kMessageBoxOk = 0, kMessageBoxOkCancel = 1, kMessageBoxYesNo = 4 };
enum MessageBoxAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// Answers OK for kMessageBoxOk and kMessageBoxOkCancel, Yes for kMessageBoxYesNo.
int ShowMessageBox(const char* title, const char* text, unsigned buttons);

}  // namespace os

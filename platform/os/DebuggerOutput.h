#pragma once
// The debugger output of the original platform. There is no debugger window here: the text goes to
// standard error as it is, with no prefix or line end added, so that a person (or a test capturing
// standard error) reads exactly what a debugger would show.
namespace os {

// Ignores null.
void WriteDebuggerOutput(const char* text);

}  // namespace os

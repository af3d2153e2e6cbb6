#pragma once
// Case-blind comparison of file paths in which "\" and "/" are the same separator.

// True when both texts have the same length and every pair of characters matches once ASCII
// letters are upper-cased and backslashes read as slashes. Null reads as the empty text.
bool ComparePathsNoCase(const char* a, const char* b);

#pragma once
// Path splitting and joining in the style of drive, directory, name and extension, on 8-bit text.
// Both '\' and '/' separate folders. Every output has a size (bytes with the terminator): a part that
// does not fit is cut there and terminated, never written past its buffer.

// Splits path. Any output may be null (its size is then ignored).
// - drive: up to and including the first ':' when there is one, else empty;
// - directory: after the drive, up to and including the last '\' or '/', else empty;
// - name: after the directory, up to the last '.' (excluded), or all of it when there is no '.';
// - extension: from that last '.' (included) to the end, else empty.
// A null path empties every output. Returns false when an output had to be cut.
// Where SplitPath finds the parts of `path` (null reads as ""): the drive runs from the path to `rest`
// (up to and with the first ':'), the folder from `rest` to `file` (up to and with the last
// separator), the name from `file` to `nameEnd` (the file's last '.') and the extension from there
// to `end`.
struct PathParts {
  const char* rest;
  const char* file;
  const char* nameEnd;
  const char* end;
};
PathParts FindPathParts(const char* path);
bool SplitPath(const char* path, char* drive, int driveSize, char* directory, int directorySize, char* name,
               int nameSize, char* extension, int extensionSize);

// Joins the parts into out; each may be null or empty. A drive gets a ':' unless it ends with one, a
// directory a '\' unless it ends with '\' or '/', an extension a leading '.' unless it has one.
// Returns the position of out's terminator (out itself when outSize is not positive).
char* MakePath(char* out, int outSize, const char* drive, const char* directory, const char* name,
               const char* extension);

// out receives path with its extension replaced by newExtension (with or without its '.'). False, with
// out untouched, when newExtension is null; false also when a part or the result had to be cut (out
// then holds the cut result, terminated).
bool ChangeExtension(char* out, int outSize, const char* path, const char* newExtension);

#include "genericlib/PathHelpers.h"

#include <cstring>

namespace PathHelpersDetail {

// Copies text[0, length) into out (size bytes with the terminator); false when it was cut.
bool CopyPart(char* out, int size, const char* text, size_t length) {
  if (out == nullptr || size <= 0) return true;
  const size_t room = static_cast<size_t>(size) - 1;
  const size_t n = length < room ? length : room;
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
  return n == length;
}

// Appends text (and, first, the separator when wanted) at *end within out; false when cut.
bool Append(char* out, int outSize, char** end, const char* text, size_t length) {
  char* limit = out + outSize - 1;
  bool complete = true;
  for (size_t i = 0; i < length; ++i) {
    if (*end >= limit) {
      complete = false;
      break;
    }
    *(*end)++ = text[i];
  }
  **end = '\0';
  return complete;
}

constexpr int kChangeDriveSize = 12;
constexpr int kChangePartSize = 256;

bool MakePathChecked(char* out, int outSize, const char* drive, const char* directory, const char* name,
                     const char* extension, char** terminator) {
  char* end = out;
  if (outSize <= 0 || out == nullptr) {
    *terminator = out;
    return false;
  }
  *end = '\0';
  bool complete = true;
  if (drive != nullptr && drive[0] != '\0') {
    const size_t n = std::strlen(drive);
    complete &= Append(out, outSize, &end, drive, n);
    if (drive[n - 1] != ':') complete &= Append(out, outSize, &end, ":", 1);
  }
  if (directory != nullptr && directory[0] != '\0') {
    const size_t n = std::strlen(directory);
    complete &= Append(out, outSize, &end, directory, n);
    if (directory[n - 1] != '\\' && directory[n - 1] != '/') complete &= Append(out, outSize, &end, "\\", 1);
  }
  if (name != nullptr && name[0] != '\0') complete &= Append(out, outSize, &end, name, std::strlen(name));
  if (extension != nullptr && extension[0] != '\0') {
    if (extension[0] != '.') complete &= Append(out, outSize, &end, ".", 1);
    complete &= Append(out, outSize, &end, extension, std::strlen(extension));
  }
  *terminator = end;
  return complete;
}

}  // namespace PathHelpersDetail

PathParts FindPathParts(const char* path) {
  if (path == nullptr) path = "";
  const char* colon = std::strchr(path, ':');
  PathParts parts;
  parts.rest = colon != nullptr ? colon + 1 : path;
  parts.file = parts.rest;
  parts.end = parts.rest;
  for (; *parts.end != '\0'; ++parts.end) {
    if (*parts.end == '\\' || *parts.end == '/') parts.file = parts.end + 1;
  }
  const char* dot = std::strrchr(parts.file, '.');
  parts.nameEnd = dot != nullptr ? dot : parts.end;
  return parts;
}

bool SplitPath(const char* path, char* drive, int driveSize, char* directory, int directorySize, char* name,
               int nameSize, char* extension, int extensionSize) {
  using PathHelpersDetail::CopyPart;
  if (path == nullptr) path = "";
  const PathParts parts = FindPathParts(path);
  bool complete = CopyPart(drive, driveSize, path, static_cast<size_t>(parts.rest - path));
  complete &= CopyPart(directory, directorySize, parts.rest, static_cast<size_t>(parts.file - parts.rest));
  complete &= CopyPart(name, nameSize, parts.file, static_cast<size_t>(parts.nameEnd - parts.file));
  complete &= CopyPart(extension, extensionSize, parts.nameEnd, static_cast<size_t>(parts.end - parts.nameEnd));
  return complete;
}

char* MakePath(char* out, int outSize, const char* drive, const char* directory, const char* name,
               const char* extension) {
  char* terminator = out;
  PathHelpersDetail::MakePathChecked(out, outSize, drive, directory, name, extension, &terminator);
  return terminator;
}

bool ChangeExtension(char* out, int outSize, const char* path, const char* newExtension) {
  using namespace PathHelpersDetail;
  if (newExtension == nullptr) return false;
  char drive[kChangeDriveSize];
  char directory[kChangePartSize];
  char name[kChangePartSize];
  const bool split = SplitPath(path, drive, kChangeDriveSize, directory, kChangePartSize, name, kChangePartSize,
                               nullptr, 0);
  char* terminator = nullptr;
  const bool joined = MakePathChecked(out, outSize, drive, directory, name, newExtension, &terminator);
  return split && joined;
}

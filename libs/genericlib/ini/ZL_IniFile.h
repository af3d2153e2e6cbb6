#pragma once
// CZL_IniFile: a settings file of section lines ('[name]') and key lines ('key = value'), loaded once
// into memory as a packed list of cleaned lines and then asked typed questions.
//
// Lines: a comment starts at the first "//" or ';' of a line and is dropped; the rest is trimmed
// (spaces, tabs, CR, LF) and dropped when empty. A kept line longer than two characters that starts
// with '[' and ends with ']' is a section line; any other is a key line: the key, optional blanks,
// then '=' and the value (a line holding only the key gives it an empty value). Section names and
// keys compare without regard to ASCII case; the first matching section counts, and a key is looked
// for from the line after its section line up to the next section line.
//
// Every question on an empty object, a missing section or a missing key answers false and leaves
// its outputs unchanged. The typed questions read the value through a 1,024-byte buffer. Questions
// only remember the section found last, so one object is asked from one thread at a time.
#include "kiv/core/TString.h"

class CZL_IniFile {
 public:
  static constexpr int kValueBufferSize = 1024;

  // Empty; usable in constant-initialised globals.
  constexpr CZL_IniFile() {}
  virtual ~CZL_IniFile();
  CZL_IniFile(const CZL_IniFile&) = delete;
  CZL_IniFile& operator=(const CZL_IniFile&) = delete;

  // Empties the object and reads the file (a game file, text mode, device 0). False, with the object
  // empty, when the file cannot be opened, is empty, or memory cannot be had.
  bool Load(const char* path);
  // Reads a further file the same way after the lines held; false when it cannot be opened, is empty
  // or memory cannot be had (the lines held stay).
  bool Append(const char* path);
  void Clear();
  bool IsEmpty() const { return m_lines == nullptr; }
  // Bytes of the file(s) read.
  int GetLength() const { return m_length; }

  // True when the key exists in the section; its value (possibly empty) is copied into the buffer,
  // cut to size - 1 characters when it does not fit, and terminated (nothing is written when size
  // is not positive).
  bool GetString(const char* section, const char* key, char* buffer, int size);
  bool GetTString(const char* section, const char* key, KIV::TString<char>& text);
  // False when the key is missing or its value empty; otherwise `out` is false for "false" and "0"
  // (any case) and true for any other value.
  bool GetBool(const char* section, const char* key, bool& out);
  // False when missing or empty; otherwise atof of the value.
  bool GetReal(const char* section, const char* key, float& out);
  // False when missing or empty; otherwise up to `count` numbers separated by blanks are converted in
  // order until the text ends or a conversion fails (true however many were converted).
  bool GetIntArray(const char* section, const char* key, int* out, int count);
  bool GetRealArray(const char* section, const char* key, float* out, int count);

 private:
  // A new block holding the first `keptBytes` bytes of `kept` and then the kept lines of the file,
  // ended by an empty string; null when the file cannot be opened, is empty, or memory is short.
  // `fileBytes` receives the file's size.
  static char* ReadLines(const char* path, const char* kept, int keptBytes, int& fileBytes);
  // Bytes of the lines held, without the empty string that ends them.
  int HeldBytes() const;
  const char* FindSection(const char* section);
  // The value of the key, null when missing.
  const char* FindValue(const char* section, const char* key);

  char* m_lines = nullptr;  // the kept lines back to back, each terminated, then an empty string
  int m_length = 0;
  const char* m_section = nullptr;  // the section line found last
};

// Loads `path` into `ini`, then appends the file named by key "FILENAME" of section "INI_LOAD" (at
// most 259 characters) when it is not empty. The result is that of the first load.
bool LoadIniWithChainedFile(CZL_IniFile& ini, const char* path);

#pragma once
// CEnFile: the game's file object.
//
// Opened by name through the game's lookup (RAM drive, patch folder, archives, plain folders and
// their platform and language variants) or on a memory block, it reads through a buffered reader
// from the pool of ten and offers text reading in a narrow (8-bit) and a wide (UTF-16, the ...T
// functions) form. In text mode a carriage return followed by a line feed reads as one line feed.
//
// At most ten files are open at once: opening an eleventh fails (nothing is left open). Close(),
// Release() or the destructor closes the file.
#include "genericlib/SmallObjAlloc.h"
#include "genericlib/files/FileStreams.h"

class CFileCache;
class CMixerRTLib;

class CEnFile : public SmallObjAlloc::SmallObject {
 public:
  static constexpr int kReaderPoolSize = 10;

  // Null when out of memory.
  static CEnFile* New();

  CEnFile();
  ~CEnFile() override;
  CEnFile(const CEnFile&) = delete;
  CEnFile& operator=(const CEnFile&) = delete;

  // Closes the file when one is open, then destroys and frees the object.
  void Release();
  const char* GetName() const;
  // Reads the block (not copied, not owned). False when no reader is free.
  bool OpenFromBuffer(const void* address, int size);
  // mode as fopen's ("r", "rb", "w+b" ...): 'w' empties an existing file, 'a' writes at its end,
  // "r+" writes in place; device 0 to 4 (FileLayer.h).
  bool Open(const char* name, const char* mode, int device = 0, bool bypassRamDrive = false);
  bool Close();
  bool IsOpen() const;
  bool IsReadOnly() const;
  bool IsTextMode() const { return m_textMode; }
  void* GetHandle() const;
  KIV::GFile* GetNativeHandle() const;
  // origin 0: offset from the start; 1: from the current position; 2: the size minus offset. The
  // position is clamped to the file. Always true.
  bool Seek(int offset, int origin);
  int Tell() const;
  bool IsEOF() const;
  int GetSize() const;
  bool Truncate();
  // Straight to the stream; whole elements written.
  int Write(const void* buffer, int size, int count);
  int PutString(const char* text);
  int PutChar(int character);
  int Printf(const char* format, ...);

  // A line with its line feed (and the character after a lone carriage return); null when n < 2 or
  // nothing was read.
  char* GetString(char* buffer, int n);
  char16_t* GetStringT(char16_t* buffer, int n);
  // The next character (sign-extended for the narrow form), -1 at the end of the file.
  int GetChar();
  int GetCharT();
  // Whole elements read.
  int Read(void* buffer, int size, int count);
  // Takes characters while `unlimited`, or n < 1, or fewer than n - 1 were taken; stops before a
  // character in `set` (mode 0) or not in it (mode 1). A zero character is in every set. `out` (may
  // be null) is terminated. Returns the characters taken.
  int ReadText(char* out, int n, const char* set, int mode, bool unlimited);
  int ReadTextT(char16_t* out, int n, const char16_t* set, int mode, bool unlimited);
  // Skips blanks, then reads up to the next blank; true when something was read.
  bool ReadWord(char* out, int n);
  bool ReadWordT(char16_t* out, int n);
  // Numbers skip blanks first; false only at the end of the file. A character that cannot start a
  // number yields 0 (and stays in the file).
  bool ReadFloat(float* out);
  bool ReadFloatT(float* out);
  bool ReadDouble(double* out);
  bool ReadDoubleT(double* out);
  bool ReadInt(int* out);
  bool ReadIntT(int* out);
  // "0x" or "0X" and hexadecimal digits.
  bool ReadHex(unsigned int* out);
  bool ReadHexT(unsigned int* out);
  // Skips carriage returns, line feeds and tabs and reads one character.
  bool ReadChar(char* out);
  bool ReadCharT(char16_t* out);
  int SkipChars(const char* set);
  int SkipCharsT(const char16_t* set);

  // Attaches a free reader of the pool to the stream; false when all ten are taken.
  bool GetFreeCache();
  void ReleaseCache();

  // The lookup's steps. `access` is the engine open mode a plain file gets (KIV::kFileRead for a
  // read-only open; FileSystem.h).
  bool OpenPass(const char* name, int access, bool patch, bool archives);
  bool OpenCandidate(CMixerRTLib* archive, const char* path, int access, int device);

  // The reader pool (made once by CMixerFileSystem::Create).
  static bool AllocStaticResources();
  static bool HasStaticResources();
  // Readers not attached to a file (tests).
  static int CountFreeReaders();

 private:
  template <class T>
  int ReadUnit(T* out);
  template <class T>
  void PutBack(int units);
  template <class T>
  int ReadTextImpl(T* out, int n, const T* set, int mode, bool unlimited);
  template <class T>
  T* GetStringImpl(T* buffer, int n);
  template <class T>
  bool ReadWordImpl(T* out, int n);
  template <class T>
  int ReadNumberText(char* text, bool fraction);
  template <class T>
  bool ReadHexImpl(unsigned int* out);
  template <class T>
  bool ReadCharImpl(T* out);
  bool OpenPlainFile(const char* path, int access);
  void AttachStream(IFileWrapper* stream);

  IFileWrapper* m_stream;
  CFileCache* m_cache = nullptr;
  bool m_textMode = false;
};

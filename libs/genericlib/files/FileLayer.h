#pragma once
// Settings and shared state of the game's file lookup: file devices, per-thread defaults and read
// hooks, the callbacks, the localisation folder and patch root, the list of archives that may be
// opened ("mixfiles.lst") and the locks of the file layer.
//
// File devices: 0 the calling thread's default (then the process-wide default), 1 archives only,
// 2 folders only, 3 folders then archives, 4 archives then folders.
//
// Lock order: the archive lock is taken first; the archive-list lock, the reader-pool lock and the
// RAM drive's lock are taken inside it.
#include <string>
#include <vector>

#include "os/CriticalSection.h"

class StartupLock;

enum EFileDevice : int {
  kFileDeviceDefault = 0,
  kFileDeviceArchives = 1,
  kFileDeviceFolders = 2,
  kFileDeviceFoldersThenArchives = 3,
  kFileDeviceArchivesThenFolders = 4,
};

// The platform folder of the path variants.
inline constexpr const char* PLATFORM_FOLDER = "PC_KIV";
// Longest setting text (without its terminating zero).
inline constexpr int kFileSettingLength = 259;

using ReadProgressHook = void (*)();
using IOErrorCallback = void (*)(const char* text);
using ArchiveVerifyFailedCallback = bool (*)(const char* archiveName);

os::CriticalSection& FileLayerArchiveLock();
os::CriticalSection& FileLayerArchiveListLock();
os::CriticalSection& FileLayerReaderPoolLock();
// The start-up records of the three locks above (their flags are set before the entry point).
extern StartupLock g_FileLayerArchiveLock;
extern StartupLock g_FileLayerArchiveListLock;
extern StartupLock g_FileLayerReaderPoolLock;
extern StartupLock g_FileLayerCallbackLock;  // clear after start-up; initialised by its first use

void SetDefaultFileDevice(int device);
int GetDefaultFileDevice();
void SetThreadDefaultDevice(int device);
int GetThreadDefaultDevice();
// The device an open with `device` uses: itself, else the thread's default, else the process-wide one.
int ResolveFileDevice(int device);

void SetThreadReadCallback(ReadProgressHook hook);
// Enables or disables the calling thread's hook and resets its byte count.
void SetThreadReadCallbackEnabled(bool enabled);
// Adds bytes read by the calling thread; past 16 KB the count restarts and the hook runs when enabled.
void NoteThreadBytesRead(int bytes);
// Inspection (tests): bytes counted since the hook last ran.
unsigned GetThreadBytesRead();

// Background threads that read game files register at start (with a callback that may do nothing)
// and clear their record at exit (null): the calling thread's id and callback are kept in its record.
using FileThreadCallback = void (*)();
void SetFileThreadCallback(FileThreadCallback callback);
// The calling thread's registered callback (null when none).
FileThreadCallback GetFileThreadCallback();

void SetIOErrorCallback(IOErrorCallback callback);
IOErrorCallback GetIOErrorCallback();
void SetArchiveVerifyFailedCallback(ArchiveVerifyFailedCallback callback);
// Hands the text to the I/O error reporter (nothing happens without one).
void NotifyIOError(const char* text);
// True when the archive may be loaded although its digest check failed (false without a handler).
bool AskArchiveVerifyFailed(const char* archiveName);

// Null stores the empty text; longer texts are cut at 259 characters.
void SetLocalisationFolder(const char* name);
const char* GetLocalisationFolder();
void SetPatchRoot(const char* path);
const char* GetPatchRoot();

// Set by the start-up's verification handler when "data.mix" failed its digest check.
extern bool MainDataArchiveModified;

// The archives the lookup may open: upper case, '\' between folders.
bool AddValidLib(const char* path, bool resident);
// Index of the path (exact comparison), -1 when absent.
int FindValidLib(const char* path);
bool RemoveValidLib(const char* path);
// Case-insensitive lookup for the folder-chain search; false when not listed.
bool FindValidLibNoCase(const char* path, bool* resident);
bool IsValidLibListEmpty();
void ClearValidLibs();
int GetValidLibCount();
// The listed archive at `index` (list order) cut to outSize - 1 characters; false past the end.
bool GetValidLib(int index, char* out, int outSize, bool* resident);

// Reads a list file of archive names into the valid list (see CMixerRTLib::LoadValidLibs) and drops
// the names.
bool LoadArchiveList(const char* listPath, bool noPatchPrefix);

// Frees what was released and is no longer used: the archives closed while a reader was still inside
// them (once their last reader is done); the others are kept for a later call.
void PurgeReleasedFiles();

// True when a game file object can open the name for reading.
bool FileExists(const char* name);
// True when the XML document at path is there, as text or as the binary image (".bml") the game's
// archives hold in its place.
bool DocumentFileExists(const char* path);
// The first platform or language variant of the path that exists as a plain file (archives are not
// consulted); false when none does.
bool ResolvePlatformFile(char* out, int outSize, const char* path);

/*
 * Keeps saves as container files under one root folder: an optional header of texts, the element
 * blocks, and a directory at the end that tells where each block lies. Saving writes a whole new
 * container and commits it last; loading checks the layout first and then hands the blocks to the
 * operation's targets. A package with several slots has a folder with one shared container and one
 * per slot. Beside the files stand a map of known instances, under a recursive lock, which
 * FillInstanceMap rebuilds from disk, and a separately locked table of blocks that failed to read
 * back.
 */
#include "savesystem/device/SaveDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "os/SaveFiles.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/targets/Targets.h"
#include "screens/common/CommonHelpers.h"

namespace SaveSystem {

namespace {

// N is the 4-byte entry count that opens the directory and D the 8-byte directory size that closes
// it; the entries lie between them.
constexpr KIV::uint64 kDirectoryFixedBytes = 12;  // N and D
constexpr KIV::uint64 kNeededExtraBytes = 2316;   // header, N and D, counted for every container
// A remainder below this has at most five base-36 digits, which bounds the random part of a
// generated name.
constexpr KIV::uint32 kRandomRange = 60466176;    // 36^5

// Stores the low byte first whatever the machine's own order, so 0x01020304 becomes 04 03 02 01.
// GetU32 reads from the highest index down to undo it, and the 64-bit pair works alike.
void PutU32(KIV::uint8* out, KIV::uint32 v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<KIV::uint8>(v >> (8 * i));
}
void PutU64(KIV::uint8* out, KIV::uint64 v) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<KIV::uint8>(v >> (8 * i));
}
KIV::uint32 GetU32(const KIV::uint8* in) {
  KIV::uint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}
KIV::uint64 GetU64(const KIV::uint8* in) {
  KIV::uint64 v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | in[i];
  return v;
}

// A stored name that fills its field has no terminator, hence the bounded compare. A longer wanted
// name matches on its first kNameSize characters, which is also how WriteContainer cuts it, so the
// file names of a package have to differ within that length.
bool EntryNameIs(const ContainerEntry& entry, const char* name) {
  return std::strncmp(entry.m_szName, name, ContainerEntry::kNameSize) == 0 &&
         (std::strlen(name) >= static_cast<size_t>(ContainerEntry::kNameSize) ||
          entry.m_szName[std::strlen(name)] == '\0');
}

// Copies a wide text into a fixed buffer of `chars` units (terminated), without line feeds.
void CopyWide(char16_t* out, int chars, const char16_t* text) {
  // Counts kept units only, so a line feed uses up no room: "a\nbc" fits a buffer of 4 as a, b, c
  // and the terminator. A null text gives an empty one. Units after the terminator keep their old
  // content.
  int n = 0;
  if (text != nullptr) {
    for (; *text != 0 && n + 1 < chars; ++text) {
      if (*text != u'\n') out[n++] = *text;
    }
  }
  out[n] = 0;
}

// Writes all of the units, past the terminator too, low byte first. The field thus has a fixed
// width, and what follows it in the header stays at a fixed offset.
void PutWide(KIV::uint8* out, const char16_t* text, int chars) {
  for (int i = 0; i < chars; ++i) {
    out[2 * i] = static_cast<KIV::uint8>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<KIV::uint8>(text[i] >> 8);
  }
}

// A stored text: at most chars - 1 units, terminated at the first zero or at the end.
void GetWide(char16_t* out, const KIV::uint8* in, int chars) {
  int i = 0;
  for (; i + 1 < chars; ++i) {
    out[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    if (out[i] == 0) return;
  }
  out[i] = 0;
}

// Gives the days since 1 January 1970. Years are counted from March, which puts the leap day at
// the end of a year, and are grouped in eras of 400 years with 146097 days each. For 1 January
// 2000 the year becomes 1999, the era 4, the year of the era 399, the day of the year 306 and the
// day of the era 146037, which gives 10957.
KIV::int64 DaysFromCivil(KIV::int64 y, unsigned m, unsigned d) {
  y -= m <= 2;
  const KIV::int64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // For months after February the -3 wraps in unsigned arithmetic and still lands right: March
  // gives 0, while January gives 10 and February 11.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<KIV::int64>(doe) - 719468;
}

// Zero appends nothing. The digits come out lowest first and are appended in reverse: 100 is 2 *
// 36 + 28, collected as S, 2 and appended as "2S". Sixteen places are enough, since a 64-bit value
// has at most 13 base-36 digits.
void AppendBase36(InstanceName& name, KIV::uint64 value) {
  char digits[16];
  int n = 0;
  while (value != 0 && n < 16) {
    const int d = static_cast<int>(value % 36);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    value /= 36;
  }
  while (n > 0) name.Append(digits[--n]);
}

// Touches the letters A to Z only, so the result does not depend on the locale. A null text gives
// an empty string.
std::string LowerCase(const char* text) {
  std::string out(text != nullptr ? text : "");
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A container that cannot be read is reported with what in it is wrong: the player is only asked
// what to do with the save, and the file itself stays as it is.
EResult Damaged(const std::string& path, const char* format, ...) __attribute__((format(printf, 2, 3)));
EResult Damaged(const std::string& path, const char* format, ...) {
  // A longer message is cut to fit and stays terminated. The fixed return value lets a check log
  // its finding and leave in one statement.
  char what[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  SaveSystemLog().Error("%s: damaged save: %s", path.c_str(), what);
  return CORRUPTED;
}

// The %llu formats need exactly this type, whichever 64-bit type KIV::uint64 is.
unsigned long long Ull(KIV::uint64 value) { return static_cast<unsigned long long>(value); }

// A save that is there but cannot be opened or read (a folder in its place, a read error) is
// reported with the system's reason; a missing one is no error.
EResult Unreadable(const std::string& path, int error, EResult result) {
  if (result != FILE_NOT_FOUND) SaveSystemLog().Error("%s: the save cannot be read: %s", path.c_str(), std::strerror(error));
  return result;
}

bool EndsWithTemporary(const char* name) {
  const size_t n = std::strlen(name);
  const size_t s = std::strlen(os::SaveFileWriter::TemporarySuffix());
  // The length test has to come first: for a name shorter than the suffix, the pointer would start
  // before the name.
  return n >= s && std::strcmp(name + n - s, os::SaveFileWriter::TemporarySuffix()) == 0;
}

// The file of a slot of an instance: the instance path, a backslash and the slot number.
std::string SlotPath(const std::string& path, int slot) {
  std::string file = path;
  file += '\\';
  file += std::to_string(slot);
  return file;
}

}  // namespace

// --- DeviceOperation

DeviceOperation::~DeviceOperation() {
  // The operation owns its targets, the two text targets included, so they must not be destroyed
  // elsewhere.
  for (ElementSlot& element : m_Elements) MemDelete(element.m_pTarget);
  MemDelete(m_pNameTarget);
  MemDelete(m_pDescriptionTarget);
}

// --- BaseSaveDevice

BaseSaveDevice::~BaseSaveDevice() {
  for (auto& entry : m_InstanceMap) MemDelete(entry.value);
}

// Starts over with one empty list per package. A package whose list could not be allocated gets no
// entry, and the lookups below then treat it as unknown.
void BaseSaveDevice::CreateInstanceLists(const PackageMap& packages) {
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  for (auto& entry : m_InstanceMap) MemDelete(entry.value);
  m_InstanceMap.Clear();
  for (const auto& package : packages) {
    auto* list = MemNew<InstanceList>();
    if (list == nullptr) continue;
    list->Reserve(package.value->m_bIsMultiInstance && package.value->m_iMaxMultiInstancePackages > 0
                      ? package.value->m_iMaxMultiInstancePackages
                      : 1);
    // A list that did not get into the map has no other owner and is destroyed here.
    if (m_InstanceMap.Insert(package.key, list).first == nullptr) MemDelete(list);
  }
}

// Keeps each list sorted by name, with each name in it once. A package without a list is passed
// over silently.
void BaseSaveDevice::AddInstance(const PackageDescriptor& package, const char* name, KIV::int32 state,
                                 KIV::int32 slot) {
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  InstanceList** found = m_InstanceMap.Find(package.m_PackageId);
  if (found == nullptr || *found == nullptr) return;
  InstanceList& list = **found;
  // Finds the place by a plain scan: with "A" and "C" in the list, "B" stops at index 1 and is
  // inserted there.
  int index = 0;
  while (index < list.Count() && std::strncmp(list[index].m_Name.c_str(), name, 32) < 0) ++index;
  if (index < list.Count() && std::strncmp(list[index].m_Name.c_str(), name, 32) == 0) {
    // For a name already in the list, a slot of -1 changes nothing, neither the state nor the
    // slots. FillInstanceMap therefore sets the slots itself after its own call.
    if (slot >= 0) {
      list[index].m_iState = state;
      if (slot < InstanceEntry::kMaxSlots) list[index].m_UsedSlots.set(static_cast<size_t>(slot));
    }
    return;
  }
  InstanceEntry entry;
  entry.m_iState = state;
  entry.m_Name = name;
  if (slot >= 0 && slot < InstanceEntry::kMaxSlots) entry.m_UsedSlots.set(static_cast<size_t>(slot));
  list.Insert(index, entry);
}

// Without a slot the whole entry goes. With one, just its bit is cleared: the entry stays in the
// list even when no slot is left in use.
void BaseSaveDevice::RemoveInstance(const CObjectId& packageId, const char* name, KIV::int32 slot) {
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  InstanceList** found = m_InstanceMap.Find(packageId);
  if (found == nullptr || *found == nullptr) return;
  InstanceList& list = **found;
  for (int i = 0; i < list.Count(); ++i) {
    if (std::strncmp(list[i].m_Name.c_str(), name, 32) != 0) continue;
    if (slot < 0) {
      list.EraseAt(i);
    } else if (slot < InstanceEntry::kMaxSlots) {
      list[i].m_UsedSlots.reset(static_cast<size_t>(slot));
    }
    return;
  }
}

KIV::int32 BaseSaveDevice::GetInstanceState(const CObjectId& packageId, const char* name) const {
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  InstanceList* const* found = m_InstanceMap.Find(packageId);
  // An unknown package, a null name and a name not in the list all give the same answer, DELETED.
  if (found == nullptr || *found == nullptr || name == nullptr) return DELETED;
  for (const InstanceEntry& entry : **found) {
    if (std::strncmp(entry.m_Name.c_str(), name, 32) == 0) return entry.m_iState;
  }
  return DELETED;
}

// Counts one per instance, or for a multi-slot package one per used slot from first to last.
// Negative bounds mean the ends of the range: with 10 slots, -1 and -1 cover 0 to 9.
int BaseSaveDevice::CountInstances(const PackageDescriptor* package, const CObjectId& packageId, const char* filter,
                                   int first, int last) {
  char adjusted[64] = {};
  if (filter != nullptr) {
    // A filter longer than the buffer is cut. FilterHook may rewrite the text in place and runs
    // before the map lock is taken.
    std::snprintf(adjusted, sizeof(adjusted), "%s", filter);
    FilterHook(adjusted);
  }
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  InstanceList* const* found = m_InstanceMap.Find(packageId);
  if (found == nullptr || *found == nullptr || package == nullptr) return 0;
  const bool multiSlot = package->m_bIsMultiSlot;
  // Capped at the size of the bitset, because test() throws for a position beyond it.
  const int numSlots = std::min(package->m_iNumSlots, InstanceEntry::kMaxSlots);
  if (first < 0) first = 0;
  if (last < 0) last = numSlots - 1;
  int count = 0;
  for (const InstanceEntry& entry : **found) {
    if (filter != nullptr) {
      std::string rest = entry.m_Name.c_str();
      const std::string packageName = package->m_szName;
      // An empty package name would be found at position 0 again and again, and the loop would
      // never end.
      if (!packageName.empty()) {
        // Removes the package name so that a filter does not match on it. Each search starts from
        // the front, which also catches a name formed by the removal: with package "AB", "AABB1"
        // becomes "AB1" and then "1".
        for (size_t at = rest.find(packageName); at != std::string::npos; at = rest.find(packageName)) {
          rest.erase(at, packageName.size());
        }
      }
      if (rest.find(adjusted) == std::string::npos) continue;
    }
    if (!multiSlot) {
      ++count;
      continue;
    }
    for (int slot = first; slot <= last && slot < numSlots; ++slot) {
      if (entry.m_UsedSlots.test(static_cast<size_t>(slot))) ++count;
    }
  }
  return count;
}

// Zero stands both for a package without an entry and for one whose size has not been recorded;
// Save records sizes for necessary packages only.
KIV::uint64 BaseSaveDevice::GetPackageSize(const CObjectId& packageId) const {
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  const KIV::uint64* size = m_SizeMap.Find(packageId);
  return size != nullptr ? *size : 0;
}

// Hands out a copy, so a caller can walk the instances and read their files without holding the
// map lock.
BaseSaveDevice::InstanceList BaseSaveDevice::GetInstances(const CObjectId& packageId) const {
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  InstanceList copy;
  InstanceList* const* found = m_InstanceMap.Find(packageId);
  if (found != nullptr && *found != nullptr) {
    for (const InstanceEntry& entry : **found) copy.PushBack(entry);
  }
  return copy;
}

// --- PC_SaveDevice

PC_SaveDevice::~PC_SaveDevice() = default;

void PC_SaveDevice::SetRoot(const char* folder) {
  // The root ends with a backslash, since InstancePath simply appends the name: "D:\Game" gives
  // "D:\Game\Saves\".
  std::snprintf(m_szRoot, sizeof(m_szRoot), "%s\\Saves\\", folder != nullptr ? folder : "");
  // Deletes every temporary file it meets, also one still being written, so the root has to be set
  // while no save is running.
  RemoveStaleTemporaries();
}

void PC_SaveDevice::RemoveStaleTemporaries() const {
  // Names are collected first and deleted afterwards, so the folders do not change while they are
  // listed. The search covers the root and the folders directly in it.
  std::vector<std::string> files;
  std::vector<std::string> folders;
  os::ListSaveFolder(m_szRoot, [&](const char* name, bool folder) {
    if (folder) {
      folders.emplace_back(name);
    } else if (EndsWithTemporary(name)) {
      files.emplace_back(name);
    }
  });
  for (const std::string& folder : folders) {
    const std::string path = InstancePath(folder.c_str());
    os::ListSaveFolder(path, [&](const char* name, bool isFolder) {
      // Kept relative to the root, like the names found in the root itself, so that the last loop
      // can turn both kinds into paths with InstancePath.
      if (!isFolder && EndsWithTemporary(name)) files.push_back(folder + "\\" + name);
    });
  }
  for (const std::string& name : files) os::DeleteSaveFile(InstancePath(name.c_str()));
}

void PC_SaveDevice::SetPackages(const PackageMap* packages) {
  // The pointer is kept and used later by CreateSizeEntries, FillInstanceMap and Count, so the map
  // must live as long as the device uses it. A null map leaves the existing instance lists as they
  // are.
  m_pPackages = packages;
  if (packages != nullptr) CreateInstanceLists(*packages);
}

void PC_SaveDevice::CreateSizeEntries() {
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  if (m_pPackages == nullptr) return;
  // Sizes recorded earlier go back to 0 as well.
  for (const auto& package : *m_pPackages) m_SizeMap.InsertOrAssign(package.key, 0);
}

// Turns a system error number into a result that callers branch on: FILE_NOT_FOUND and CORRUPTED
// in particular choose what the player is told and whether a save may be replaced. Codes that some
// platforms lack are compiled in where they exist; an error not named here becomes FAILED.
EResult PC_SaveDevice::MapError(int error) {
  switch (error) {
    case 0:
      return SUCCESS;
    case ENOENT:
    // Reported when a part of the path is a file rather than a folder, so the save cannot be there
    // either.
    case ENOTDIR:
      return FILE_NOT_FOUND;
    case ENODEV:
    case ENXIO:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return DEVICE_NOT_READY;
    // WriteContainer and LoadContainer also use EIO themselves, for a target that gives no buffer
    // for a block with bytes, so that case ends as CORRUPTED too.
    case EIO:
#ifdef EBADMSG
    case EBADMSG:
#endif
      return CORRUPTED;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return NOT_ENOUGH_SPACE;
    default:
      return FAILED;
  }
}

void PC_SaveDevice::AppendGeneratedName(InstanceName& name, KIV::int64 minutesSince2000, KIV::uint32 seed) {
  // A clock set before 2000 gives no time digits, and the name then rests on the random part
  // alone.
  AppendBase36(name, minutesSince2000 > 0 ? static_cast<KIV::uint64>(minutesSince2000) : 0);
  KIV::uint32 x = seed;
  KIV::uint64 packed = 0;
  // Each step takes 15 bits from the upper half of the generator's state and packs them into a
  // 16-bit place of the 64-bit value. Seed 0, for example, yields 38 first and 7719 next.
  for (int i = 0; i < 4; ++i) {
    x = x * 214013u + 2531011u;
    packed = (packed << 16) | ((x >> 16) & 0x7FFFu);
  }
  AppendBase36(name, packed % kRandomRange);
}

// Settles the name the operation works with, as the first step of Save, Load and Delete once the
// package is known. A single-instance package uses its own name whatever was asked. For a
// multi-instance package "PROF", the name "PROF12" is kept, while "PROF" alone or a name with
// another start is replaced by a generated one. The compare respects case.
EResult PC_SaveDevice::MakeInstanceName(const PackageDescriptor& package, InstanceName& name) {
  const size_t prefix = std::strlen(package.m_szName);
  if (!package.m_bIsMultiInstance) {
    name = package.m_szName;
  } else if (!(static_cast<size_t>(name.Length()) > prefix &&
               std::strncmp(name.c_str(), package.m_szName, prefix) == 0)) {
    LocalDateTime now;
    GetLocalDateTime(now);
    // Local time is counted in minutes from the start of 2000. At 01:05 on 2 January 2000 that is
    // 1 * 1440 + 1 * 60 + 5 = 1505, which is written as "15T".
    const KIV::int64 days = DaysFromCivil(now.m_uiYear, now.m_uiMonth, now.m_uiDay) - DaysFromCivil(2000, 1, 1);
    const KIV::int64 minutes = days * 1440 + now.m_uiHour * 60 + now.m_uiMinute;
    // A name longer than an instance name holds is refused below rather than cut.
    char full[96];
    InstanceName generated;
    AppendGeneratedName(generated, minutes, static_cast<KIV::uint32>(GetTimeMicroseconds()));
    std::snprintf(full, sizeof(full), "%s%s", package.m_szName, generated.c_str());
    // Even a text cut to the buffer's 95 characters is longer than the limit, so the cut cannot
    // hide a name that is too long.
    if (std::strlen(full) > static_cast<size_t>(InstanceName::MaxLength())) return INVALID_REQUEST;
    name = full;
  }
  // IsValidInstanceName accepts an empty name, hence the second test: an empty name would make
  // InstancePath return the save root itself.
  return IsValidInstanceName(name.c_str()) && !name.IsEmpty() ? SUCCESS : INVALID_REQUEST;
}

std::string PC_SaveDevice::InstancePath(const char* name) const { return std::string(m_szRoot) + name; }

// Splits the files of a package between the shared container and the slot's. A file belongs to
// exactly one of the two, while kPartAll takes both kinds. An element without a descriptor belongs
// to no part, so code that has passed this test may use m_pFile.
bool PC_SaveDevice::InPart(const SaveFileDescriptor* file, int part) {
  if (file == nullptr) return false;
  if (part == kPartMain) return file->m_bIsNotSlottable;
  if (part == kPartSlot) return !file->m_bIsNotSlottable;
  return true;
}

// An estimate for the space check; the block itself is written with the target's own size. With
// the platform option on, a file with a maximum of 64 KB counts as 65536 bytes however little it
// holds.
KIV::uint64 PC_SaveDevice::ElementSize(const DeviceOperation::ElementSlot& element) const {
  const PlatformProperties* properties = GetPlatformProperties();
  if (properties != nullptr && properties->m_bUseFilesMaxSizeOnCheckSpace && element.m_pFile->m_bHasMaximumSize &&
      element.m_pFile->m_iSizeKB != 0) {
    return static_cast<KIV::uint64>(static_cast<KIV::uint32>(element.m_pFile->m_iSizeKB)) * 1024u;
  }
  return element.m_pTarget != nullptr ? element.m_pTarget->GetSize() : 0;
}

// The two texts fall back differently. A user-defined name without a target leaves the display
// name as the operation has it, whereas a description without a target takes the package's fixed
// text.
void PC_SaveDevice::FillHeaderTexts(DeviceOperation& operation) const {
  const PackageDescriptor& package = *operation.m_pPackage;
  if (package.m_bHasUserDefinedName) {
    if (operation.m_pNameTarget != nullptr) {
      CopyWide(operation.m_DisplayName, DeviceOperation::kNameChars, operation.m_pNameTarget->GetText());
    }
  } else {
    CopyWide(operation.m_DisplayName, DeviceOperation::kNameChars, ResolveTextEntry(&package.m_DashBoardFixedName));
  }
  if (package.m_bHasUserDefinedDescription && operation.m_pDescriptionTarget != nullptr) {
    CopyWide(operation.m_Description, DeviceOperation::kDescriptionChars, operation.m_pDescriptionTarget->GetText());
  } else {
    CopyWide(operation.m_Description, DeviceOperation::kDescriptionChars,
             ResolveTextEntry(&package.m_DashBoardFixedDescription));
  }
}

KIV::uint64 PC_SaveDevice::GetFreeBytes() const { return os::GetSaveFreeBytes(m_szRoot); }

EResult PC_SaveDevice::GetFileSize(const char* path, KIV::uint64& size) const {
  uint64_t bytes = 0;
  const int error = os::GetSaveFileSize(path != nullptr ? path : "", bytes);
  // Any error gives size 0 and FILE_NOT_FOUND, not just a missing file.
  size = error == 0 ? bytes : 0;
  return error == 0 ? SUCCESS : FILE_NOT_FOUND;
}

// Nothing is measured here; WriteContainer compares the free bytes with what it needs before it
// opens its file.
EResult PC_SaveDevice::CheckSpace(DeviceOperation& /*operation*/) { return SUCCESS; }

EResult PC_SaveDevice::WriteContainer(const std::string& path, DeviceOperation& operation, bool withHeader,
                                      EPart part, KIV::uint64& needed) {
  // This list and the next run in parallel: position e in both stands for the same element, which
  // is how the block loop fills in the right entry.
  std::vector<ContainerEntry> entries;
  std::vector<int> elements;  // element slots of the container, in the package's order
  // Set before anything can fail for lack of space, so that Save can report the amount even when
  // nothing was written.
  needed = 0;
  for (int i = 0; i < operation.m_Elements.Count(); ++i) {
    const DeviceOperation::ElementSlot& element = operation.m_Elements[i];
    if (!InPart(element.m_pFile, part)) continue;
    elements.push_back(i);
    ContainerEntry entry;
    // Pads a short name with zeros and leaves a name of full length unterminated; EntryNameIs
    // expects just that.
    std::strncpy(entry.m_szName, element.m_pFile->m_szFileName, ContainerEntry::kNameSize);
    entries.push_back(entry);
    needed += ElementSize(element);
  }
  needed += ContainerEntry::kSize * entries.size() + kNeededExtraBytes;
  // The old file stays until the new one is renamed over it: the whole new size must fit.
  if (GetFreeBytes() < needed) return NOT_ENOUGH_SPACE;

  os::SaveFileWriter writer;
  int error = writer.Open(path);
  if (error != 0) return MapError(error);
  if (withHeader) {
    // Starts out zeroed, so header bytes that neither text covers have a defined value.
    std::vector<KIV::uint8> header(kHeaderBytes, 0);
    PutWide(header.data(), operation.m_DisplayName, DeviceOperation::kNameChars);
    PutWide(header.data() + kNameBytes, operation.m_Description, DeviceOperation::kDescriptionChars);
    error = writer.Write(header.data(), header.size());
    if (error != 0) return MapError(error);
  }
  for (size_t e = 0; e < elements.size(); ++e) {
    ElementTarget* target = operation.m_Elements[elements[e]].m_pTarget;
    if (target == nullptr) continue;
    KIV::uint8* buffer = nullptr;
    // Close follows Open on every path, after a failed Open as well.
    const EResult opened = target->Open(ElementTarget::kModeSave, &buffer);
    if (opened != SUCCESS) {
      target->Close();
      return opened;
    }
    const KIV::uint64 size = static_cast<KIV::uint32>(target->GetSize());
    // Taken from the bytes written so far, the header included, so offsets count from the start of
    // the file.
    const KIV::uint64 offset = writer.GetWritten();
    error = size != 0 && buffer == nullptr ? EIO : writer.Write(buffer, size);
    target->Close();
    if (error != 0) return MapError(error);
    entries[e].m_uiOffset = offset;
    entries[e].m_uiSize = size;
  }
  std::vector<KIV::uint8> directory(4 + ContainerEntry::kSize * entries.size() + 8, 0);
  PutU32(directory.data(), static_cast<KIV::uint32>(entries.size()));
  for (size_t e = 0; e < entries.size(); ++e) {
    KIV::uint8* out = directory.data() + 4 + ContainerEntry::kSize * e;
    std::memcpy(out, entries[e].m_szName, ContainerEntry::kNameSize);
    PutU64(out + 40, entries[e].m_uiSize);
    PutU64(out + 48, entries[e].m_uiOffset);
  }
  // D counts the whole directory, N and D themselves included, so a reader finds its start at the
  // file size minus D.
  PutU64(directory.data() + directory.size() - 8, ContainerEntry::kSize * entries.size() + kDirectoryFixedBytes);
  error = writer.Write(directory.data(), directory.size());
  // Commit is reached only when the header, all blocks and the directory were written without an
  // error; until then an existing container stays in place.
  if (error == 0) error = writer.Commit();
  return MapError(error);
}

// What ReadContainer learned about one file, passed on to LoadContainer. It holds positions and
// texts but no block data, and it fits only the path and the operation it was read with.
struct PC_SaveDevice::Container {
  std::vector<ContainerEntry> entries;
  bool withHeader = false;
  char16_t name[DeviceOperation::kNameChars] = {};
  char16_t description[DeviceOperation::kDescriptionChars] = {};
  // Per element slot of the operation: the entry index, -1 when the container has none.
  std::vector<int> entryOf;
};

// On success, size is the space counted for the containers written, and on NOT_ENOUGH_SPACE the
// amount to report. A name generated on the way stays in the operation, where the caller can read
// it.
EResult PC_SaveDevice::Save(DeviceOperation& operation, KIV::uint64& size) {
  size = 0;
  if (operation.m_pPackage == nullptr) return PACKAGE_NOT_FOUND;
  const PackageDescriptor& package = *operation.m_pPackage;
  os::CreateSaveFolder(m_szRoot);
  const EResult named = MakeInstanceName(package, operation.m_InstanceName);
  if (named != SUCCESS) return named;
  FillHeaderTexts(operation);
  const std::string path = InstancePath(operation.m_InstanceName.c_str());
  EResult result = SUCCESS;
  // A container that is there but cannot be read is not written over unasked: the save reports it
  // damaged, and the player may delete it and save again. Blocks that outgrew their file's limits
  // still make a container that a save may replace.
  const auto replaceable = [&](const std::string& file, bool withHeader, EPart part) {
    // The table is asked first because the layout check below does not read the blocks: a
    // container can have a sound directory and still hold a block that failed when it was loaded.
    const std::string block = FindDamaged(file);
    if (!block.empty()) {
      SaveSystemLog().Error("%s: damaged save: its block \"%s\" did not read back when it was loaded; it is not "
                            "replaced unasked", file.c_str(), block.c_str());
      return false;
    }
    Container old;
    // A missing file comes back as FILE_NOT_FOUND and may be written. The last argument switches
    // the size limits off, but a different number of entries or a missing name still counts as
    // damage.
    return ReadContainer(file, operation, withHeader, part, old, false) != CORRUPTED;
  };
  if (!package.m_bIsMultiSlot) {
    if (!replaceable(path, true, kPartAll)) return CORRUPTED;
    result = WriteContainer(path, operation, true, kPartAll, size);
  } else {
    // Checked before the folder is created, so a request with a bad slot leaves no empty folder
    // behind.
    if (operation.m_iSlot < 0 || operation.m_iSlot >= std::min(package.m_iNumSlots, InstanceEntry::kMaxSlots)) {
      return INVALID_REQUEST;
    }
    const int folderError = os::CreateSaveFolder(path);
    if (folderError != 0) return MapError(folderError);
    const std::string slotPath = SlotPath(path, operation.m_iSlot);
    // Both containers are examined before either is written, so a refusal leaves the pair as it
    // was.
    if (!replaceable(path + "\\Main", true, kPartMain) || !replaceable(slotPath, false, kPartSlot)) return CORRUPTED;
    KIV::uint64 mainSize = 0;
    result = WriteContainer(path + "\\Main", operation, true, kPartMain, mainSize);
    if (result == SUCCESS) {
      KIV::uint64 slotSize = 0;
      result = WriteContainer(slotPath, operation, false, kPartSlot, slotSize);
      size = mainSize + slotSize;
    } else if (result == NOT_ENOUGH_SPACE) {
      // WriteContainer was never called for the slot, so its need is added up here by the same
      // rule: element sizes, one directory entry each and the fixed extra.
      KIV::uint64 slotNeeded = 0;
      for (const DeviceOperation::ElementSlot& element : operation.m_Elements) {
        if (InPart(element.m_pFile, kPartSlot)) slotNeeded += ElementSize(element) + ContainerEntry::kSize;
      }
      slotNeeded += kNeededExtraBytes;
      uint64_t current = 0;
      os::GetSaveFileSize(slotPath, current);
      // The min keeps the unsigned subtraction from wrapping. With 5000 for the main container and
      // 20000 for the slot, an existing slot file of 8000 gives 17000, and one of 30000 gives 0.
      size = mainSize + slotNeeded - std::min<KIV::uint64>(current, mainSize + slotNeeded);
    }
  }
  if (result == SUCCESS) {
    if (package.m_bIsNecessary) {
      std::lock_guard<std::recursive_mutex> guard(m_MapLock);
      m_SizeMap.InsertOrAssign(package.m_PackageId, size);
    }
    // The map learns of the instance only after the files are in place, so a failed save adds no
    // entry.
    AddInstance(package, operation.m_InstanceName.c_str(), 1, operation.m_iSlot);
  }
  return result;
}


// Checks a container from its end to its start without reading a block: sizes, directory, block
// positions, header texts, then the names and limits the package sets. The number of entries has
// to equal the number of the package's files in this part, so adding a file to a package or
// removing one makes its existing containers read as damaged.
EResult PC_SaveDevice::ReadContainer(const std::string& path, const DeviceOperation& operation, bool withHeader,
                                     EPart part, Container& container, bool sizes) const {
  os::SaveFileReader reader;
  int error = reader.Open(path);
  if (error != 0) return Unreadable(path, error, MapError(error));
  const KIV::uint64 fileSize = reader.GetSize();
  const KIV::uint64 headerBytes = withHeader ? kHeaderBytes : 0;
  container.withHeader = withHeader;

  int expected = 0;
  for (const DeviceOperation::ElementSlot& element : operation.m_Elements) expected += InPart(element.m_pFile, part);

  // The directory: D at the end, N at D bytes before the end; both must agree with the package.
  if (fileSize < headerBytes + kDirectoryFixedBytes) {
    return Damaged(path, "its %llu byte(s) cannot hold a header of %llu and a directory", Ull(fileSize), Ull(headerBytes));
  }
  KIV::uint8 tail[8];
  error = reader.ReadAt(fileSize - 8, tail, 8);
  if (error != 0) return Unreadable(path, error, MapError(error));
  const KIV::uint64 directoryBytes = GetU64(tail);
  const KIV::uint64 expectedBytes = ContainerEntry::kSize * static_cast<KIV::uint64>(expected) + kDirectoryFixedBytes;
  // D must equal the value worked out from the package, not merely fit the file. The buffer
  // allocated next is therefore never larger than the package calls for, whatever the file says.
  if (directoryBytes != expectedBytes || directoryBytes > fileSize - headerBytes) {
    return Damaged(path, "the directory size at its end is %llu, not the %llu of its %d entries within its %llu bytes",
                   Ull(directoryBytes), Ull(expectedBytes), expected, Ull(fileSize));
  }
  std::vector<KIV::uint8> directory(directoryBytes);
  error = reader.ReadAt(fileSize - directoryBytes, directory.data(), directoryBytes);
  if (error != 0) return Unreadable(path, error, MapError(error));
  if (GetU32(directory.data()) != static_cast<KIV::uint32>(expected)) {
    return Damaged(path, "the directory counts %u entries, not %d", GetU32(directory.data()), expected);
  }

  // Every block lies in the block area, and no two overlap.
  const KIV::uint64 blockEnd = fileSize - directoryBytes;
  container.entries.assign(static_cast<size_t>(expected), ContainerEntry());
  std::vector<std::pair<KIV::uint64, KIV::uint64>> blocks;
  for (int e = 0; e < expected; ++e) {
    const KIV::uint8* in = directory.data() + 4 + ContainerEntry::kSize * e;
    ContainerEntry& entry = container.entries[static_cast<size_t>(e)];
    std::memcpy(entry.m_szName, in, ContainerEntry::kNameSize);
    entry.m_uiSize = GetU64(in + 40);
    entry.m_uiOffset = GetU64(in + 48);
    // The size is compared with the room left after the offset instead of adding the two, as a
    // huge stored size could overflow the sum. With blocks ending at 5000, offset 4000 allows 1000
    // bytes but not 1001.
    if (entry.m_uiOffset < headerBytes || entry.m_uiOffset > blockEnd || entry.m_uiSize > blockEnd - entry.m_uiOffset) {
      return Damaged(path, "directory entry %d (offset %llu, size %llu) lies outside the blocks' bytes %llu to %llu", e,
                     Ull(entry.m_uiOffset), Ull(entry.m_uiSize), Ull(headerBytes), Ull(blockEnd));
    }
    // An empty block takes up no bytes, so it stays out of the overlap test.
    if (entry.m_uiSize != 0) blocks.emplace_back(entry.m_uiOffset, entry.m_uiSize);
  }
  // Once sorted by offset, comparing neighbours is enough. A block of 50 bytes at 100 and the next
  // at 150 touch and pass; with 51 bytes they overlap. The sums cannot overflow, as each block was
  // found to end inside the file.
  std::sort(blocks.begin(), blocks.end());
  for (size_t b = 1; b < blocks.size(); ++b) {
    if (blocks[b - 1].first + blocks[b - 1].second > blocks[b].first) {
      return Damaged(path, "the blocks at offsets %llu and %llu overlap", Ull(blocks[b - 1].first), Ull(blocks[b].first));
    }
  }

  if (withHeader) {
    std::vector<KIV::uint8> header(kHeaderBytes);
    error = reader.ReadAt(0, header.data(), kHeaderBytes);
    if (error != 0) return Unreadable(path, error, MapError(error));
    GetWide(container.name, header.data(), DeviceOperation::kNameChars);
    GetWide(container.description, header.data() + kNameBytes, DeviceOperation::kDescriptionChars);
  }

  // Every file of the container has its entry, with a size its descriptor allows.
  container.entryOf.assign(static_cast<size_t>(operation.m_Elements.Count()), -1);
  for (int i = 0; i < operation.m_Elements.Count(); ++i) {
    const DeviceOperation::ElementSlot& element = operation.m_Elements[i];
    if (!InPart(element.m_pFile, part)) continue;
    int found = -1;
    // Matched by name, so the order of entries in the file may differ from the package's.
    for (int e = 0; e < expected && found < 0; ++e) {
      if (EntryNameIs(container.entries[static_cast<size_t>(e)], element.m_pFile->m_szFileName)) found = e;
    }
    if (found < 0) return Damaged(path, "the directory has no entry \"%s\"", element.m_pFile->m_szFileName);
    container.entryOf[static_cast<size_t>(i)] = found;
    // Without a target there is nothing to load the block into, so its size is not judged; the
    // entry itself must still exist.
    if (element.m_pTarget == nullptr || !sizes) continue;
    const KIV::uint64 blockSize = container.entries[static_cast<size_t>(found)].m_uiSize;
    // Rounds up to whole KB: 0 stays 0, 1 and 1024 bytes give 1, and 1025 bytes give 2.
    const KIV::uint64 roundedKB = (blockSize + 1023) / 1024;
    const SaveFileDescriptor& file = *element.m_pFile;
    // A fixed size of 0 KB means the target's own byte size, which is not enforced while the
    // target reports 0. Any other fixed size is compared in rounded KB, so 4 KB accepts 3073 to
    // 4096 bytes. A maximum works in the same unit but sets an upper limit only, and 0 means no
    // limit.
    if (file.m_bHasFixedSize) {
      if (file.m_iSizeKB == 0) {
        const KIV::uint64 expectedSize = element.m_pTarget->GetSize();
        if (expectedSize != 0 && blockSize != expectedSize) {
          return Damaged(path, "the entry \"%s\" holds %llu byte(s), not %llu", file.m_szFileName, Ull(blockSize),
                         Ull(expectedSize));
        }
      } else if (roundedKB != static_cast<KIV::uint64>(static_cast<KIV::uint32>(file.m_iSizeKB))) {
        return Damaged(path, "the entry \"%s\" holds %llu KB, not %d", file.m_szFileName, Ull(roundedKB),
                       file.m_iSizeKB);
      }
    } else if (file.m_bHasMaximumSize && file.m_iSizeKB != 0 &&
               roundedKB > static_cast<KIV::uint64>(static_cast<KIV::uint32>(file.m_iSizeKB))) {
      return Damaged(path, "the entry \"%s\" holds %llu KB, more than its %d", file.m_szFileName, Ull(roundedKB),
                     file.m_iSizeKB);
    }
  }
  return SUCCESS;
}

// Expects a container that ReadContainer accepted for this path and operation, since it uses the
// offsets without checking them again. It stops at the first failure; texts and targets filled
// before that keep their new content.
EResult PC_SaveDevice::LoadContainer(const std::string& path, DeviceOperation& operation,
                                     const Container& container) const {
  if (container.withHeader) {
    CopyWide(operation.m_DisplayName, DeviceOperation::kNameChars, container.name);
    CopyWide(operation.m_Description, DeviceOperation::kDescriptionChars, container.description);
    if (operation.m_pNameTarget != nullptr) operation.m_pNameTarget->SetText(container.name);
    if (operation.m_pDescriptionTarget != nullptr) operation.m_pDescriptionTarget->SetText(container.description);
  }
  os::SaveFileReader reader;
  int error = reader.Open(path);
  if (error != 0) return MapError(error);
  for (int i = 0; i < operation.m_Elements.Count(); ++i) {
    DeviceOperation::ElementSlot& element = operation.m_Elements[i];
    const int e = container.entryOf[static_cast<size_t>(i)];
    // An element is left alone when it has no target, is not part of this container or is marked
    // to be skipped.
    if (element.m_pTarget == nullptr || e < 0 || element.m_pFile->m_bSkipOnLoad) continue;
    const ContainerEntry& entry = container.entries[static_cast<size_t>(e)];
    // Given before Open, so that the target knows the size of the block when it is asked for a
    // buffer.
    element.m_pTarget->SetLoadSize(entry.m_uiSize);
    KIV::uint8* buffer = nullptr;
    const EResult opened = element.m_pTarget->Open(ElementTarget::kModeLoad, &buffer);
    if (opened != SUCCESS) {
      element.m_pTarget->Close();
      return opened;
    }
    error = entry.m_uiSize != 0 && buffer == nullptr ? EIO : reader.ReadAt(entry.m_uiOffset, buffer, entry.m_uiSize);
    if (error != 0) {
      element.m_pTarget->Close();
      return MapError(error);
    }
    // The verdict on the data comes from Close, after the bytes are in the buffer. Damage found
    // here is invisible to the layout checks, so it is noted by path, and Save then refuses to
    // replace the file.
    const EResult closed = element.m_pTarget->Close();
    if (closed == CORRUPTED) {
      MarkDamaged(path, element.m_pFile->m_szFileName);
      return Damaged(path, "the block \"%s\" (%llu byte(s) at offset %llu) does not read back as its data",
                     element.m_pFile->m_szFileName, Ull(entry.m_uiSize), Ull(entry.m_uiOffset));
    }
    if (closed != SUCCESS) return closed;
    // The block found damaged before reads back now (the file was replaced meanwhile).
    if (FindDamaged(path) == element.m_pFile->m_szFileName) ForgetDamaged(path, false);
  }
  return SUCCESS;
}

void PC_SaveDevice::MarkDamaged(const std::string& path, const char* block) const {
  std::lock_guard<std::mutex> guard(m_DamagedLock);
  // The "?" stands in for a missing block name: FindDamaged returns an empty string for "not
  // damaged", so an empty entry would be lost.
  m_DamagedBlocks[path] = block != nullptr && block[0] != '\0' ? block : "?";
}

void PC_SaveDevice::ForgetDamaged(const std::string& path, bool withSlots) const {
  std::lock_guard<std::mutex> guard(m_DamagedLock);
  for (auto it = m_DamagedBlocks.begin(); it != m_DamagedBlocks.end();) {
    // The character after the path has to be a backslash. Forgetting "PROF1" with its slots thus
    // drops "PROF1\2" but keeps "PROF12".
    const bool inside = withSlots && it->first.size() > path.size() && it->first.compare(0, path.size(), path) == 0 &&
                        it->first[path.size()] == '\\';
    // erase() returns the following element, so the loop moves on without using the iterator it
    // has just invalidated.
    it = it->first == path || inside ? m_DamagedBlocks.erase(it) : std::next(it);
  }
}

std::string PC_SaveDevice::FindDamaged(const std::string& path) const {
  std::lock_guard<std::mutex> guard(m_DamagedLock);
  const auto found = m_DamagedBlocks.find(path);
  return found != m_DamagedBlocks.end() ? found->second : std::string();
}

// A package without slots has one container for everything. With slots, the main container and the
// slot's are both read, or the main one alone when no slot is given and the body is not asked for.
EResult PC_SaveDevice::Load(DeviceOperation& operation, KIV::int32 typeMask) {
  if (operation.m_pPackage == nullptr) return PACKAGE_NOT_FOUND;
  const PackageDescriptor& package = *operation.m_pPackage;
  const EResult named = MakeInstanceName(package, operation.m_InstanceName);
  if (named != SUCCESS) return named;
  const std::string path = InstancePath(operation.m_InstanceName.c_str());
  if (!package.m_bIsMultiSlot) {
    const std::string file = operation.m_iSlot >= 0 ? SlotPath(path, operation.m_iSlot) : path;
    Container container;
    const EResult read = ReadContainer(file, operation, true, kPartAll, container);
    return read == SUCCESS ? LoadContainer(file, operation, container) : read;
  }
  // The header lives in the instance's main container, outside the slots: it is read without one.
  const bool headerOnly = (typeMask & OperationRequest::kMaskBody) == 0;
  if (operation.m_iSlot < 0 && !headerOnly) return INVALID_REQUEST;
  // A plain file where the folder should be gives FAILED; nothing there at all gives
  // FILE_NOT_FOUND.
  if (!os::IsSaveFolder(path)) {
    uint64_t ignored = 0;
    return os::GetSaveFileSize(path, ignored) == 0 ? FAILED : FILE_NOT_FOUND;
  }
  const std::string mainPath = path + "\\Main";
  // Besides the header texts, this also loads the files that belong to the main container into
  // their targets.
  if (operation.m_iSlot < 0) {
    os::SaveFileReader probe;
    if (probe.Open(mainPath) != 0) return CORRUPTED;
    Container mainOnly;
    const EResult read = ReadContainer(mainPath, operation, true, kPartMain, mainOnly);
    return read == SUCCESS ? LoadContainer(mainPath, operation, mainOnly) : read;
  }
  const std::string slotPath = SlotPath(path, operation.m_iSlot);
  {
    // The probes tell two cases apart that ReadContainer would report alike: an instance folder
    // without its main container is damaged, while a slot without a file is simply not there.
    os::SaveFileReader probe;
    if (probe.Open(mainPath) != 0) return CORRUPTED;
    if (probe.Open(slotPath) != 0) return FILE_NOT_FOUND;
  }
  // Both containers are checked before anything reaches a target.
  Container mainContainer;
  EResult result = ReadContainer(mainPath, operation, true, kPartMain, mainContainer);
  if (result != SUCCESS) return result;
  Container slotContainer;
  result = ReadContainer(slotPath, operation, false, kPartSlot, slotContainer);
  if (result != SUCCESS) return result;
  result = LoadContainer(mainPath, operation, mainContainer);
  if (result != SUCCESS) return result;
  return LoadContainer(slotPath, operation, slotContainer);
}

// Without a slot, a multi-slot package loses its whole folder; otherwise one file is deleted. When
// that file cannot be deleted, the method returns early and the instance map keeps its entry.
EResult PC_SaveDevice::Delete(DeviceOperation& operation) {
  if (operation.m_pPackage == nullptr) return PACKAGE_NOT_FOUND;
  const PackageDescriptor& package = *operation.m_pPackage;
  const EResult named = MakeInstanceName(package, operation.m_InstanceName);
  if (named != SUCCESS) return named;
  const std::string path = InstancePath(operation.m_InstanceName.c_str());
  if (package.m_bIsMultiSlot && operation.m_iSlot < 0) {
    // The names are gathered before the first deletion, so the folder is not changed while it is
    // listed.
    std::vector<std::string> names;
    os::ListSaveFolder(path, [&names](const char* name, bool) { names.emplace_back(name); });
    for (const std::string& name : names) os::DeleteSaveFile(path + "\\" + name);
    os::RemoveSaveFolder(path);
    ForgetDamaged(path, true);
  } else {
    const std::string file = operation.m_iSlot >= 0 ? SlotPath(path, operation.m_iSlot) : path;
    const int error = os::DeleteSaveFile(file);
    if (error != 0) return MapError(error);
    ForgetDamaged(file, false);
    // The slots share the main container: a damaged one goes with the slot, or the save that
    // follows the delete would find it damaged again; a sound one keeps the other slots' part.
    const std::string mainPath = path + "\\Main";
    uint64_t mainSize = 0;
    // The existence test comes first because ContainerLayoutReads also says false for a file that
    // is not there. That check takes the entry count from the file and so needs none of the
    // operation's elements.
    if (package.m_bIsMultiSlot && os::GetSaveFileSize(mainPath, mainSize) == 0 &&
        !ContainerLayoutReads(mainPath, true)) {
      SaveSystemLog().Info("%s: deleted with slot %d, as it is damaged", mainPath.c_str(), operation.m_iSlot);
      os::DeleteSaveFile(mainPath);
      ForgetDamaged(mainPath, false);
    }
  }
  RemoveInstance(package.m_PackageId, operation.m_InstanceName.c_str(), operation.m_iSlot);
  return SUCCESS;
}

// A narrower check than ReadContainer's: the directory has to agree with itself and its blocks
// have to lie inside the file, but names, size limits and overlaps are not looked at. A container
// with a block noted as damaged fails at once.
bool PC_SaveDevice::ContainerLayoutReads(const std::string& path, bool withHeader) const {
  if (!FindDamaged(path).empty()) return false;
  os::SaveFileReader reader;
  if (reader.Open(path) != 0) return false;
  const KIV::uint64 fileSize = reader.GetSize();
  const KIV::uint64 headerBytes = withHeader ? kHeaderBytes : 0;
  if (fileSize < headerBytes + kDirectoryFixedBytes) return false;
  KIV::uint8 tail[8];
  if (reader.ReadAt(fileSize - 8, tail, 8) != 0) return false;
  const KIV::uint64 directoryBytes = GetU64(tail);
  // The lower bound matters here, as the count is read from the first 4 bytes of this buffer.
  if (directoryBytes < kDirectoryFixedBytes || directoryBytes > fileSize - headerBytes) return false;
  std::vector<KIV::uint8> directory(directoryBytes);
  if (reader.ReadAt(fileSize - directoryBytes, directory.data(), directoryBytes) != 0) return false;
  // Widened to 64 bits, so that the multiplication below cannot wrap for a large stored count.
  const KIV::uint64 count = GetU32(directory.data());
  if (directoryBytes != ContainerEntry::kSize * count + kDirectoryFixedBytes) return false;
  const KIV::uint64 blockEnd = fileSize - directoryBytes;
  for (KIV::uint64 e = 0; e < count; ++e) {
    const KIV::uint8* in = directory.data() + 4 + ContainerEntry::kSize * e;
    const KIV::uint64 size = GetU64(in + 40), offset = GetU64(in + 48);
    if (offset < headerBytes || offset > blockEnd || size > blockEnd - offset) return false;
  }
  return true;
}

EResult PC_SaveDevice::Count(const CObjectId& packageId, KIV::int32& count) const {
  count = 0;
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  InstanceList* const* found = m_InstanceMap.Find(packageId);
  if (found == nullptr || *found == nullptr) return PACKAGE_NOT_FOUND;
  const PackageDescriptor* const* package = m_pPackages != nullptr ? m_pPackages->Find(packageId) : nullptr;
  // When the package itself is not known, its instances are counted as if it had no slots.
  if (package == nullptr || !(*package)->m_bIsMultiSlot) {
    count = (*found)->Count();
    return SUCCESS;
  }
  const int numSlots = std::min((*package)->m_iNumSlots, InstanceEntry::kMaxSlots);
  // Adds up the used slots over all instances: one with slots 0 and 2 and another with slot 1 give
  // 3.
  for (const InstanceEntry& entry : **found) {
    for (int slot = 0; slot < numSlots; ++slot) count += entry.m_UsedSlots.test(static_cast<size_t>(slot));
  }
  return SUCCESS;
}

// Rebuilds the lists from what is on disk, so entries whose files have gone disappear. Each name
// in the root is matched to a package; a plain file becomes an entry without slots, and a folder
// becomes one with the slots found in it.
EResult PC_SaveDevice::FillInstanceMap() {
  CleanInstanceMap();
  if (m_pPackages == nullptr) return SUCCESS;
  struct Entry {
    std::string name;
    bool folder;
  };
  std::vector<Entry> entries;
  os::ListSaveFolder(m_szRoot, [&entries](const char* name, bool folder) { entries.push_back({name, folder}); });
  for (const Entry& entry : entries) {
    const std::string path = InstancePath(entry.name.c_str());
    // A save interrupted before its rename left its temporary file behind.
    if (EndsWithTemporary(entry.name.c_str())) {
      if (!entry.folder) os::DeleteSaveFile(path);
      continue;
    }
    // Drops names that Save could not have produced, such as any with a dot in them.
    if (!IsValidInstanceName(entry.name.c_str())) continue;
    const std::string lower = LowerCase(entry.name.c_str());
    const PackageDescriptor* match = nullptr;
    // The first package that fits wins, so the order of the package map decides between names that
    // start alike. Case is ignored: for a multi-instance "PROF", "prof1A" fits but "prof" alone
    // does not, while a single-instance package needs the full name.
    for (const auto& package : *m_pPackages) {
      const std::string packageName = LowerCase(package.value->m_szName);
      if (packageName.empty()) continue;
      const bool matches = package.value->m_bIsMultiInstance
                               ? lower.size() > packageName.size() && lower.compare(0, packageName.size(), packageName) == 0
                               : lower == packageName;
      if (matches) {
        match = package.value;
        break;
      }
    }
    if (match == nullptr) continue;
    if (!match->m_bIsMultiSlot) {
      if (entry.folder) continue;
      // A maximum of 0 or less sets no limit. Beyond the limit, files stay on disk but are not
      // listed.
      if (match->m_bIsMultiInstance && match->m_iMaxMultiInstancePackages > 0 &&
          GetInstances(match->m_PackageId).Count() >= match->m_iMaxMultiInstancePackages) {
        continue;
      }
      AddInstance(*match, entry.name.c_str(), 1, -1);
      continue;
    }
    if (!entry.folder) continue;
    std::bitset<InstanceEntry::kMaxSlots> slots;
    const int numSlots = std::min(match->m_iNumSlots, InstanceEntry::kMaxSlots);
    std::vector<std::string> stale;
    os::ListSaveFolder(path, [&](const char* name, bool folder) {
      if (EndsWithTemporary(name)) {
        if (!folder) stale.emplace_back(name);
        return;
      }
      if (folder) return;
      // atoi gives 0 for text that is no number, "Main" among others, so slot 0 is recognised by
      // its exact text and never by the value.
      const int n = std::strcmp(name, "0") == 0 ? 0 : std::atoi(name);
      if ((n >= 1 && n <= 255) || std::strcmp(name, "0") == 0) {
        if (n < numSlots) slots.set(static_cast<size_t>(n));
      }
    });
    for (const std::string& name : stale) os::DeleteSaveFile(path + "\\" + name);
    // Held to the end of this pass, because the list is used directly from here on. AddInstance
    // takes the same lock again, which works because it is recursive.
    std::lock_guard<std::recursive_mutex> guard(m_MapLock);
    InstanceList** found = m_InstanceMap.Find(match->m_PackageId);
    if (found == nullptr || *found == nullptr) continue;
    bool replaced = false;
    for (InstanceEntry& existing : **found) {
      if (std::strncmp(existing.m_Name.c_str(), entry.name.c_str(), 32) == 0) {
        existing.m_iState = 1;
        existing.m_UsedSlots = slots;
        replaced = true;
      }
    }
    if (replaced) continue;
    if (match->m_bIsMultiInstance && match->m_iMaxMultiInstancePackages > 0 &&
        (*found)->Count() >= match->m_iMaxMultiInstancePackages) {
      continue;
    }
    AddInstance(*match, entry.name.c_str(), 1, -1);
    // AddInstance was given no slot and sets none. The entry is looked up again by name, as its
    // sorted place in the list is not known here.
    for (InstanceEntry& existing : **found) {
      if (std::strncmp(existing.m_Name.c_str(), entry.name.c_str(), 32) == 0) existing.m_UsedSlots = slots;
    }
  }
  return SUCCESS;
}

EResult PC_SaveDevice::CleanInstanceMap() {
  std::lock_guard<std::recursive_mutex> guard(m_MapLock);
  // Empties the lists but keeps them in the map: a package without a list would count as unknown,
  // and Enumerate and Count would fail for it.
  for (auto& entry : m_InstanceMap) {
    if (entry.value != nullptr) entry.value->Clear();
  }
  return SUCCESS;
}

// --- enumeration

EResult PC_SaveDevice::Enumerate(DeviceOperation& operation, KIV::int32 typeMask, IEnumerationOutput& output,
                                 const InstanceNameList* names, int first, int limit) {
  if (operation.m_pPackage == nullptr) return PACKAGE_NOT_FOUND;
  {
    // Held for this test alone. The files are read later without the lock, from a copy of the
    // list.
    std::lock_guard<std::recursive_mutex> guard(m_MapLock);
    InstanceList* const* found = m_InstanceMap.Find(operation.m_pPackage->m_PackageId);
    if (found == nullptr || *found == nullptr) return FAILED;
  }
  // With a name list, first and limit are not used, and a name the map does not know still yields
  // an item, marked as not present.
  if (names != nullptr) {
    for (const InstanceName& name : *names) {
      // Only a cancel ends the enumeration; an instance that fails for another reason is left and
      // the next one is tried.
      if (EnumerateInstance(name.c_str(), operation, typeMask, output) == CANCELLED) return CANCELLED;
    }
    return SUCCESS;
  }
  const InstanceList instances = GetInstances(operation.m_pPackage->m_PackageId);
  const int count = instances.Count();
  // The limit is used as an end index, not as a number of items: first 2 and limit 5 visit
  // instances 2, 3 and 4. A negative limit or one above the count means the end of the list.
  const int end = limit < 0 || limit > count ? count : limit;
  for (int i = first < 0 ? 0 : first; i < end; ++i) {
    if (EnumerateInstance(instances[i].m_Name.c_str(), operation, typeMask, output) == CANCELLED) return CANCELLED;
  }
  return SUCCESS;
}

// Yields one item per slot of a multi-slot package, the unused slots included, or a single item
// otherwise. It overwrites the operation's name and slot as it goes, because ExamineInstance takes
// the path from them.
EResult PC_SaveDevice::EnumerateInstance(const char* name, DeviceOperation& operation, KIV::int32 typeMask,
                                         IEnumerationOutput& output) {
  const PackageDescriptor& package = *operation.m_pPackage;
  bool known = false;
  std::bitset<InstanceEntry::kMaxSlots> slots;
  for (const InstanceEntry& entry : GetInstances(package.m_PackageId)) {
    if (std::strncmp(entry.m_Name.c_str(), name, 32) == 0) {
      known = true;
      slots = entry.m_UsedSlots;
      break;
    }
  }
  operation.m_InstanceName = name;
  const bool multiSlot = package.m_bIsMultiSlot;
  const int passes = multiSlot ? std::min(package.m_iNumSlots, InstanceEntry::kMaxSlots) : 1;
  EResult result = SUCCESS;
  for (int pass = 0; pass < passes && result == SUCCESS; ++pass) {
    bool present = known;
    if (multiSlot) {
      present = known && slots.test(static_cast<size_t>(pass));
      operation.m_iSlot = pass;
    }
    auto* item = MemNew<EnumeratedInstance>(package.m_PackageId, (typeMask & OperationRequest::kMaskHeader) != 0);
    if (item == nullptr) return FAILED;
    item->SetName(name);
    item->SetSlot(multiSlot ? pass : -1);
    // With an empty mask no file is opened, and the state rests on the instance map alone.
    if (typeMask != 0 && present) {
      result = ExamineInstance(operation, *item);
      if (result != SUCCESS) {
        // An item that was not pushed still belongs to this method; once pushed, it is not touched
        // again here.
        MemDelete(item);
        break;
      }
    } else {
      item->m_iState = present ? SaveListEntry::kValid : SaveListEntry::kNotPresent;
    }
    output.Push(item);
    output.Progress();
    // Asked after the push, so the item just finished is still delivered before the enumeration
    // stops.
    if (output.IsCancelRequested()) result = CANCELLED;
  }
  return result;
}

EResult PC_SaveDevice::ExamineInstance(DeviceOperation& operation, EnumeratedInstance& item) const {
  const PackageDescriptor& package = *operation.m_pPackage;
  const std::string path = InstancePath(operation.m_InstanceName.c_str());
  // A missing or damaged container marks the entry; other errors end the instance.
  const auto classify = [&item](EResult read, bool missingIsDamage) {
    // SUCCESS here means that the item has its state, not that the save is good, so one damaged
    // save does not end the enumeration.
    if (read == FILE_NOT_FOUND) {
      item.m_iState = missingIsDamage ? SaveListEntry::kDamaged : SaveListEntry::kNotPresent;
      return SUCCESS;
    }
    if (read == CORRUPTED) {
      item.m_iState = SaveListEntry::kDamaged;
      return SUCCESS;
    }
    return read;
  };
  const auto keepTexts = [&item](const Container& container) {
    // There are no texts to fill when the item was created without the header.
    if (EnumeratedInstance::HeaderTexts* texts = item.GetTexts()) {
      CopyWide(texts->m_Name, EnumeratedInstance::kNameChars, container.name);
      CopyWide(texts->m_Description, EnumeratedInstance::kDescriptionChars, container.description);
    }
  };
  if (!package.m_bIsMultiSlot) {
    Container container;
    const EResult read = ReadContainer(path, operation, true, kPartAll, container);
    if (read != SUCCESS) return classify(read, false);
    keepTexts(container);
    return ReadIntoEntry(path, operation, container, item);
  }
  // The header lives in "Main", the slot's elements in the slot's container.
  Container mainContainer;
  EResult read = ReadContainer(path + "\\Main", operation, true, kPartMain, mainContainer);
  // The slot is in use according to the map, so a missing main container means damage rather than
  // an absent save.
  if (read != SUCCESS) return classify(read, true);
  // Kept before the slot is read, so an item whose slot turns out damaged still shows its name and
  // description.
  keepTexts(mainContainer);
  const std::string slotPath = SlotPath(path, operation.m_iSlot);
  Container slotContainer;
  read = ReadContainer(slotPath, operation, false, kPartSlot, slotContainer);
  if (read != SUCCESS) return classify(read, false);
  // Just the slot's elements are loaded; the blocks of the main container are not read for an
  // entry.
  return ReadIntoEntry(slotPath, operation, slotContainer, item);
}

// Points the memory targets at buffers that belong to the item, lets LoadContainer fill them, and
// then takes the buffers away from the targets again.
EResult PC_SaveDevice::ReadIntoEntry(const std::string& path, DeviceOperation& operation, const Container& container,
                                     EnumeratedInstance& item) const {
  for (int i = 0; i < operation.m_Elements.Count(); ++i) {
    DeviceOperation::ElementSlot& element = operation.m_Elements[i];
    // A target of another class gets no buffer from the item, though LoadContainer still loads it
    // in its own way.
    auto* target = dynamic_cast<MemBufferElementTarget*>(element.m_pTarget);
    const int e = container.entryOf[static_cast<size_t>(i)];
    if (target == nullptr || e < 0) continue;
    const KIV::uint64 size = container.entries[static_cast<size_t>(e)].m_uiSize;
    target->SetLoadSize(size);
    // An empty element needs no buffer.
    KIV::uint8* buffer = size != 0 ? item.AllocateElementBuffer(element.m_pFile->m_Id, size) : nullptr;
    if (!target->Bind(buffer, size, nullptr) && size != 0) {
      item.m_iState = SaveListEntry::kDamaged;
      return SUCCESS;
    }
  }
  const EResult loaded = LoadContainer(path, operation, container);
  // The buffers belong to the entry, which leaves for the main thread.
  for (DeviceOperation::ElementSlot& element : operation.m_Elements) {
    // Done before the result is looked at, so that a failed load lets go of the buffers as well.
    if (auto* target = dynamic_cast<MemBufferElementTarget*>(element.m_pTarget)) target->Bind(nullptr, 0, nullptr);
  }
  if (loaded == SUCCESS) {
    item.m_iState = SaveListEntry::kValid;
    return SUCCESS;
  }
  item.m_iState = SaveListEntry::kDamaged;
  // Damage is settled by the item's state, and the enumeration goes on. Any other error is passed
  // up, and EnumerateInstance then destroys the item.
  return loaded == CORRUPTED ? SUCCESS : loaded;
}

}  // namespace SaveSystem

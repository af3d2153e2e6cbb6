// The PC save device: the container layout, the folder scan, the checks on load, free space, deletes,
// generated names, and what an interrupted save leaves behind.
#include <gtest/gtest.h>

#include <functional>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "genericlib/MemoryHelpers.h"
#include "kiv/tests/LogCapture.h"
#include "kiv/tests/TempFolderTest.h"
#include "os/SaveFiles.h"
#include "savesystem/device/SaveDevice.h"
#include "savesystem/targets/Targets.h"
#include "screens/common/CommonHelpers.h"

namespace {

using namespace SaveSystem;
namespace fs = std::filesystem;

// Filled by position: {"Head", true} is a file outside the slots, and {"F", false, true, false, 2}
// one with a fixed size of 2 KB.
struct FileEntry {
  const char* name;
  bool notSlottable = false;
  bool fixedSize = false;
  bool maximumSize = false;
  int sizeKB = 0;
};

// Builds a package descriptor whose files keep the order of the list, which is also the order of
// the buffers in the tests. A slot count above 0 makes it a multi-slot package. The result is
// allocated with MemNew and must be handed to the fixture, which frees it.
PackageDescriptor* NewPackage(const char* name, std::vector<FileEntry> files, int slots = 0, bool multiInstance = false) {
  auto* package = MemNew<PackageDescriptor>();
  package->m_PackageId = CObjectId(name);
  std::snprintf(package->m_szName, sizeof(package->m_szName), "%s", name);
  package->m_bIsMultiSlot = slots > 0;
  package->m_iNumSlots = slots;
  package->m_bIsMultiInstance = multiInstance;
  package->m_iMaxMultiInstancePackages = multiInstance ? 8 : 0;
  for (const FileEntry& entry : files) {
    auto* file = MemNew<SaveFileDescriptor>();
    file->m_Id = CObjectId(entry.name);
    std::snprintf(file->m_szFileName, sizeof(file->m_szFileName), "%s", entry.name);
    file->m_bIsNotSlottable = entry.notSlottable;
    file->m_bHasFixedSize = entry.fixedSize;
    file->m_bHasMaximumSize = entry.maximumSize;
    file->m_iSizeKB = entry.sizeKB;
    file->m_uiType = SaveFileDescriptor::kTypeBody;
    file->m_iContains = SaveFileDescriptor::kContainsMemory;
    package->m_SaveFiles.PushBack(file);
  }
  return package;
}

using Buffers = std::vector<std::vector<KIV::uint8>>;

// The write hook's limit: writes fail once this many bytes of a file are written.
std::atomic<KIV::uint64> g_failAt{0};
// Turns the failing write into the death of the process. It is set in a forked child only, so the
// test process keeps it false.
std::atomic<bool> g_kill{false};

// Returns how many of the next bytes may be written. With a limit of 2310 and 2304 bytes written,
// a write of 16 is cut to 6, and any later one gets 0. A write that ends exactly at the limit
// passes whole. The hook is a plain function pointer and cannot carry state, hence the globals.
uint64_t FailAt(uint64_t written, uint64_t size) {
  const KIV::uint64 limit = g_failAt.load();
  if (written + size <= limit) return size;
  if (g_kill.load()) {
    // What a crash at that byte leaves: the bytes before it.
    ::raise(SIGKILL);
  }
  return limit > written ? limit - written : 0;
}

class SaveDeviceTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    EnterTempFolder("/tmp/zeph_savedev_XXXXXX");
    // Setting the root also removes old temporary files, so tests that place such files do it
    // after this point.
    m_device.SetRoot(m_root.c_str());
  }
  void TearDown() override {
    // The override, the write hook and the clock are global to the process. They are reset here
    // because a failed ASSERT leaves a test early, before its own reset.
    os::SetSaveFreeBytesOverride(-1);
    os::SetSaveWriteHook(nullptr);
    SetFixedTimeSource(nullptr);
    // The device was given the address of this map, so it must not be used once the descriptors
    // are gone.
    for (auto& entry : m_packages) MemDelete(entry.value);
    LeaveTempFolder();
  }
  // Takes ownership of the descriptor, which lives until TearDown, and gives the device the map
  // again after the insertion. The returned pointer is for use in operations, not for deleting.
  const PackageDescriptor* Add(PackageDescriptor* package) {
    m_packages.Insert(package->m_PackageId, package);
    m_device.SetPackages(&m_packages);
    return package;
  }
  // One memory target per file, over the buffers (element i over buffers[i]).
  void Fill(DeviceOperation& op, const PackageDescriptor* package, Buffers& buffers, int slot, const char* name) {
    // Slot -1 stands for no particular slot. A null name leaves the operation's instance name as
    // it was.
    op.m_pPackage = package;
    op.m_iSlot = slot;
    if (name != nullptr) op.m_InstanceName = name;
    for (int i = 0; i < package->m_SaveFiles.Count(); ++i) {
      DeviceOperation::ElementSlot element;
      element.m_pFile = package->m_SaveFiles[i];
      auto* target = MemNew<MemBufferElementTarget>();
      // The target works directly on the caller's memory, which is how loaded bytes reach the
      // test. The buffers must therefore outlive the operation and must not be resized meanwhile,
      // and there must be one for each file of the package.
      target->Bind(buffers[i].data(), buffers[i].size(), nullptr);
      target->Prepare();
      element.m_pTarget = target;
      op.m_Elements.PushBack(element);
    }
  }
  // The buffers are passed by value so that a temporary can be given, and the copy lives until the
  // operation is over.
  EResult Save(const PackageDescriptor* package, Buffers buffers, int slot = -1, KIV::uint64* size = nullptr,
               const char* name = nullptr) {
    DeviceOperation op;
    Fill(op, package, buffers, slot, name);
    KIV::uint64 saved = 0;
    const EResult result = m_device.Save(op, saved);
    // Passed on whatever the result, since a save refused for lack of space still reports the size
    // it needed.
    if (size != nullptr) *size = saved;
    return result;
  }
  // By reference, unlike in Save, because the loaded bytes are to be found in the caller's
  // buffers.
  EResult Load(const PackageDescriptor* package, Buffers& buffers, int slot = -1) {
    DeviceOperation op;
    Fill(op, package, buffers, slot, nullptr);
    return m_device.Load(op, 2);
  }
  // Needs no elements: package and slot are enough, and slot -1 deletes the whole instance.
  EResult Delete(const PackageDescriptor* package, int slot) {
    DeviceOperation op;
    op.m_pPackage = package;
    op.m_iSlot = slot;
    return m_device.Delete(op);
  }
  std::string Saves() const { return m_root + "/Saves/"; }
  static std::string Bytes(const std::string& path) { return ReadHost(path); }
  // Writes past the device, straight to the disk, so a test can put any damage into a container
  // without the device noticing.
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static KIV::uint64 U64(const std::string& bytes, size_t at) {
    KIV::uint64 v = 0;
    // Starts at the highest byte, as the numbers are stored lowest byte first. The cast keeps a
    // byte such as 0x8C (140) from becoming negative where char is signed, which would set all the
    // higher bits.
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  }
  static void SetU64(std::string& bytes, size_t at, KIV::uint64 v) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  }
  static void SetU32(std::string& bytes, size_t at, KIV::uint32 v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  }
  // Searches subfolders as well, because the slots of a package lie in a folder of their own.
  static bool HasTemporary(const std::string& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().string().ends_with(".~tmp")) return true;
    }
    return false;
  }

  // Declared before the device, so that it is destroyed after it; the device refers to this map.
  PackageMap m_packages;
  PC_SaveDevice m_device;
};

// Byte i is seed * 31 + i * 7, cut to 8 bits: seed 1 gives 31, 38, 45 and so on. The same
// arguments give the same bytes, so a test can build the expected contents again, and two
// neighbouring seeds differ at every position.
Buffers Pattern(std::vector<size_t> sizes, int seed) {
  Buffers buffers;
  for (size_t size : sizes) {
    std::vector<KIV::uint8> b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<KIV::uint8>(seed * 31 + i * 7);
    buffers.push_back(b);
  }
  return buffers;
}

// Filled with 0xAA instead of 0, so a load that should not touch its targets can be checked by
// comparing with a fresh blank.
Buffers Blank(std::vector<size_t> sizes) {
  Buffers buffers;
  for (size_t size : sizes) buffers.emplace_back(size, 0xAA);
  return buffers;
}

TEST_F(SaveDeviceTest, SlotContainerLayoutAndNeededSize) {
  // "Head" is not slottable and goes into the shared container "Main"; "A" and "B" go into the
  // container of the slot.
  const PackageDescriptor* champ = Add(NewPackage("Champ", {{"Head", true}, {"A"}, {"B"}}, 3));
  KIV::uint64 size = 0;
  // The size reported is an upper bound: it sums to 5234 bytes, while the two files take 2390 and
  // 540. The difference of 2304 is the header, which is counted for the slot although a slot's
  // container has none.
  ASSERT_EQ(Save(champ, Pattern({10, 100, 300}, 1), 0, &size), SUCCESS);

  // Two elements of 100 and 300 bytes without header: 400 + 4 + 128 + 8 bytes, D = 140.
  const std::string slot = Bytes(Saves() + "Champ/0");
  ASSERT_EQ(slot.size(), 540u);
  EXPECT_EQ(slot[400], 2);
  EXPECT_EQ(std::string(slot.c_str() + 404), "A");
  // A directory entry takes 64 bytes, with the name at its start, the size at 40 and the offset at
  // 48. The second entry therefore begins at 404 + 64 = 468.
  EXPECT_EQ(U64(slot, 404 + 40), 100u);
  EXPECT_EQ(U64(slot, 404 + 48), 0u);
  EXPECT_EQ(std::string(slot.c_str() + 468), "B");
  EXPECT_EQ(U64(slot, 468 + 40), 300u);
  // The offset counts from the start of the file. "B" follows the 100 bytes of "A", and with no
  // header in front "A" itself starts at 0.
  EXPECT_EQ(U64(slot, 468 + 48), 100u);
  // The last 8 bytes hold the length of the directory with themselves included: 4 for the count, 2
  // * 64 for the entries and 8, which is 140. A reader can find the directory from the end of the
  // file.
  EXPECT_EQ(U64(slot, 532), 140u);
  // "Main" holds the header and the unslotted file.
  EXPECT_EQ(Bytes(Saves() + "Champ/Main").size(), 2304u + 10 + 4 + 64 + 8);
  // Needed sizes: 10 + 64 + 2316 for "Main", 400 + 2444 for the slot.
  EXPECT_EQ(size, 10u + 64 + 2316 + 2844);

  Buffers back = Blank({10, 100, 300});
  ASSERT_EQ(Load(champ, back, 0), SUCCESS);
  EXPECT_EQ(back, Pattern({10, 100, 300}, 1));
  Buffers other = Blank({10, 100, 300});
  // "Main" exists and is sound, but the slot's own container is missing, and that decides the
  // result.
  EXPECT_EQ(Load(champ, other, 1), FILE_NOT_FOUND);  // an empty slot
  EXPECT_EQ(m_device.CountInstances(champ, champ->m_PackageId, nullptr, -1, -1), 1);
}

TEST_F(SaveDeviceTest, FillingTheMapReadsSlotsNamesAndDropsStaleTemporaries) {
  const PackageDescriptor* champ = Add(NewPackage("Champ", {{"Head", true}, {"A"}}, 3));
  const PackageDescriptor* race = Add(NewPackage("Race", {{"A"}}, 8));
  const PackageDescriptor* photo = Add(NewPackage("Photo", {{"A"}}, 0, true));
  const PackageDescriptor* profile = Add(NewPackage("Profile", {{"A"}}));
  // The names mix what belongs to a package with what does not. "Main", "notes" and the temporary
  // file are no slots, so "Champ" has slots 0 and 2, and "Unknown" fits no package.
  for (const char* file : {"Champ/Main", "Champ/0", "Champ/2", "Champ/notes", "Champ/1.~tmp", "Race/007", "photo",
                           "PhotoX1", "PHOTOab", "profile", "Profile.~tmp", "Unknown"}) {
    // One byte is no valid container, yet these files are counted: the scan goes by names and does
    // not check contents.
    Write("Saves/" + std::string(file), "x");
  }
  ASSERT_EQ(m_device.FillInstanceMap(), SUCCESS);

  KIV::int32 count = 0;
  ASSERT_EQ(m_device.Count(champ->m_PackageId, count), SUCCESS);
  EXPECT_EQ(count, 2);
  const auto champs = m_device.GetInstances(champ->m_PackageId);
  ASSERT_EQ(champs.Count(), 1);
  EXPECT_TRUE(champs[0].m_UsedSlots.test(0) && champs[0].m_UsedSlots.test(2) && !champs[0].m_UsedSlots.test(1));
  const auto races = m_device.GetInstances(race->m_PackageId);
  ASSERT_EQ(races.Count(), 1);
  // "007" is read as the number 7, the last slot of a package with eight.
  EXPECT_TRUE(races[0].m_UsedSlots.test(7));
  // A multi-instance package takes longer names in any case, not its own name in another case.
  EXPECT_EQ(m_device.GetInstances(photo->m_PackageId).Count(), 2);
  // DELETED is also the answer for a name that is not in the map, as with this file that was
  // passed over.
  EXPECT_EQ(m_device.GetInstanceState(photo->m_PackageId, "photo"), DELETED);
  EXPECT_EQ(m_device.GetInstanceState(photo->m_PackageId, "PhotoX1"), 1);
  // The name part narrows the count: of "PhotoX1" and "PHOTOab" only the first matches "X".
  EXPECT_EQ(m_device.CountInstances(photo, photo->m_PackageId, "X", -1, -1), 1);
  // A package with a single instance does accept its own name in another case, here "profile".
  EXPECT_EQ(m_device.CountInstances(profile, profile->m_PackageId, nullptr, -1, -1), 1);
  EXPECT_FALSE(fs::exists(Saves() + "Profile.~tmp"));
  EXPECT_FALSE(fs::exists(Saves() + "Champ/1.~tmp"));
  EXPECT_EQ(m_device.CleanInstanceMap(), SUCCESS);
  EXPECT_EQ(m_device.CountInstances(champ, champ->m_PackageId, nullptr, -1, -1), 0);
}

TEST_F(SaveDeviceTest, OpeningTheFolderRemovesWhatAnInterruptedSaveLeft) {
  for (const char* file : {"Profile.~tmp", "Profile", "Champ/1.~tmp", "Champ/0"}) Write("Saves/" + std::string(file), "x");
  // A second device, because the fixture's one got its root before these files existed. No
  // packages are set and no map is filled, so opening the folder alone must do the cleaning,
  // inside subfolders too.
  PC_SaveDevice device;
  device.SetRoot(m_root.c_str());
  EXPECT_FALSE(fs::exists(Saves() + "Profile.~tmp"));
  EXPECT_FALSE(fs::exists(Saves() + "Champ/1.~tmp"));
  EXPECT_TRUE(fs::exists(Saves() + "Profile")) << "the saves themselves stay";
  EXPECT_TRUE(fs::exists(Saves() + "Champ/0"));
}

// Damage to a container that holds a 16-byte and a 64-byte element with header: file layout
// header 0..2303, blocks at 2304 and 2320, N at 2384, entries at 2388 and 2452, D at 2516.
struct Damage {
  const char* what;
  // A function without captures that changes the bytes in place; it may also change their number.
  void (*apply)(std::string& bytes);
};

// A damaged container is refused by a load before any target is filled, and a save does not write
// over it (the player is asked first; deleted, it can be saved again).
TEST_F(SaveDeviceTest, DamagedContainersAreRefusedAndNotWrittenOver) {
  const PackageDescriptor* profile = Add(NewPackage("Profile", {{"Header"}, {"Body"}}));
  ASSERT_EQ(Save(profile, Pattern({16, 64}, 2)), SUCCESS);
  const std::string good = Bytes(Saves() + "Profile");
  ASSERT_EQ(good.size(), 2524u);

  // The correct D is 64 * 2 + 12 = 140. Offset 2380 puts the end of the block at 2444, past 2384,
  // and size 100 ends at 2420. Offset 2310 ends at 2374, which is within the area, so only the
  // comparison with the other block finds it. The huge size plus offset 2304 wraps round to 2203,
  // so a plain sum would look acceptable.
  const Damage damages[] = {
      {"D is not 64 N + 12", [](std::string& b) { SetU64(b, 2516, 141); }},
      {"D larger than the file", [](std::string& b) { SetU64(b, 2516, 1ull << 40); }},
      {"N differs from the package", [](std::string& b) { SetU32(b, 2384, 3); }},
      {"a block past the block area", [](std::string& b) { SetU64(b, 2452 + 48, 2380); }},
      {"a block size running into the directory", [](std::string& b) { SetU64(b, 2452 + 40, 100); }},
      {"an offset inside the header", [](std::string& b) { SetU64(b, 2388 + 48, 10); }},
      {"a huge size that wraps", [](std::string& b) { SetU64(b, 2388 + 40, ~0ull - 100); }},
      {"overlapping blocks", [](std::string& b) { SetU64(b, 2452 + 48, 2310); }},
      {"a missing element name", [](std::string& b) { b[2452] = 'X'; }},
      {"a cut file", [](std::string& b) { b.resize(2000); }},
      {"an empty file", [](std::string& b) { b.clear(); }},
  };
  for (const Damage& damage : damages) {
    // Every case starts from the sound bytes, so the damages do not add up.
    std::string bytes = good;
    damage.apply(bytes);
    Put(Saves() + "Profile", bytes);
    Buffers back = Blank({16, 64});
    kivtest::LogCapture log("/SaveSystem");
    EXPECT_EQ(Load(profile, back), CORRUPTED) << damage.what;
    EXPECT_NE(log.Take().find("Saves\\Profile: damaged save: "), std::string::npos) << damage.what;
    // The targets still hold the filler, which shows that the whole container is checked before
    // the first block is copied.
    EXPECT_EQ(back, Blank({16, 64})) << damage.what;
    EXPECT_EQ(Save(profile, Pattern({16, 64}, 5)), CORRUPTED) << damage.what;
    // The refused save must leave even the damaged file byte for byte as it was.
    EXPECT_EQ(Bytes(Saves() + "Profile"), bytes) << damage.what;
  }
  // A folder in the container's place cannot be read, and says why.
  fs::remove(Saves() + "Profile");
  fs::create_directories(Saves() + "Profile");
  {
    Buffers back = Blank({16, 64});
    kivtest::LogCapture log("/SaveSystem");
    // FAILED and not CORRUPTED: a container that cannot be read is kept apart from one that was
    // read and found damaged.
    EXPECT_EQ(Load(profile, back), FAILED);
    EXPECT_NE(log.Take().find("Saves\\Profile: the save cannot be read: Is a directory"), std::string::npos);
  }
  fs::remove(Saves() + "Profile");
  Put(Saves() + "Profile", "damaged");
  // Deleting does not need a readable container. It is the way out of the state in which both
  // loading and saving are refused.
  ASSERT_EQ(Delete(profile, -1), SUCCESS);
  EXPECT_EQ(Save(profile, Pattern({16, 64}, 5)), SUCCESS);
  Buffers saved = Blank({16, 64});
  EXPECT_EQ(Load(profile, saved), SUCCESS);
  EXPECT_EQ(saved, Pattern({16, 64}, 5));
  Put(Saves() + "Profile", good);
  Buffers back = Blank({16, 64});
  EXPECT_EQ(Load(profile, back), SUCCESS);
  EXPECT_EQ(back, Pattern({16, 64}, 2));
}

TEST_F(SaveDeviceTest, StoredBlockSizesFollowTheFileLimits) {
  struct Case {
    FileEntry file;
    size_t stored;
    EResult expected;
  };
  // Sizes are compared in whole KB, rounded up. The limits apply when loading: each of these sizes
  // can be saved, and the ones outside the limit are refused afterwards.
  const Case cases[] = {
      {{"F", false, true, false, 2}, 1500, SUCCESS},     // rounded up to 2 KB
      {{"F", false, true, false, 2}, 2100, CORRUPTED},   // 3 KB
      {{"F", false, true, false, 2}, 900, CORRUPTED},    // 1 KB
      {{"F", false, false, true, 2}, 2048, SUCCESS},     // at the maximum
      {{"F", false, false, true, 2}, 2049, CORRUPTED},   // above it
      {{"F", false, true, false, 0}, 300, SUCCESS},      // fixed 0 KB: the target's own size
  };
  for (const Case& c : cases) {
    // All rows use the name "Profile", so the old descriptor is freed and the map emptied before
    // the next one is added under the same id. Until then the map holds freed pointers.
    for (auto& entry : m_packages) MemDelete(entry.value);
    m_packages.Clear();
    const PackageDescriptor* package = Add(NewPackage("Profile", {c.file}));
    // This writes over the container of the row before, which does not stop the save even when its
    // block was outside the limits.
    ASSERT_EQ(Save(package, Pattern({c.stored}, 3)), SUCCESS);
    Buffers back = Blank({c.stored});
    EXPECT_EQ(Load(package, back), c.expected) << c.stored;
  }
  // Fixed 0 KB with a target that expects another size.
  Buffers small = Blank({200});
  EXPECT_EQ(Load(m_packages[0].value, small), CORRUPTED);
}

TEST_F(SaveDeviceTest, FreeSpaceMustCoverTheWholeContainer) {
  const PackageDescriptor* profile = Add(NewPackage("Profile", {{"Header"}, {"Body"}}));
  // The two blocks, two directory entries of 64 bytes and 2316 for the header, the count and D.
  // The sum of 2524 is exactly the size of the file.
  const KIV::uint64 needed = 16 + 64 + 128 + 2316;
  os::SetSaveFreeBytesOverride(static_cast<int64_t>(needed));
  KIV::uint64 size = 0;
  ASSERT_EQ(Save(profile, Pattern({16, 64}, 4), -1, &size), SUCCESS);
  EXPECT_EQ(size, needed);
  // One byte less is refused although a save of the same size is about to be replaced: the space
  // of the old file is not counted as free, since it has to stay until the new one is complete.
  os::SetSaveFreeBytesOverride(static_cast<int64_t>(needed) - 1);
  EXPECT_EQ(Save(profile, Pattern({16, 64}, 5), -1, &size), NOT_ENOUGH_SPACE);
  EXPECT_EQ(size, needed);
  Buffers back = Blank({16, 64});
  ASSERT_EQ(Load(profile, back), SUCCESS);
  EXPECT_EQ(back, Pattern({16, 64}, 4));
}

TEST_F(SaveDeviceTest, DeletesOfSlotsAndWholeInstances) {
  const PackageDescriptor* champ = Add(NewPackage("Champ", {{"Head", true}, {"A"}}, 3));
  ASSERT_EQ(Save(champ, Pattern({8, 8}, 1), 0), SUCCESS);
  ASSERT_EQ(Save(champ, Pattern({8, 8}, 1), 1), SUCCESS);
  ASSERT_EQ(m_device.CountInstances(champ, champ->m_PackageId, nullptr, -1, -1), 2);
  // Removed behind the device's back, so the map and the disk no longer agree.
  fs::remove(Saves() + "Champ/1");
  EXPECT_EQ(Delete(champ, 1), FILE_NOT_FOUND);
  // A delete that finds no file leaves the slot's mark in the map; the count falls only after a
  // delete that succeeds.
  EXPECT_EQ(m_device.CountInstances(champ, champ->m_PackageId, nullptr, -1, -1), 2);  // still marked
  EXPECT_EQ(Delete(champ, 0), SUCCESS);
  EXPECT_EQ(m_device.CountInstances(champ, champ->m_PackageId, nullptr, -1, -1), 1);
  EXPECT_TRUE(fs::exists(Saves() + "Champ/Main")) << "a sound main container stays with the other slots";
  // Slot -1 removes the rest of the instance with its folder, even though the file of slot 1 is
  // already missing.
  EXPECT_EQ(Delete(champ, -1), SUCCESS);
  EXPECT_FALSE(fs::exists(Saves() + "Champ"));
  EXPECT_EQ(m_device.GetInstanceState(champ->m_PackageId, "Champ"), DELETED);
  const PackageDescriptor* profile = Add(NewPackage("Profile", {{"A"}}));
  EXPECT_EQ(Delete(profile, -1), FILE_NOT_FOUND);
}

// A slot's delete takes the shared main container with it when that is damaged (cut, or its
// directory wrong), so that the slot can be saved again; the other slots keep their files.
TEST_F(SaveDeviceTest, ASlotsDeleteTakesADamagedMainContainerWithIt) {
  const PackageDescriptor* champ = Add(NewPackage("Champ", {{"Head", true}, {"A"}}, 3));
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
  };
  const Case cases[] = {
      {"cut in half", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }},
      {"its directory size wrong",
       [](const std::string& bytes) {
         std::string out = bytes;
         // Raises the lowest byte of D, which is 64 + 12 = 76 for the single element of "Main", to
         // 77. The file keeps its length, so only the check of the directory can find this.
         out[out.size() - 8] = static_cast<char>(out[out.size() - 8] + 1);
         return out;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Save(champ, Pattern({8, 8}, 1), 0), SUCCESS);
    ASSERT_EQ(Save(champ, Pattern({8, 8}, 2), 1), SUCCESS);
    const std::string slot1 = Bytes(Saves() + "Champ/1");
    Put(Saves() + "Champ/Main", c.damage(Bytes(Saves() + "Champ/Main")));
    // The container of slot 0 is sound, but a save also writes the shared "Main" and is refused
    // because of that one.
    EXPECT_EQ(Save(champ, Pattern({8, 8}, 3), 0), CORRUPTED);
    EXPECT_EQ(Delete(champ, 0), SUCCESS);
    EXPECT_FALSE(fs::exists(Saves() + "Champ/Main"));
    EXPECT_FALSE(fs::exists(Saves() + "Champ/0"));
    EXPECT_EQ(Bytes(Saves() + "Champ/1"), slot1);
    // With the damaged "Main" gone the save writes a new one, without slot 1 having been touched.
    EXPECT_EQ(Save(champ, Pattern({8, 8}, 3), 0), SUCCESS);
    // Removes the remaining slot, so the next case starts with an empty folder.
    EXPECT_EQ(Delete(champ, -1), SUCCESS);
  }
}

// 90 minutes are 5,400,000,000 microseconds, plus 123. Cut to 32 bits this is 1105032827, the seed
// of the first case below, so both tests expect the same generated part "2IAOAHV".
KIV::int64 NinetyMinutesIn() { return 5400000123LL; }

TEST_F(SaveDeviceTest, InstanceNames) {
  // Minutes since 2000 and four generator steps of the seed, both in base 36.
  struct Case {
    KIV::int64 minutes;
    KIV::uint32 seed;
    const char* expected;
  };
  // 90 is 2 * 36 + 18, written "2I", and the generator adds "AOAHV". For 0 minutes no digit is
  // written, so that name consists of the generator's part alone. 12345678 gives "7CLZI".
  for (const Case& c : {Case{90, 1105032827u, "2IAOAHV"}, Case{0, 0u, "8DJT1"}, Case{12345678, 0xDEADBEEFu, "7CLZI3M81M"}}) {
    InstanceName name;
    PC_SaveDevice::AppendGeneratedName(name, c.minutes, c.seed);
    EXPECT_STREQ(name.c_str(), c.expected);
  }
  // Under a fixed clock: 90 minutes after 2000-01-01 00:00, seeded with the same microseconds.
  SetFixedTimeSource(&NinetyMinutesIn);
  const PackageDescriptor* photo = Add(NewPackage("Photo", {{"A"}}, 0, true));
  InstanceName name;
  // The empty name asks for a generated one, which is the package's name followed by the generated
  // part.
  ASSERT_EQ(PC_SaveDevice::MakeInstanceName(*photo, name), SUCCESS);
  EXPECT_STREQ(name.c_str(), "Photo2IAOAHV");
  // A given name that starts with the package's name is kept as it is.
  name = "PhotoMine";
  ASSERT_EQ(PC_SaveDevice::MakeInstanceName(*photo, name), SUCCESS);
  EXPECT_STREQ(name.c_str(), "PhotoMine");
  const PackageDescriptor* profile = Add(NewPackage("Profile", {{"A"}}));
  // A package without several instances has one fixed name, so whatever was passed is replaced by
  // it.
  name = "Other";
  ASSERT_EQ(PC_SaveDevice::MakeInstanceName(*profile, name), SUCCESS);
  EXPECT_STREQ(name.c_str(), "Profile");
  // A name that leaves the folder or does not fit is refused.
  for (const char* bad : {"Photo..\\..\\x", "Photo/x", "Photo x"}) {
    // Set again for each case because the function works on the name it is given.
    name = bad;
    EXPECT_EQ(PC_SaveDevice::MakeInstanceName(*photo, name), INVALID_REQUEST) << bad;
  }
  // 33 characters are too many. Underscore and hyphen are allowed next to letters and digits,
  // while the space, the slash and the dots above are not.
  EXPECT_FALSE(IsValidInstanceName("Photo0123456789012345678901234567"));
  EXPECT_TRUE(IsValidInstanceName("Photo_-9"));
}

TEST_F(SaveDeviceTest, AWriteFailingAtAnyByteKeepsThePreviousSave) {
  const PackageDescriptor* profile = Add(NewPackage("Profile", {{"Header"}, {"Body"}}));
  ASSERT_EQ(Save(profile, Pattern({16, 64}, 6)), SUCCESS);
  const KIV::uint64 fileSize = Bytes(Saves() + "Profile").size();
  // Covers every byte from 0 to 2523, so the write breaks in the header, in both blocks and in the
  // directory. The full size is left out, because a limit that is just reached does not fail.
  for (KIV::uint64 offset = 0; offset < fileSize; ++offset) {
    g_failAt = offset;
    os::SetSaveWriteHook(&FailAt);
    ASSERT_NE(Save(profile, Pattern({16, 64}, 7)), SUCCESS) << offset;
    // Taken away before the load and set again in the next round, so that nothing but the save is
    // disturbed.
    os::SetSaveWriteHook(nullptr);
    Buffers back = Blank({16, 64});
    ASSERT_EQ(Load(profile, back), SUCCESS) << offset;
    ASSERT_EQ(back, Pattern({16, 64}, 6)) << offset;
  }
  ASSERT_EQ(Save(profile, Pattern({16, 64}, 7)), SUCCESS);
  // Neither the many failed saves nor the successful one leave a temporary file behind.
  EXPECT_FALSE(HasTemporary(Saves()));
  Buffers back = Blank({16, 64});
  ASSERT_EQ(Load(profile, back), SUCCESS);
  EXPECT_EQ(back, Pattern({16, 64}, 7));
}

TEST_F(SaveDeviceTest, AProcessKilledDuringASaveLeavesThePreviousOneLoadable) {
  const PackageDescriptor* profile = Add(NewPackage("Profile", {{"Header"}, {"Body"}}));
  ASSERT_EQ(Save(profile, Pattern({16, 64}, 8)), SUCCESS);
  // The child has its own copy of the memory, so the limit, the kill switch and the hook set there
  // do not reach the test process; the folder on disk is shared.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Six bytes into the first block, which starts at 2304, so the header is complete and the
    // contents are not.
    g_failAt = 2310;
    g_kill = true;
    os::SetSaveWriteHook(&FailAt);
    Save(profile, Pattern({16, 64}, 9));
    ::_exit(0);  // not reached: the write kills the process
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a death by signal from the normal exit that would follow if the write had gone through.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // SIGKILL cannot be caught, so no cleaning up runs in the child and the temporary file stays.
  // The load below must work with it still lying there; filling the map then removes it.
  EXPECT_TRUE(HasTemporary(Saves()));
  Buffers back = Blank({16, 64});
  ASSERT_EQ(Load(profile, back), SUCCESS);
  EXPECT_EQ(back, Pattern({16, 64}, 8));
  ASSERT_EQ(m_device.FillInstanceMap(), SUCCESS);
  EXPECT_FALSE(HasTemporary(Saves()));
  EXPECT_EQ(m_device.GetInstanceState(profile->m_PackageId, "Profile"), 1);
}

TEST(SaveDeviceErrors, SystemErrorsMapToResults) {
  struct Case {
    int error;
    EResult result;
  };
  // Missing paths, absent devices, damaged data and lack of space each have a result of their own.
  // EACCES is in none of these groups and becomes FAILED, and 0 means that there was no error.
  for (const Case& c : {Case{ENOENT, FILE_NOT_FOUND}, Case{ENOTDIR, FILE_NOT_FOUND}, Case{ENODEV, DEVICE_NOT_READY},
                        Case{ENXIO, DEVICE_NOT_READY}, Case{ENOMEDIUM, DEVICE_NOT_READY}, Case{EIO, CORRUPTED},
                        Case{EBADMSG, CORRUPTED}, Case{ENOSPC, NOT_ENOUGH_SPACE}, Case{EDQUOT, NOT_ENOUGH_SPACE},
                        Case{EACCES, FAILED}, Case{0, SUCCESS}}) {
    EXPECT_EQ(PC_SaveDevice::MapError(c.error), c.result) << c.error;
  }
}

}  // namespace

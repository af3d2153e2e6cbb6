/*
 * Builds the save folder, the package descriptors and the PC save device on which the container
 * and enumeration targets run. The constructor points the device at the folder, fills the package
 * map and hands that map to the device last. A target then writes its input with Put, looks a
 * package up by name and runs device operations on it.
 */
#pragma once
// The save folder and packages of the save fuzz targets: a temporary folder with the PC save device
// on it, a single-slot "Profile", a multi-slot "Champ" (4 slots; "Head" in "Main") and a
// multi-instance "Photo", every file of memory content.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "os/SaveFiles.h"
#include "savesystem/device/SaveDevice.h"

namespace savefuzz {

// The name serves as both the id and the file name. The caller pushes the result into a package,
// whose destructor deletes it.
inline SaveSystem::SaveFileDescriptor* NewFile(const char* name, bool notSlottable, bool fixedSize, bool maximumSize,
                                               int sizeKB, KIV::uint32 type) {
  auto* file = MemNew<SaveSystem::SaveFileDescriptor>();
  file->m_Id = CObjectId(name);
  std::snprintf(file->m_szFileName, sizeof(file->m_szFileName), "%s", name);
  file->m_bIsNotSlottable = notSlottable;
  file->m_bHasFixedSize = fixedSize;
  file->m_bHasMaximumSize = maximumSize;
  file->m_iSizeKB = sizeKB;
  file->m_uiType = type;
  file->m_iContains = SaveSystem::SaveFileDescriptor::kContainsMemory;
  return file;
}

struct Fixture {
  Fixture() {
    using SaveSystem::SaveFileDescriptor;
    // Removed again when the process ends.
    const std::string& made = fuzzsupport::ProcessTempFolder("zeph_save_fuzz");
    root = !made.empty() ? made : "/tmp";
    device.SetRoot(root.c_str());
    // Put opens files but creates no folders, so this one must exist before the first write into
    // it.
    os::CreateSaveFolder(root + "/Saves/Champ");
    const KIV::uint32 body = SaveFileDescriptor::kTypeBody;
    const KIV::uint32 header = SaveFileDescriptor::kTypeHeader;

    SaveSystem::PackageDescriptor* profile = Add("Profile");
    profile->m_SaveFiles.PushBack(NewFile("Header", false, true, false, 1, body));
    profile->m_SaveFiles.PushBack(NewFile("Body", false, false, true, 2, body));

    SaveSystem::PackageDescriptor* champ = Add("Champ");
    champ->m_bIsMultiSlot = true;
    champ->m_iNumSlots = 4;
    champ->m_SaveFiles.PushBack(NewFile("Head", true, false, false, 0, header));
    champ->m_SaveFiles.PushBack(NewFile("A", false, false, false, 0, header));
    champ->m_SaveFiles.PushBack(NewFile("B", false, true, false, 0, body));

    SaveSystem::PackageDescriptor* photo = Add("Photo");
    photo->m_bIsMultiInstance = true;
    photo->m_iMaxMultiInstancePackages = 4;
    photo->m_SaveFiles.PushBack(NewFile("Head", false, false, true, 1, header));
    photo->m_SaveFiles.PushBack(NewFile("Picture", false, false, false, 0, body));
    device.SetPackages(&packages);
  }

  SaveSystem::PackageDescriptor* Add(const char* name) {
    auto* package = MemNew<SaveSystem::PackageDescriptor>();
    package->m_PackageId = CObjectId(name);
    std::snprintf(package->m_szName, sizeof(package->m_szName), "%s", name);
    // The map holds the pointer, so the constructor can go on filling the package after the
    // insert.
    packages.Insert(package->m_PackageId, package);
    return package;
  }
  // Null for a name that was not added.
  SaveSystem::PackageDescriptor* Package(const char* name) const {
    SaveSystem::PackageDescriptor* const* found = packages.Find(CObjectId(name));
    return found != nullptr ? *found : nullptr;
  }

  // Mode "wb" truncates, so nothing of a longer earlier input remains; size 0 still leaves an
  // empty file.
  static void Put(const std::string& path, const uint8_t* data, size_t size) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
      if (size != 0) std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
  }

  std::string root;
  // Declared before device, so it is destroyed after the device that was given its address.
  SaveSystem::PackageMap packages;
  SaveSystem::PC_SaveDevice device;
};

}  // namespace savefuzz

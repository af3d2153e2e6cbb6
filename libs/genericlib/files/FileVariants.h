#pragma once
// The platform and language variants of a path that the lookup tries, in order:
//   1 drive, insert, folder, PLATFORM_FOLDER \ localisation \ name extension   (a localisation is set)
//   2 drive, insert, folder, PLATFORM_FOLDER \ name extension
//   3 drive, insert, folder, localisation \ name extension                     (a localisation is set)
//   4 drive, insert, folder, name extension
// `insert` (the patch root of a patch pass on folders) stands right after the drive. A variant longer
// than a path may be (259 characters) is left out rather than cut, so that it never names another file.
#include <string>

#include "genericlib/PathHelpers.h"
#include "genericlib/files/FileLayer.h"

struct FileVariants {
  static constexpr int kPartSize = 260;

  std::string paths[4];
  int count = 0;
  char drive[kPartSize] = {};
  char folder[kPartSize] = {};
  char name[kPartSize] = {};
  char extension[kPartSize] = {};

  void Build(const char* path, const char* insert, const char* localisation) {
    SplitPath(path, drive, kPartSize, folder, kPartSize, name, kPartSize, extension, kPartSize);
    const std::string head = std::string(drive) + insert + folder;
    const std::string file = std::string(name) + extension;
    const bool localised = localisation != nullptr && localisation[0] != '\0';
    count = 0;
    if (localised) Add(head + PLATFORM_FOLDER + "\\" + localisation + "\\" + file);
    Add(head + PLATFORM_FOLDER + "\\" + file);
    if (localised) Add(head + localisation + "\\" + file);
    Add(head + file);
  }

 private:
  void Add(std::string candidate) {
    if (static_cast<int>(candidate.size()) <= kFileSettingLength) paths[count++] = std::move(candidate);
  }
};

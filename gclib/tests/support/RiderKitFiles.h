#pragma once
// The sample rider's kit files as the data build stages them: written by the kit file tool from the
// descriptions in data/ into Data/Animation/Rider/ below the working folder.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace gclibtest {

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)
inline bool MakeKitFile(const std::string& source, const std::string& target) {
  const std::string cmd = std::string("\"") + ZEPH_AKITMAKE + "\" \"" + source + "\" \"" + target + "\" > akitmake.txt 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// False (naming nothing) when the tool fails on one of the files.
inline bool StageRiderKitFiles() {
  const std::string source = std::string(ZEPH_DATA_DIR) + "/Data/Animation/Rider/";
  const std::string folder = "Data/Animation/Rider/";
  std::filesystem::create_directories(folder);
  for (const char* m : {"Stand", "RideLeft", "RideCenter", "RideRight", "Tuck", "Air", "Fall"}) {
    if (!MakeKitFile(source + m + ".xsm.akit", folder + m + ".xsm")) return false;
  }
  if (!MakeKitFile(source + "Rider.mos.akit", folder + "Rider.mos")) return false;
  if (!MakeKitFile(source + "Rider.akit", folder + "Rider.xac")) return false;
  if (!MakeKitFile(source + "Rider.xbs.akit", folder + "Rider.xbs")) return false;
  std::error_code ec;
  std::filesystem::copy_file(source + "Rider.akp", folder + "Rider.akp", std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}
#endif

}  // namespace gclibtest

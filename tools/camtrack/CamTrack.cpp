// camtrack: camera key frames in text to the game's binary camera-track file.
//
//   camtrack <source.trk.txt> <out.trk>
//   camtrack --dump <file.trk>
//
// The text, one statement a line ('#' starts a comment):
//   length <seconds>           the track's length (default: 0)
//   speed <multiplier>         the speed multiplier (default: 1)
//   key <px py pz> <ix iy iz> <ux uy uz> <focal> <near> <far>
//                              one key frame in the target's local frame: camera position, point of
//                              interest, up, focal angle (radians; 0 keeps the camera's), clip planes
// The file is written field by field, little-endian: count, length, speed, then every key frame as
// its section words (1) and values.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cameralib/VcrTrack.h"
#include "kiv/files/FileSystem.h"

namespace {

struct Track {
  float length = 0.0f;
  float speed = 1.0f;
  std::vector<cameralib::VcrLocalKeyFrame> keys;
};

bool ReadNumbers(std::istringstream& in, float* out, int n) {
  for (int i = 0; i < n; ++i) {
    if (!(in >> out[i]) || !std::isfinite(out[i])) return false;
  }
  std::string rest;
  return !(in >> rest);
}

bool Parse(const char* path, Track& track) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "camtrack: %s: cannot be opened\n", path);
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    if (word == "length" || word == "speed") {
      float v = 0.0f;
      if (!ReadNumbers(in, &v, 1) || v < 0.0f) {
        std::fprintf(stderr, "camtrack: %s:%d: \"%s\" needs one number of 0 or more\n", path, number, word.c_str());
        return false;
      }
      (word == "length" ? track.length : track.speed) = v;
    } else if (word == "key") {
      float v[12];
      if (!ReadNumbers(in, v, 12)) {
        std::fprintf(stderr, "camtrack: %s:%d: \"key\" needs 12 numbers\n", path, number);
        return false;
      }
      cameralib::VcrLocalKeyFrame k;
      k.LocalPos = {v[0], v[1], v[2]};
      k.LocalInterest = {v[3], v[4], v[5]};
      k.Up = {v[6], v[7], v[8]};
      k.RadFocal = v[9];
      k.NearPlane = v[10];
      k.FarPlane = v[11];
      track.keys.push_back(k);
    } else {
      std::fprintf(stderr, "camtrack: %s:%d: unknown statement \"%s\"\n", path, number, word.c_str());
      return false;
    }
  }
  return true;
}

void Put4(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutReal(std::vector<unsigned char>& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  Put4(out, v);
}
void PutVector(std::vector<unsigned char>& out, const KIV::GVector3& v) {
  Put4(out, 1);
  PutReal(out, v.x);
  PutReal(out, v.y);
  PutReal(out, v.z);
}

bool Write(const char* path, const Track& track) {
  std::vector<unsigned char> out;
  Put4(out, static_cast<std::uint32_t>(track.keys.size()));
  PutReal(out, track.length);
  PutReal(out, track.speed);
  for (const auto& k : track.keys) {
    Put4(out, 1);
    PutVector(out, k.LocalPos);
    PutVector(out, k.LocalInterest);
    PutVector(out, k.Up);
    PutReal(out, k.RadFocal);
    PutReal(out, k.NearPlane);
    PutReal(out, k.FarPlane);
  }
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "camtrack: %s: cannot be written\n", path);
    return false;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

int Dump(const char* path) {
  if (!KIV::IFileSystem::MountDefaultFileSystem()) {
    std::fprintf(stderr, "camtrack: no file system\n");
    return 1;
  }
  cameralib::LocalVcrTrack track;
  track.LoadFromFile(path);
  std::printf("count %zu\nlength %g\nspeed %g\n", track.GetFrames().size(), track.GetLength(),
              track.GetSpeedMultiplier());
  for (const auto& k : track.GetFrames()) {
    std::printf("key %g %g %g  %g %g %g  %g %g %g  %g %g %g\n", k.LocalPos.x, k.LocalPos.y, k.LocalPos.z,
                k.LocalInterest.x, k.LocalInterest.y, k.LocalInterest.z, k.Up.x, k.Up.y, k.Up.z, k.RadFocal,
                k.NearPlane, k.FarPlane);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return Dump(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: camtrack <source.trk.txt> <out.trk> | camtrack --dump <file.trk>\n");
    return 2;
  }
  Track track;
  if (!Parse(argv[1], track)) return 1;
  return Write(argv[2], track) ? 0 : 1;
}

// skelmake: writes a deformable skeleton's binary file from its text form (see SkeletonText.h), and
// prints a binary skeleton file through the game's own loader.
//   skelmake <input.skl.txt> <output.skl>
//   skelmake --dump <file.skl>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "SkeletonText.h"
#include "collidables/DeformableSkeleton.h"
#include "kiv/files/FileSystem.h"

namespace {

// Returns the program's exit code. The values are printed as the loader left them, so the output
// also shows what it worked out beyond the file's content.
int Dump(const char* path) {
  if (!KIV::IFileSystem::MountDefaultFileSystem()) {
    std::fprintf(stderr, "skelmake: no file system\n");
    return 1;
  }
  PhysicsAnimators::DeformableSkeleton skeleton;
  if (!skeleton.Load(path, 0.0f, 0.0f)) {
    std::fprintf(stderr, "skelmake: %s is not a skeleton file the game loads\n", path);
    return 1;
  }
  // The lines below are indexed by BasePoints, with Masses and MaxOffsets read at the same index,
  // so the three arrays must run in parallel.
  std::printf("points %d\n", skeleton.Points.Count());
  for (int i = 0; i < skeleton.BasePoints.Count(); ++i) {
    const KIV::GVector3& p = skeleton.BasePoints[i];
    std::printf("  %d: %g %g %g mass %g offset %g\n", i, p.x, p.y, p.z, skeleton.Masses[i], skeleton.MaxOffsets[i]);
  }
  // Neither the rest lengths nor the box are among the values ToBytes writes; they exist only once
  // the skeleton is loaded.
  std::printf("links %d\n", skeleton.Springs.Count());
  for (const auto& spring : skeleton.Springs)
    std::printf("  %d %d length %g\n", spring.a, spring.b, spring.restLength);
  std::printf("box %g %g %g .. %g %g %g\n", skeleton.Bounds.minimum.x, skeleton.Bounds.minimum.y,
              skeleton.Bounds.minimum.z, skeleton.Bounds.maximum.x, skeleton.Bounds.maximum.y,
              skeleton.Bounds.maximum.z);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested first because both forms have two arguments; an input file named "--dump" would be
  // taken for the option.
  if (argc == 3 && std::string(argv[1]) == "--dump") return Dump(argv[2]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: skelmake <input.skl.txt> <output.skl> | skelmake --dump <file.skl>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "skelmake: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  SkeletonText::Skeleton skeleton;
  std::string error;
  // The input's name goes along for the messages. The output is opened only after the whole text
  // is accepted, so a mistake in the text leaves an earlier output file untouched.
  if (!SkeletonText::Parse(text.str(), argv[1], skeleton, error)) {
    std::fprintf(stderr, "skelmake: %s\n", error.c_str());
    return 1;
  }
  const std::string bytes = SkeletonText::ToBytes(skeleton);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered, so a full disk shows in the stream's state tested
  // next.
  out.close();
  if (!out) {
    std::fprintf(stderr, "skelmake: cannot write %s\n", argv[2]);
    // Leaves no half-written skeleton behind.
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}

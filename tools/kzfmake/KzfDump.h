#pragma once
#include <cstdio>

namespace kzfmake {

// Prints the movie file (a host path): header, tags, characters. False when it is not a movie.
bool Dump(const char* path, std::FILE* out);

}  // namespace kzfmake

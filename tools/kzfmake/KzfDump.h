#pragma once
#include <cstdio>

namespace kzfmake {

// Prints the movie file (a host path): header, tags, characters; with frames > 0 then plays that
// many frames and prints each frame's labels, actions and placements. False when it is not a movie.
bool Dump(const char* path, std::FILE* out, int frames = 0);

}  // namespace kzfmake

#pragma once
// The text description of a movie that kzfmake compiles into a ".kzf" file.
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace kzfmake {

// Compiles the description text into the movie's bytes. False with a message ("line N: ...") in
// error when the description is wrong.
bool Compile(const std::string& text, std::vector<KIV::uint8>* out, std::string* error);

}  // namespace kzfmake

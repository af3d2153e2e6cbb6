#pragma once
// akitmake's blend setup files (see BlendSetupDescription.cpp for the description's statements).
#include <cstdint>
#include <string>
#include <vector>

namespace AkitMakeBlendSetup {

// Whether the description's first statement is "blendsetup".
bool IsBlendSetupDescription(const std::string& path);
// Builds the blend setup through the kit and writes it as a blend setup file.
bool WriteBlendSetup(const std::string& path, bool bigEndian, std::vector<uint8_t>& out);
// Prints every object of a loaded blend setup file with its parameter string (the kit is up).
int DumpBlendSetup(const char* path);

}  // namespace AkitMakeBlendSetup

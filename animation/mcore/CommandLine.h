#pragma once
// Name and value pairs of a command-line text: "-name value -other "quoted value"".
#include <cstdint>

#include "animation/mcore/String.h"

namespace MCore {

class CommandLine {
 public:
  CommandLine() = default;
  explicit CommandLine(const char* text) { SetCommandLine(text); }
  // A name follows a '-' outside double quotes; its value runs after blanks or tabs up to the next
  // such '-' that follows a blank or tab, or the end. Quotes around a value are removed.
  void SetCommandLine(const char* text);

  uint32_t GetNumParameters() const { return m_names.GetLength(); }
  const String& GetParameterName(uint32_t i) const { return m_names[i]; }
  const String& GetParameterValue(uint32_t i) const { return m_values[i]; }
  // Index of the first parameter of that name (letter case ignored), or -1.
  int32_t FindParameterIndex(const char* name) const;

 private:
  Array<String> m_names;
  Array<String> m_values;
};

}  // namespace MCore

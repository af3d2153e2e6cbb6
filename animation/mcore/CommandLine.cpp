/*
 * Splits a command-line text into names and values in one pass from left to right, then finds
 * parameters by name. SetCommandLine drops the previous result and adds to both arrays once per
 * name, so one index, such as the one FindParameterIndex returns, serves both.
 */
#include "animation/mcore/CommandLine.h"

#include <string>

namespace MCore {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

String Trimmed(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  // One outer pair goes. Two characters are needed, so a lone quote stays as it is and "" becomes
  // an empty value.
  if (e - b >= 2 && s[b] == '"' && s[e - 1] == '"') {
    ++b;
    --e;
  }
  return String(s.data() + b, static_cast<uint32_t>(e - b));
}
}  // namespace

void CommandLine::SetCommandLine(const char* text) {
  m_names.Clear(false);
  m_values.Clear(false);
  if (!text) {
    return;
  }
  const std::string t(text);
  size_t i = 0;
  bool quoted = false;
  // The first name starts at the first '-' outside quotes.
  while (i < t.size() && !(t[i] == '-' && !quoted)) {
    if (t[i] == '"') quoted = !quoted;
    ++i;
  }
  while (i < t.size()) {
    ++i;  // past '-'
    const size_t nameStart = i;
    while (i < t.size() && !IsBlank(t[i])) ++i;
    const std::string name = t.substr(nameStart, i - nameStart);
    const size_t valueStart = i;
    quoted = false;
    while (i < t.size()) {
      if (t[i] == '"') {
        quoted = !quoted;
      } else if (t[i] == '-' && !quoted && i > 0 && IsBlank(t[i - 1])) {
        break;
      }
      ++i;
    }
    m_names.Add(String(name.c_str()));
    m_values.Add(Trimmed(t.substr(valueStart, i - valueStart)));
  }
}

int32_t CommandLine::FindParameterIndex(const char* name) const {
  for (uint32_t i = 0; i < m_names.GetLength(); ++i) {
    if (m_names[i].IsEqualNoCase(name)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

}  // namespace MCore

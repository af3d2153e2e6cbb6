#include "launcher/ProfileIni.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>

#include "kiv/core/Utf8Check.h"
#include "launcher/LauncherFiles.h"
#include "launcher/LauncherMessageBox.h"

namespace Vestibule {

namespace {

std::string_view ProfileTrim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return text.substr(begin, end - begin);
}

bool ProfileSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

enum class ProfileLineKind { kBlank, kComment, kSection, kKey, kUnusable };

struct ProfileLineParts {
  ProfileLineKind kind = ProfileLineKind::kBlank;
  std::string_view name;   // section or key
  std::string_view value;  // key lines
};

ProfileLineParts ProfileParseLine(std::string_view line) {
  ProfileLineParts parts;
  if (line.find('\0') != std::string_view::npos) {
    parts.kind = ProfileLineKind::kUnusable;
    return parts;
  }
  const std::string_view text = ProfileTrim(line);
  if (text.empty()) return parts;
  if (text[0] == ';') {
    parts.kind = ProfileLineKind::kComment;
    return parts;
  }
  if (text[0] == '[') {
    const size_t close = text.rfind(']');
    if (close != std::string_view::npos) {
      parts.kind = ProfileLineKind::kSection;
      parts.name = ProfileTrim(text.substr(1, close - 1));
      return parts;
    }
  }
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    parts.kind = ProfileLineKind::kUnusable;
    return parts;
  }
  parts.kind = ProfileLineKind::kKey;
  parts.name = ProfileTrim(text.substr(0, equals));
  parts.value = ProfileTrim(text.substr(equals + 1));
  return parts;
}

}  // namespace

CProfileFile::LoadResult CProfileFile::Load(const std::string& path) {
  m_lines.clear();
  m_byteOrderMark = false;
  m_damagedLines = 0;
  std::string bytes;
  switch (ReadLauncherFile(path, kProfileFileMaxSize, bytes)) {
    case LauncherReadResult::kRead: break;
    case LauncherReadResult::kMissing: return LoadResult::kMissing;
    case LauncherReadResult::kTooLarge:
    case LauncherReadResult::kFailed: return LoadResult::kUnreadable;
  }
  std::string_view rest(bytes);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") {
    m_byteOrderMark = true;
    rest.remove_prefix(3);
  }
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    m_lines.emplace_back(line);
    if (ProfileParseLine(line).kind == ProfileLineKind::kUnusable) ++m_damagedLines;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return m_damagedLines != 0 ? LoadResult::kDamaged : LoadResult::kLoaded;
}

bool CProfileFile::Get(std::string_view section, std::string_view key, std::string& value) const {
  bool inSection = false;
  for (const std::string& line : m_lines) {
    const ProfileLineParts parts = ProfileParseLine(line);
    if (parts.kind == ProfileLineKind::kSection) {
      inSection = ProfileSameName(parts.name, section);
    } else if (inSection && parts.kind == ProfileLineKind::kKey && ProfileSameName(parts.name, key)) {
      std::string_view v = parts.value;
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
      }
      value.assign(v);
      return true;
    }
  }
  return false;
}

void CProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  bool inSection = false;
  bool sectionFound = false;
  size_t insertAt = m_lines.size();
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const ProfileLineParts parts = ProfileParseLine(m_lines[i]);
    if (parts.kind == ProfileLineKind::kSection) {
      if (inSection) break;  // the first section of that name ends here
      inSection = ProfileSameName(parts.name, section);
      if (inSection) {
        sectionFound = true;
        insertAt = i + 1;
      }
    } else if (inSection) {
      if (parts.kind == ProfileLineKind::kKey && ProfileSameName(parts.name, key)) {
        m_lines[i] = std::string(parts.name) + "=" + std::string(value);
        return;
      }
      if (parts.kind != ProfileLineKind::kBlank) insertAt = i + 1;
    }
  }
  const std::string line = std::string(key) + "=" + std::string(value);
  if (sectionFound) {
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
    return;
  }
  m_lines.push_back("[" + std::string(section) + "]");
  m_lines.push_back(line);
}

std::string CProfileFile::Serialise() const {
  std::string out;
  if (m_byteOrderMark) out = "\xEF\xBB\xBF";
  for (const std::string& line : m_lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

namespace {

// Every getter reads the file again: a problem of a file is reported once per cause in a process.
bool ProfileFirstReport(const std::string& path, const char* cause) {
  static std::mutex lock;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> guard(lock);
  return reported.insert(path + '\n' + cause).second;
}

// Loads a profile for reading; a damaged or unreadable file is reported once.
bool ProfileLoadForRead(const std::string& path, CProfileFile& profile) {
  switch (profile.Load(path)) {
    case CProfileFile::LoadResult::kLoaded: return true;
    case CProfileFile::LoadResult::kMissing: return false;
    case CProfileFile::LoadResult::kDamaged:
      if (ProfileFirstReport(path, "damaged")) {
        LauncherLog().Warning("%s: %zu unreadable line(s) ignored", path.c_str(), profile.GetDamagedLineCount());
      }
      return true;
    case CProfileFile::LoadResult::kUnreadable:
      if (ProfileFirstReport(path, "unreadable")) {
        LauncherLog().Warning("%s cannot be read; using the defaults", path.c_str());
      }
      return false;
  }
  return false;
}

// A screen size as the adapters take it: decimal digits only, within the limits.
bool ProfileParseScreenSize(const std::string& text, int low, int high, int& out) {
  if (text.empty() || text.size() > 6) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

std::string ProfileCut(std::string text, size_t maxLength) {
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

}  // namespace

int ProfileGetInt(const char* section, const char* key, int defaultValue, const std::string& path) {
  CProfileFile profile;
  std::string value;
  if (!ProfileLoadForRead(path, profile) || !profile.Get(section, key, value) || value.empty()) {
    return defaultValue;
  }
  size_t i = 0;
  bool negative = false;
  if (value[i] == '-' || value[i] == '+') negative = value[i++] == '-';
  uint32_t result = 0;  // wraps like the platform's conversion
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    result = result * 10u + static_cast<uint32_t>(value[i] - '0');
  }
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}

std::string ProfileGetString(const char* section, const char* key, const char* defaultValue,
                             size_t maxLength, const std::string& path) {
  CProfileFile profile;
  std::string value;
  if (ProfileLoadForRead(path, profile) && profile.Get(section, key, value)) {
    return ProfileCut(std::move(value), maxLength);
  }
  return ProfileCut(defaultValue != nullptr ? defaultValue : "", maxLength);
}

bool ProfileWriteSections(const std::vector<ProfileSectionValues>& sections, const std::string& path) {
  CProfileFile profile;
  switch (profile.Load(path)) {
    case CProfileFile::LoadResult::kLoaded:
    case CProfileFile::LoadResult::kMissing: break;
    case CProfileFile::LoadResult::kDamaged:
      if (ProfileFirstReport(path, "damaged, kept")) {
        LauncherLog().Warning("%s: %zu unreadable line(s) kept as they are", path.c_str(),
                              profile.GetDamagedLineCount());
      }
      break;
    case CProfileFile::LoadResult::kUnreadable:
      // Replacing a file we cannot read would lose what it holds.
      LauncherLog().Warning("%s cannot be read; not written", path.c_str());
      return false;
  }
  bool changed = false;
  for (const ProfileSectionValues& section : sections) {
    for (const auto& [key, value] : section.values) {
      std::string held;
      if (profile.Get(section.section, key, held) && held == value) continue;
      profile.Set(section.section, key, value);
      changed = true;
    }
  }
  if (!changed) return true;  // the file holds every key already: it stays as it is
  const std::string text = profile.Serialise();
  if (!WriteLauncherFileAtomically(path, text.data(), text.size())) {
    LauncherLog().Warning("%s cannot be written", path.c_str());
    return false;
  }
  return true;
}

void ProfileGetScreenSize(const char* section, int defaultWidth, int defaultHeight, const std::string& path,
                          int& width, int& height) {
  width = defaultWidth;
  height = defaultHeight;
  CProfileFile profile;
  if (!ProfileLoadForRead(path, profile)) return;
  std::string widthText;
  std::string heightText;
  const bool hasWidth = profile.Get(section, "Width", widthText);
  const bool hasHeight = profile.Get(section, "Height", heightText);
  int w = defaultWidth;
  int h = defaultHeight;
  const bool widthUsable = !hasWidth || ProfileParseScreenSize(widthText, kScreenWidthMin, kScreenSizeMax, w);
  const bool heightUsable = !hasHeight || ProfileParseScreenSize(heightText, kScreenHeightMin, kScreenSizeMax, h);
  if (widthUsable && heightUsable) {
    width = w;
    height = h;
    return;
  }
  // One size alone is no resolution: both fall back, so that the start is never refused for it.
  const char* key = widthUsable ? "Height" : "Width";
  const std::string& text = widthUsable ? heightText : widthText;
  if (ProfileFirstReport(path, (std::string("screen size ") + text).c_str())) {
    // A damaged file's bytes are shown escaped.
    std::fprintf(stderr, "launcher: Config.ini (%s): %s \"%s\" is not a usable screen size; using %dx%d\n",
                 path.c_str(), key, KIV::EscapeForMessage(text.substr(0, 32)).c_str(), defaultWidth, defaultHeight);
  }
}

bool ProfileWriteStrings(const char* section, const ProfileValues& values, const std::string& path) {
  return ProfileWriteSections({{section, values}}, path);
}

bool ProfileWriteString(const char* section, const char* key, const std::string& value,
                        const std::string& path) {
  return ProfileWriteStrings(section, {{key, value}}, path);
}

}  // namespace Vestibule

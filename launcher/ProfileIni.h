#pragma once
// "Config.ini" in the layout the original platform's profile functions read and write: "[Section]"
// lines, "key=value" lines, ';' comments, names matched without regard to case, spaces around names
// and values ignored, one pair of quotes around a value stripped, CR LF line ends. Lines this
// reader cannot use are kept as they are when the file is written again.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vestibule {

class CProfileFile {
 public:
  enum class LoadResult { kLoaded, kMissing, kDamaged, kUnreadable };

  // kDamaged: the file was read, but some lines could not be used (they are ignored and kept).
  // kUnreadable: nothing could be read (an error, not a regular file, or larger than the limit).
  LoadResult Load(const std::string& path);
  size_t GetDamagedLineCount() const { return m_damagedLines; }

  bool Get(std::string_view section, std::string_view key, std::string& value) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  std::string Serialise() const;

 private:
  std::vector<std::string> m_lines;  // without line ends
  bool m_byteOrderMark = false;
  size_t m_damagedLines = 0;
};

inline constexpr size_t kProfileFileMaxSize = 4u << 20;

// Integer value of a key as decimal text with an optional sign; the default when the key is missing
// or its value empty; 0 when the value does not begin with a number.
int ProfileGetInt(const char* section, const char* key, int defaultValue, const std::string& path);
// Text of a key cut to maxLength bytes; the default (cut the same way) when the key is missing.
std::string ProfileGetString(const char* section, const char* key, const char* defaultValue,
                             size_t maxLength, const std::string& path);
// Limits of a usable screen size.
inline constexpr int kScreenWidthMin = 320;
inline constexpr int kScreenHeightMin = 200;
inline constexpr int kScreenSizeMax = 16384;
// The keys "Width" and "Height" of a section. A missing key gives its default; a value that is not
// a whole number within the limits makes both sizes the defaults, with a warning on standard error
// naming the file and the key.
void ProfileGetScreenSize(const char* section, int defaultWidth, int defaultHeight, const std::string& path,
                          int& width, int& height);
using ProfileValues = std::vector<std::pair<std::string, std::string>>;
struct ProfileSectionValues {
  const char* section;
  ProfileValues values;
};
// Writes the keys of several sections in one go, and only when they change what the file holds
// (a file that already holds them is left as it is); false, with the file untouched, when it must
// be written and cannot be (read-only, unreadable, folder missing).
bool ProfileWriteSections(const std::vector<ProfileSectionValues>& sections, const std::string& path);
// The same for the keys of one section.
bool ProfileWriteStrings(const char* section, const ProfileValues& values, const std::string& path);
bool ProfileWriteString(const char* section, const char* key, const std::string& value,
                        const std::string& path);

}  // namespace Vestibule

/*
 * Reads an album script into a fixed array of songs and ties each song to a stream in the wave
 * bank that lies beside the script. LoadAlbum reads the album record first, because its song count
 * says how many song records follow, then opens the bank and looks up each song by its bare file
 * name. The field tables describe the plain record structs to the text-struct reader; the values
 * are then copied into Song with the script's folder put before the file names. The word in
 * kInvalid marks a file that is not there.
 */
#include "sound/library/ZL_Album.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "genericlib/PathHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/audio/WaveBank.h"
#include "sound/library/SoundCommon.h"

namespace {

struct AlbumRecord {
  int songs = 0;
  float gain = 1.0f;
};

struct SongRecord {
  char title[CZL_Album::kTextSize] = {};
  char author[CZL_Album::kTextSize] = {};
  char file[CZL_Album::kTextSize] = {};
  char fileAlt[CZL_Album::kTextSize] = {};
  int format = 0;
  int stereo = 1;
  float gain = 1.0f;
};

// Each row ties a name in the script to a record member by its offset, so a renamed or retyped
// member needs its row changed too.
const RWStructField kAlbumFields[] = {
    {"szSongs", kRWFieldInt, offsetof(AlbumRecord, songs), nullptr, 1, 0},
    {"fGain", kRWFieldFloat, offsetof(AlbumRecord, gain), nullptr, 1, 0},
};
const RWStructDescription kAlbumDescription = {sizeof(AlbumRecord), 2, kAlbumFields};

const RWStructField kSongFields[] = {
    {"szTitle", kRWFieldString, offsetof(SongRecord, title), nullptr, 1, CZL_Album::kTextSize},
    {"szAuthor", kRWFieldString, offsetof(SongRecord, author), nullptr, 1, CZL_Album::kTextSize},
    {"szFile", kRWFieldString, offsetof(SongRecord, file), nullptr, 1, CZL_Album::kTextSize},
    {"szFileAlt", kRWFieldString, offsetof(SongRecord, fileAlt), nullptr, 1, CZL_Album::kTextSize},
    {"szFormat", kRWFieldInt, offsetof(SongRecord, format), nullptr, 1, 0},
    {"bIsStereo", kRWFieldInt, offsetof(SongRecord, stereo), nullptr, 1, 0},
    {"fGain", kRWFieldFloat, offsetof(SongRecord, gain), nullptr, 1, 0},
};
// The 7 must equal the number of rows above; a new field needs both changed.
const RWStructDescription kSongDescription = {sizeof(SongRecord), 7, kSongFields};

// The target must have kTextSize bytes; longer text is cut to 255 characters and still terminated.
void Copy(char* to, const char* from) { std::snprintf(to, CZL_Album::kTextSize, "%s", from); }

// The folder and a name, cut to the field; false when they were cut.
bool Join(char* to, const char* folder, const char* name) {
  // snprintf returns the length it wanted to write: a folder of 200 and a name of 55 characters
  // fit, while 200 and 56 make 256 and are cut.
  const int written = std::snprintf(to, CZL_Album::kTextSize, "%s%s", folder, name);
  return written >= 0 && written < CZL_Album::kTextSize;
}

// The name of a song's file inside the bank: without folder and extension.
KIV::uint32 FindStream(KIV::CXWaveBank* bank, const char* path) {
  constexpr int kSize = CZL_Album::kTextSize;
  char drive[kSize] = {}, folder[kSize] = {}, name[kSize] = {}, extension[kSize] = {};
  SplitPath(path, drive, kSize, folder, kSize, name, kSize, extension, kSize);
  return bank->FindEntry(name);
}

}  // namespace

bool CZL_Album::Song::HasAlternate() const {
  return m_szFileAlt[0] != '\0' && std::strcmp(m_szFileAlt, kInvalid) != 0;
}

CZL_Album::CZL_Album() {
  for (Song& song : m_songs) {
    Copy(song.m_szFile, kInvalid);
    Copy(song.m_szFileAlt, kInvalid);
    Copy(song.m_szTitle, kInvalid);
  }
}

// ReleaseBank clears the pointer, so it can be called with no bank and more than once.
CZL_Album::~CZL_Album() {
  m_reader.CloseAll();
  ReleaseBank();
}

void CZL_Album::ReleaseBank() {
  if (m_pWaveBank != nullptr) m_pWaveBank->Release();
  m_pWaveBank = nullptr;
}

bool CZL_Album::LoadAlbum(const char* albumFile, bool bReport) {
  if (albumFile == nullptr || std::strlen(albumFile) > static_cast<size_t>(kTextSize)) {
    // Refused: the parts of a longer path do not fit their fields.
    SoundCheck(true, " CZL_StreamPlayer::Load", "too long name");
    return false;
  }
  char drive[kTextSize] = {}, folder[kTextSize] = {}, name[kTextSize] = {}, extension[kTextSize] = {};
  SplitPath(albumFile, drive, kTextSize, folder, kTextSize, name, kTextSize, extension, kTextSize);
  char albumFolder[2 * kTextSize] = {};  // the two parts of one path: they fit the field
  std::snprintf(albumFolder, sizeof albumFolder, "%s%s", drive, folder);

  bool failed = false;
  const int slot = m_reader.Open(albumFile, true);
  if (slot >= 0) {
    AlbumRecord album;
    // The present values go in as the defaults of the read.
    album.songs = m_songCount;
    album.gain = m_fGain;
    m_reader.Read(slot, &album, &kAlbumDescription, false);
    m_fGain = album.gain;
    // With bReport an empty album is reported and its bank is still loaded. Without it the load
    // ends before ReleaseBank, so a bank from an earlier load stays.
    if (album.songs <= 0) {
      if (bReport) SoundCheck(true, "CZL_Album::LoadAlbum", "zero songs in script");
      else failed = true;
    }
    SoundCheck(album.songs > kMaxSongs, "CZL_Album::LoadAlbum", "song num doesn't match");
    // Clamped to the array: 45 songs become 30 and -2 becomes 0.
    m_songCount = album.songs < 0 ? 0 : (album.songs > kMaxSongs ? kMaxSongs : album.songs);
    SongRecord record;
    for (int i = 0; i < m_songCount; ++i) {
      // One record serves for all songs, so these two are set back to their defaults before each
      // read instead of keeping the previous song's values.
      Copy(record.fileAlt, kInvalid);
      record.gain = 1.0f;
      m_reader.Read(slot, &record, &kSongDescription, false);
      Song& song = m_songs[i];
      bool fits = Join(song.m_szFile, albumFolder, record.file);
      // The marker is copied without the folder. HasAlternate compares the whole text, so
      // "Music\INVALID" would pass for a real alternate. For a real one, Join stands before "&&
      // fits" so that the path is written even when the main file was cut.
      if (std::strcmp(record.fileAlt, kInvalid) == 0) Copy(song.m_szFileAlt, kInvalid);
      else fits = Join(song.m_szFileAlt, albumFolder, record.fileAlt) && fits;
      if (!fits) SoundCheck(true, "CZL_Album::LoadAlbum", "a song's path does not fit its field");
      Copy(song.m_szTitle, record.title);
      Copy(song.m_szAuthor, record.author);
      song.m_fGain = record.gain;
      song.m_bankStreamIndex = 0;
      song.m_altBankStreamIndex = 0;
    }
    m_currentSong = 0;
    m_reader.Close(slot);
  }
  if (failed) {
    m_songCount = 0;
    return false;
  }

  // Reached also when the script did not open; the songs already held are then looked up in the
  // new bank.
  ReleaseBank();
  m_pWaveBank = new KIV::CXWaveBank();
  char bankName[3 * kTextSize + 8] = {};  // the three parts of one path
  std::snprintf(bankName, sizeof bankName, "%s%s%s.xwb", drive, folder, name);
  char bankPath[sizeof bankName] = {};
  if (!ResolvePlatformFile(bankPath, sizeof bankPath, bankName)) std::snprintf(bankPath, sizeof bankPath, "%s", bankName);
  // The bank is opened as streamed. When it fails, the songs stay but GetWaveBank gives null.
  if (!m_pWaveBank->Load(bankPath, true)) {
    ReleaseBank();
    return false;
  }
  for (int i = 0; i < m_songCount; ++i) {
    Song& song = m_songs[i];
    // "Music\Intro.wav" is looked up as "Intro". A song without an alternate keeps the index 0 it
    // got when it was read.
    song.m_bankStreamIndex = static_cast<int>(FindStream(m_pWaveBank, song.m_szFile));
    if (song.HasAlternate()) song.m_altBankStreamIndex = static_cast<int>(FindStream(m_pWaveBank, song.m_szFileAlt));
  }
  return true;
}

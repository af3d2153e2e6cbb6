/*
 * Simulates video playback by counting frames. Open reads the start of a file to learn its length,
 * Play starts the count, and the manager's AdvanceFrame moves each playing player on by one until
 * it stops or loops. Players register with the manager when created and leave it in Release, and
 * they report openings and starts back to it for its counters. The manager's lock guards its list
 * and counters; a player's own fields have no lock.
 */
#include "kiv/video/VideoManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kiv/core/LogContext.h"
#include "kiv/files/FileSystem.h"
#include "kiv/files/PCFileSystem.h"

namespace KIV {

namespace {

const LogContext& VideoLog() {
  static const LogContext log("/ENGINE/VIDEO");
  return log;
}

// A video longer than this is refused: a damaged file must not keep a screen up for hours.
constexpr unsigned long kMaxVideoFrames = 60ul * 60ul * 60ul;
// Only this much of a file is read, so leading blanks, the word and the count have to fit in it.
constexpr size_t kHeaderBytes = 64;

// What the start of a video file says of its length. A file of this engine starts with the word
// "frames" and its frame count; any other file (an encoded video, which nothing here decodes) has no
// such header and lasts the default length.
enum class EVideoHeader { Frames, NoHeader, Damaged };

// Works within size and needs no terminator. frames is written just for Frames, why just for
// Damaged. "frames 90" gives 90; "frames90" is NoHeader, as no blank follows the word; "frames
// 90x" and a lone "frames" are Damaged. The count must be on the same line as the word, since only
// spaces and tabs are skipped between them.
EVideoHeader ParseVideoHeader(const char* text, size_t size, uint32* frames, const char** why) {
  size_t at = 0;
  while (at < size && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
  if (size - at < 6 || std::memcmp(text + at, "frames", 6) != 0) return EVideoHeader::NoHeader;
  at += 6;
  // "framesXYZ" is no word of ours.
  if (at < size && text[at] != '\0' && std::isspace(static_cast<unsigned char>(text[at])) == 0) {
    return EVideoHeader::NoHeader;
  }
  while (at < size && (text[at] == ' ' || text[at] == '\t')) ++at;
  unsigned long count = 0;
  size_t digits = 0;
  while (at < size && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
    // Growth stops once the limit is passed, so a long run of digits cannot overflow: the largest
    // value reached is 216000 * 10 + 9 = 2160009, which is still refused below. The remaining
    // digits are consumed all the same.
    if (count <= kMaxVideoFrames) count = count * 10 + static_cast<unsigned long>(text[at] - '0');
    ++at;
    ++digits;
  }
  const bool ends = at == size || text[at] == '\0' || std::isspace(static_cast<unsigned char>(text[at])) != 0;
  if (digits == 0 || !ends) {
    *why = "its frame count is not a number";
    return EVideoHeader::Damaged;
  }
  if (count == 0 || count > kMaxVideoFrames) {
    *why = "its frame count is outside 1..216000";
    return EVideoHeader::Damaged;
  }
  *frames = static_cast<uint32>(count);
  return EVideoHeader::Frames;
}

}  // namespace

// A length of 0 means that no video is held, and then neither Play nor AdvanceFrame does anything.
class CHeadlessVideoPlayer final : public IVideoPlayer {
 public:
  explicit CHeadlessVideoPlayer(CVideoManager* manager) : m_manager(manager) {}

  bool Open(const char* path, bool audio, bool loop, void* sharedBuffer) override {
    // Dropping the old video first means that each failure below leaves the player stopped and
    // empty. Volume, rectangle and texture carry over to the new video.
    Close();
    // The file is read through the engine's plain-folder file system (the current one otherwise).
    m_audio = audio;
    m_loop = loop;
    m_sharedBuffer = sharedBuffer;
    if (path == nullptr || *path == '\0') {
      VideoLog().Error("video player: no file given");
      return false;
    }
    // Videos are plain files of the game folder: the engine reads them itself, past the game's
    // archive layer.
    IFileSystem* files = g_pPCFileSystem != nullptr ? static_cast<IFileSystem*>(g_pPCFileSystem) : IFileSystem::GetCurrent();
    GFile* file = files != nullptr ? files->Open(path, kFileRead) : nullptr;
    if (file == nullptr) {
      VideoLog().Error("video \"%s\" cannot be opened", path);
      return false;
    }
    char header[kHeaderBytes] = {};
    // The buffer is zeroed, so the parser is given the count actually read rather than the
    // buffer's size.
    const size_t got = KIV::fread(header, 1, kHeaderBytes, file);
    KIV::fclose(file);
    if (got == 0) {
      VideoLog().Error("video \"%s\" is empty", path);
      return false;
    }
    uint32 frames = 0;
    const char* why = "";
    switch (ParseVideoHeader(header, got, &frames, &why)) {
      case EVideoHeader::Frames:
        break;
      case EVideoHeader::NoHeader:
        frames = IVideoPlayer::kDefaultLengthFrames;
        VideoLog().Info("video \"%s\" has no length header: it lasts the default %u frames", path,
                        static_cast<unsigned>(frames));
        break;
      case EVideoHeader::Damaged:
        VideoLog().Error("video \"%s\" has a damaged header: %s", path, why);
        return false;
    }
    // Reached after all checks have passed; the player stays stopped until Play.
    m_path = path;
    m_length = frames;
    m_position = 0;
    m_manager->NoteOpened(m_path);
    VideoLog().Info("video \"%s\" opened: %u frames%s", path, static_cast<unsigned>(frames), loop ? ", looping" : "");
    return true;
  }

  void Play() override {
    if (m_length == 0) return;
    // A video that ran out is stopped at its full length, so playing it again starts from 0, while
    // a paused one goes on from its position.
    if (m_state == kStateStopped) m_position = 0;
    m_state = kStatePlaying;
    // Counts calls, so Play on a video that is already playing adds one too.
    m_manager->NotePlayed();
  }
  void Pause() override {
    if (m_state == kStatePlaying) m_state = kStatePaused;
  }
  void Resume() override {
    if (m_state == kStatePaused) m_state = kStatePlaying;
  }
  void Stop() override {
    // The position stays readable after a stop; the next Play resets it.
    m_state = kStateStopped;
  }
  void Rewind() override { m_position = 0; }
  void SetVolume(float volume) override { m_volume = std::clamp(volume, 0.0f, 1.0f); }
  void SetTargetTexture(void* texture, const float rectangle[4], uint32 frameCounter) override {
    m_texture = texture;
    // A null rectangle keeps the previous one, while texture and counter are still replaced.
    if (rectangle != nullptr) std::memcpy(m_rectangle, rectangle, sizeof m_rectangle);
    m_frameCounter = frameCounter;
  }
  int32 GetState() const override { return m_state; }
  void Release() override {
    // Must come before the delete, or the manager's next AdvanceFrame would reach a freed player.
    m_manager->Forget(this);
    delete this;
  }

  const std::string& GetPath() const override { return m_path; }
  uint32 GetLengthFrames() const override { return m_length; }
  uint32 GetPosition() const override { return m_position; }
  bool IsLooping() const override { return m_loop; }
  bool HasAudio() const override { return m_audio; }
  float GetVolume() const override { return m_volume; }
  void GetRectangle(float out[4]) const override { std::memcpy(out, m_rectangle, sizeof m_rectangle); }
  void* GetTargetTexture() const override { return m_texture; }

  // With length 3 the position goes 1, 2, 3 and the player stops at 3; when looping it goes 1, 2,
  // 0 and keeps playing.
  void AdvanceFrame() {
    if (m_state != kStatePlaying || m_length == 0) return;
    if (++m_position < m_length) return;
    if (m_loop) {
      m_position = 0;
    } else {
      m_position = m_length;
      m_state = kStateStopped;
    }
  }

 private:
  void Close() {
    m_state = kStateStopped;
    m_path.clear();
    m_length = 0;
    m_position = 0;
  }

  CVideoManager* m_manager;
  std::string m_path;
  uint32 m_length = 0;
  uint32 m_position = 0;
  int32 m_state = kStateStopped;
  bool m_audio = true;
  bool m_loop = false;
  float m_volume = 1.0f;
  float m_rectangle[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  void* m_texture = nullptr;
  void* m_sharedBuffer = nullptr;
  uint32 m_frameCounter = 0;
};

CVideoManager& CVideoManager::Instance() {
  static CVideoManager manager;
  return manager;
}

IVideoPlayer* CVideoManager::Create(uint32 kind) { return Instance().CreatePlayer(kind); }

// The kind is ignored: each call makes the same headless player, owned by the caller until
// Release. The manager's list holds plain pointers and deletes nothing.
IVideoPlayer* CVideoManager::CreatePlayer(uint32 /*kind*/) {
  auto* player = new (std::nothrow) CHeadlessVideoPlayer(this);
  if (player == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_players.push_back(player);
  ++m_created;
  return player;
}

void CVideoManager::Forget(IVideoPlayer* player) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // A pointer that is not in the list changes nothing.
  m_players.erase(std::remove(m_players.begin(), m_players.end(), player), m_players.end());
}

void CVideoManager::AdvanceFrame() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The cast holds because CreatePlayer alone fills the list. A player's AdvanceFrame does not
  // call the manager, so the list cannot change under this loop.
  for (IVideoPlayer* player : m_players) static_cast<CHeadlessVideoPlayer*>(player)->AdvanceFrame();
}

void CVideoManager::NotePlayed() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  ++m_played;
}

// Called once Open has succeeded, so a failed opening leaves the earlier path in place.
void CVideoManager::NoteOpened(const std::string& path) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_lastOpened = path;
}

int CVideoManager::GetPlayerCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return static_cast<int>(m_players.size());
}

uint32 CVideoManager::GetCreatedCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_created;
}

uint32 CVideoManager::GetPlayedCount() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_played;
}

std::string CVideoManager::GetLastOpenedPath() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Returned as a copy made under the lock, so a later opening cannot change the caller's string.
  return m_lastOpened;
}

}  // namespace KIV

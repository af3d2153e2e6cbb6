/*
 * Plays album songs through one owned stream, with Update as the engine that has to be called
 * regularly. Play opens a song, marks it played and arms m_bAutoAdvance; Update then moves the
 * fade, passes the gains on, notices the end of the song and, after a delay, asks SelectNextSong
 * for an index to give back to Play. The play style decides the choice, based on the played marks
 * and m_playedCount. Stop and EndCycle disarm m_bAutoAdvance, so nothing follows until the next
 * Play.
 */
#include "sound/library/ZL_StreamPlayer.h"

#include <cstdio>
#include <cstring>

#include "genericlib/math/Ran0Random.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_SoundStream.h"

namespace {
// The styles for which SelectNextSong draws its song with RandomUnplayedSong.
bool IsRandomStyle(int style) { return style == 1 || style == 3 || style == 6; }
}  // namespace

CZL_StreamPlayer::CZL_StreamPlayer(int slot) : m_slot(slot) {
  m_pStream = new CZL_SoundStream("AlbumStreamPlayer", false);
  SoundCheck(m_pStream == nullptr, "CZL_StreamPlayer::CZL_StreamPlayer", "couldn't get a stream");
  // The mixer's first channel serves until m_channelId is written from outside.
  if (CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot()) m_channelId = mixer->GetChannelId(0);
}

CZL_StreamPlayer::~CZL_StreamPlayer() {
  delete m_pStream;
  m_pStream = nullptr;
}

void CZL_StreamPlayer::ClearPlayed() {
  for (Song& song : m_songs) song.m_bPlayed = false;
}

void CZL_StreamPlayer::EndCycle() {
  m_bAutoAdvance = false;
  m_playedCount = 0;
  ClearPlayed();
}

void CZL_StreamPlayer::Play(int index, int alternate) {
  if (m_songCount <= 0 || m_pStream == nullptr) return;
  SoundCheck(alternate < -1 || alternate > 1, "CZL_StreamPlayer::Play", "invalid alternate param ");
  SoundCheck(index < 0 || index >= m_songCount, "CZL_StreamPlayer::Play", "index out of range");
  if (alternate != -1) m_bUseAlternate = alternate != 0;
  // On a random style the first Play after a Stop ignores the caller's index and draws one.
  // SelectNextSong sets m_bSelectionMade, so the index Update passes in is not drawn a second
  // time.
  if (!m_bSelectionMade && IsRandomStyle(m_playStyle)) index = SelectNextSong(false);
  // A song outside the album would read records past its songs: nothing starts.
  if (index < 0 || index >= m_songCount) return;
  m_currentSong = index;

  if (m_pStream->HasSound()) {
    if (m_pStream->IsPlaying()) m_pStream->Stop();
    m_pStream->AttachStream(nullptr, false);
  }
  const Song& song = m_songs[m_currentSong];
  const bool multichannel = song.m_multichannel != 0;
  if (song.m_bankStreamIndex != 0) {
    // An alternate index of 0 means the song has no alternate stream, and the main one plays
    // instead. The file branch does the same with kInvalid.
    const bool alt = m_bUseAlternate && song.m_altBankStreamIndex != 0;
    m_pStream->PrepareStream(alt ? song.m_altBankStreamIndex : song.m_bankStreamIndex, multichannel);
  } else {
    const bool alt = m_bUseAlternate && std::strcmp(song.m_szFileAlt, kInvalid) != 0;
    m_pStream->AttachStream(alt ? song.m_szFileAlt : song.m_szFile, multichannel);
  }
  // Styles 4 and 6 repeat one song by looping the voice itself. This and SetChannel come after the
  // attach because they act on the new voice.
  m_pStream->SetLooping(m_playStyle == 4 || m_playStyle == 6);
  m_pStream->SetChannel(m_channelId);
  m_pStream->Play();
  m_bAutoAdvance = true;
  // Cancels a fade-out still pending from Stop, which would otherwise stop the new song.
  m_bStopAtFadeEnd = false;
  if (m_bFading) {
    // Fades in from silence to the former gain.
    m_fTargetGain = m_fGain;
    m_fGain = 0.0f;
  }
  m_songs[m_currentSong].m_bPlayed = true;
  ++m_playedCount;
  m_fadeElapsed = 0;
  m_silenceTimer = 0;
}

void CZL_StreamPlayer::Stop(bool /*bRelease*/) {
  ClearPlayed();
  // With fading on, the voice keeps playing here: Update lowers the gain to 0 and stops the stream
  // once its volume is below 0.01. Clearing m_bSelectionMade lets the next Play on a random style
  // draw again.
  if (m_bFading) {
    m_bSelectionMade = false;
    m_bRandomChosen = false;
    m_fTargetGain = 0.0f;
    m_bStopAtFadeEnd = true;
    m_bAutoAdvance = false;
    return;
  }
  if (m_pStream != nullptr && m_pStream->HasSound()) m_pStream->Stop();
  m_bStopAtFadeEnd = false;
  m_bAutoAdvance = false;
  m_bRandomChosen = false;
  m_bSelectionMade = false;
}

void CZL_StreamPlayer::SetPlayStyle(int style) {
  SoundCheck(style > kMaxStyle, "CZL_StreamPlayer::SetPlayStyle", "invalid style");
  // Looping is set only in Play, so a song already playing keeps its former looping.
  m_playStyle = style;
}

void CZL_StreamPlayer::SetGain(float gain) {
  SoundCheck(gain < 0.0f || gain > 1.0f, "CZL_StreamPlayer::SetGain", "invalid gain");
  m_fGain = gain;
  // An explicit gain ends a running fade; otherwise Update would go on towards the old target.
  m_bFading = false;
}

void CZL_StreamPlayer::EnableFade(bool bEnable) {
  m_bFading = bEnable;
  m_fadeElapsed = 0;
}

void CZL_StreamPlayer::SetfadeTime(int ms) {
  SoundCheck(ms < 0, "CZL_StreamPlayer::SetfadeTime", "impossbile to fade <0");
  m_fadeTime = ms;
}

int CZL_StreamPlayer::GetState() const {
  return m_pStream != nullptr ? m_pStream->GetState() : CZL_SoundStream::kNoVoice;
}

bool CZL_StreamPlayer::IsPlaying() const { return m_pStream != nullptr && m_pStream->IsPlaying(); }

void CZL_StreamPlayer::GetSongName(char* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return;
  // Gives the main file name even while the alternate plays, and an empty string without a current
  // song. Longer names are cut to the buffer.
  const char* name = m_currentSong >= 0 && m_currentSong < m_songCount ? m_songs[m_currentSong].m_szFile : "";
  std::snprintf(buffer, static_cast<size_t>(size), "%s", name);
}

int CZL_StreamPlayer::RandomUnplayedSong() const {
  if (m_songCount <= 0) return 0;
  int32_t state = static_cast<int32_t>(static_cast<KIV::uint32>(SoundSeedMicroseconds()));
  int index = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const float u = Ran0Random::NextFloat(state);
    if (state == Ran0Random::kMask) state = Ran0Random::kMask - 1;
    // The factor keeps the scaled value below 10000. With u = 0.5 and 7 songs, 4999.5 is cut to
    // 4999, and 4999 % 7 picks song 1.
    const float v = static_cast<float>(static_cast<double>(u) * 0.9999);
    index = static_cast<int>(v * 10000.0f) % m_songCount;
    if (!m_songs[index].m_bPlayed) return index;
  }
  // After 100 draws that hit played songs, a scan in order looks for an unplayed one, starting at
  // song 1 if there are several. If it finds none, the last drawn index is returned, so a played
  // song can repeat.
  for (int i = m_songCount > 1 ? 1 : 0; i < m_songCount; ++i)
    if (!m_songs[i].m_bPlayed) return i;
  return index;
}

int CZL_StreamPlayer::SelectNextSong(bool atEnd) {
  m_bSelectionMade = true;
  // At least 1, so the modulo below cannot divide by zero on an empty album.
  const int count = m_songCount > 0 ? m_songCount : 1;
  switch (m_playStyle) {
    case 0: {
      // Once through the album, wrapping round: with 3 songs started at song 1, the order is 1, 2,
      // 0, and then song 1 is found played and the cycle ends.
      const int next = (m_currentSong + 1) % count;
      if (next >= 0 && next < m_songCount && !m_songs[next].m_bPlayed) return next;
      EndCycle();
      return -1;
    }
    case 1:
      if (atEnd) {
        EndCycle();
        return -1;
      }
      return RandomUnplayedSong();
    case 2:
      return (m_currentSong + 1) % count;
    case 3:
      // When as many songs have started as the album holds, the marks are cleared and a new random
      // round begins. Its first song may be the one that just ended.
      if (m_playedCount >= m_songCount) {
        m_playedCount = 0;
        ClearPlayed();
      }
      return RandomUnplayedSong();
    case 4:
      return m_currentSong;
    case 5:
      if (atEnd) {
        EndCycle();
        return -1;
      }
      return m_currentSong;
    case 6:
      // Drawn once and then kept until Stop clears m_bRandomChosen.
      if (m_bRandomChosen) return m_currentSong;
      m_bRandomChosen = true;
      return RandomUnplayedSong();
    default:
      SoundCheck(true, "StreamPlayer", "Invalid style");
      return 0;
  }
}

void CZL_StreamPlayer::Update(KIV::uint32 elapsedMs) {
  if (m_pStream == nullptr) return;
  m_pStream->Update(elapsedMs);
  float g = m_fGain;
  // Also after the fade has ended: a fade-out whose last step left the voice above the threshold
  // would otherwise keep a silent stream playing.
  if (m_bStopAtFadeEnd && m_pStream->GetVolume() < 0.01f) {
    m_bStopAtFadeEnd = false;
    m_pStream->Stop();
  }
  if (m_bFading) {
    if (m_fadeTime == 0) {
      g = m_fTargetGain;
    } else {
      m_fadeElapsed += static_cast<int>(elapsedMs);
      if (m_fadeElapsed >= m_fadeTime) {
        m_fGain = m_fTargetGain;
        m_fadeElapsed = 0;
        m_bFading = false;
        g = m_fTargetGain;
      } else {
        // m_fGain stays at the starting value for the whole fade and only g moves. From 0 to 0.8
        // over 2000 ms, 500 ms gives t = 0.25 and g = 0.2.
        const long double t = static_cast<long double>(m_fadeElapsed) / m_fadeTime;
        g = static_cast<float>(m_fGain + (static_cast<long double>(m_fTargetGain) - m_fGain) * t);
      }
    }
  }
  CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot();
  if (mixer != nullptr && mixer->IsChannelEnabled(m_channelId) && m_pStream->HasSound()) m_pStream->SetGain(g);
  // The song's own gain travels as the stream's attenuator, so it multiplies with the player's
  // gain and the channel volume.
  if (m_currentSong >= 0 && m_currentSong < m_songCount) m_pStream->SetAttenuator(m_songs[m_currentSong].m_fGain);

  bool advance = false;
  switch (m_pStream->GetState()) {
    case 2:
      m_bEndHandled = false;
      break;
    case 0:
      // An ended voice is closed once; the state is then kNoVoice, which keeps the delay running.
      if (m_pStream->HasSound() && !m_bEndHandled) {
        m_pStream->AttachStream(nullptr, false);
        m_bEndHandled = true;
      }
      advance = true;
      break;
    case CZL_SoundStream::kNoVoice:
      advance = true;
      break;
    // A paused voice lands here, so a song paused by its channel is not taken for one that has
    // ended.
    default:
      break;
  }
  if (!advance || !m_bAutoAdvance) return;
  // Counts only while no song is playing or paused. At 16 ms per call the next song is chosen on
  // call 313, at 5008 ms.
  m_silenceTimer += static_cast<int>(elapsedMs);
  if (m_silenceTimer < kAdvanceDelayMs) return;
  const int next = SelectNextSong(true);
  if (next >= 0) Play(next, -1);
  m_silenceTimer = 0;
}

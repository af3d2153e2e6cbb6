/*
 * Plays the music that belongs to a usage, such as the menu or a replay. Load turns each Preset of
 * the jukebox file into an entry with its own stream player, created by the audio manager, and
 * takes the fade times from FadePreset. SelectMusic is meant to be called again and again with the
 * wanted usage: on a change it stops the players, lets a number of calls pass as a pause and then
 * starts the first entry of that usage through StartSelected.
 */
#include "sound/library/ZL_JukeBox.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "genericlib/files/RamDrive.h"
#include "kiv/audio/AudioDevice.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/SoundXml.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_StreamPlayer.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

// The position in this table is the usage number, from 0 for "Menu" to 12 for "Loading"; moving a
// text changes the number that UsageOfText gives.
const char* const kUsageTexts[CZL_JukeBox::kUsageCount] = {
    "Menu",    "Replay",       "Game",      "Credits",    "Special1", "Special2", "InGame",
    "InGameWet", "Podium",     "CareerOffice", "StoryMode", "MenuOnline", "Loading",
};

constexpr size_t kTextLength = 255;

void ReportTag(const char* label, const std::string& what) {
  char message[300];
  std::snprintf(message, sizeof message, "unsupported Tag %s", what.c_str());
  SoundCheck(true, label, message);
}

// An integer attribute; absent or empty leaves value unchanged.
void ReadIntAttribute(CZL_XmlElement* element, const char16_t* name, int& value) {
  const char16_t* text = element->GetAttributeW(name);
  if (text == nullptr || text[0] == 0) return;
  char buffer[32] = {};
  ZLXmlText::Utf16ToLatin1(text, buffer, sizeof buffer);
  // atoi reads leading digits and ignores the rest: "250ms" gives 250, and text without a number
  // gives 0.
  value = std::atoi(buffer);
}

}  // namespace

int CZL_JukeBox::UsageOfText(const char* text) {
  // The comparison builds a std::string from text, which must not be done with null.
  if (text == nullptr) return -1;
  for (int usage = 0; usage < kUsageCount; ++usage)
    if (SoundXmlEqualsNoCase(text, kUsageTexts[usage])) return usage;
  return -1;
}

// True means that the file was parsed; it says nothing about how many presets were usable. Entries
// are added in file order, which decides between two presets of the same usage.
bool CZL_JukeBox::Load(const char* fileName, bool bReport) {
  if (g_bAudioDisabled) return false;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml != nullptr && fileName != nullptr ? xml->OpenDocument(fileName, true) : nullptr;
  char message[300];
  if (doc == nullptr) {
    std::snprintf(message, sizeof message, "could not open %s", fileName != nullptr ? fileName : "");
    if (bReport) SoundCheck(true, "CZL_JukeBox::Load", message);
    return false;
  }
  if (!xml->ReadOrWrite(doc, false)) {
    xml->Close(doc);
    std::snprintf(message, sizeof message, "could not Serialize %s", fileName);
    if (bReport) SoundCheck(true, "CZL_JukeBox::Load", message);
    return false;
  }
  CZL_XmlElement* root = doc->GetRoot();
  for (CZL_XmlElement* child = root != nullptr ? root->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (SoundXmlIsNamed(child, "Preset")) ReadPreset(child, bReport);
    else if (SoundXmlIsNamed(child, "FadePreset")) ReadFadePreset(child);
  }
  xml->Close(doc);
  return true;
}

// Everything that can refuse the preset is tested before the entry is taken, and the free slot is
// found before the player is created, so no player is left without a place in m_players. An album
// that fails to load does not refuse the preset, since CreateStreamPlayers still returns the
// player.
void CZL_JukeBox::ReadPreset(CZL_XmlElement* preset, bool bReport) {
  CZL_XmlElement* first = preset->GetFirstChild();
  while (first != nullptr && !first->IsElement()) first = first->GetNext();
  if (first == nullptr || !SoundXmlIsNamed(first, "szAlbumName") || m_entryCount >= kEntryCount) return;
  std::string text;
  if (!SoundXmlText(first, text, kTextLength, "CZL_JukeBox::Load", bReport)) return;
  int slot = 0;
  while (slot < kPlayerCount && m_players[slot] != nullptr) ++slot;
  if (slot == kPlayerCount) return;
  CZL_AudioManager* manager = CZL_AudioManager::GetInstance();
  CZL_StreamPlayer* player = manager != nullptr ? manager->CreateStreamPlayers(text.c_str()) : nullptr;
  if (player == nullptr) return;
  m_players[slot] = player;
  Entry& entry = m_entries[m_entryCount++];
  entry.m_player = slot;

  static const char* const kChildren[] = {"szAlbumName", "Usage", "fGain", "iPlayStyle", "bPreload", "ChannelId"};
  // Children are matched by position among the elements. Position 0 is the album name read above,
  // and the limit of 6 also keeps at inside kChildren. A child with the wrong name is reported and
  // uses up its position; an empty one leaves the entry's default.
  int position = 0;
  for (CZL_XmlElement* child = first; child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    const int at = position++;
    if (at == 0 || at >= 6) continue;
    if (!SoundXmlIsNamed(child, kChildren[at])) {
      ReportTag("CZL_JukeBox::Load", SoundXmlName(child));
      continue;
    }
    if (!SoundXmlText(child, text, kTextLength, "CZL_JukeBox::Load", bReport) || text.empty()) continue;
    switch (at) {
      case 1: {
        const int usage = UsageOfText(text.c_str());
        if (usage < 0) ReportTag("CZL_JukeBox::Load", text);
        else entry.m_usage = usage;
        break;
      }
      case 2:
        entry.m_fGain = child->GetFloat(entry.m_fGain);
        SoundCheck(entry.m_fGain < 0.0f, " CZL_JukeBox::Load", ">0 value required");
        break;
      case 3:
        entry.m_playStyle = child->GetInt(entry.m_playStyle);
        SoundCheck(entry.m_playStyle < 0, " CZL_JukeBox::Load", ">0 value required");
        break;
      case 4:
        if (SoundXmlEqualsNoCase(text, "true")) entry.m_bPreload = true;
        else if (SoundXmlEqualsNoCase(text, "false")) entry.m_bPreload = false;
        break;
      case 5:
        entry.m_channelId = CObjectId(text.c_str());
        break;
      default:
        break;
    }
  }
}

void CZL_JukeBox::ReadFadePreset(CZL_XmlElement* fade) {
  m_bFadeEnabled = fade->GetBool(m_bFadeEnabled);
  ReadIntAttribute(fade, u"attackTime", m_attackTime);
  ReadIntAttribute(fade, u"releaseTime", m_releaseTime);
  // ReadIntAttribute needs an int, while m_pauseTime is unsigned. Starting from the present value
  // keeps it when the attribute is absent.
  int pause = static_cast<int>(m_pauseTime);
  ReadIntAttribute(fade, u"pauseTime", pause);
  m_pauseTime = static_cast<KIV::uint32>(pause);
}

// The fade and the release time are set before Stop, and only on players whose state is not 0. The
// manager's Update takes whole milliseconds: 0.5 seconds become 500. It also deletes players that
// were marked for release.
void CZL_JukeBox::StopAllPlayers(float elapsedSeconds) {
  CZL_AudioManager* manager = CZL_AudioManager::GetInstance();
  for (CZL_StreamPlayer* player : m_players) {
    if (player == nullptr) continue;
    if (player->GetState() != 0) {
      player->EnableFade(m_bFadeEnabled);
      player->SetfadeTime(m_releaseTime);
    }
    player->Stop(false);
    if (manager != nullptr) manager->Update(static_cast<int>(elapsedSeconds * 1000.0f));
  }
}

// m_selectedEntry must already be a valid index; SelectMusic sets it just before the call.
void CZL_JukeBox::StartSelected(int startIndex) {
  const Entry& entry = m_entries[m_selectedEntry];
  CZL_StreamPlayer* player = GetPlayer(entry.m_player);
  if (player == nullptr) return;
  player->SetPlayStyle(entry.m_playStyle);
  player->SetGain(entry.m_fGain);
  player->m_channelId = entry.m_channelId;
  // A preloaded entry goes on with the player's current song and ignores startIndex. The jukebox's
  // fade setting is applied only when that song is already in the RAM drive; otherwise the player
  // keeps the setting it had.
  if (entry.m_bPreload) {
    const int song = player->GetCurrentSong();
    char name[CZL_Album::kTextSize] = {};
    player->GetSongName(name, sizeof name);
    CZL_RamDrive* ram = CZL_RamDrive::GetInstance();
    if (ram != nullptr && ram->Contains(name)) player->EnableFade(m_bFadeEnabled);
    player->SetfadeTime(m_attackTime);
    player->Play(song, -1);
    return;
  }
  player->EnableFade(m_bFadeEnabled);
  player->SetfadeTime(m_attackTime);
  // A negative startIndex means the first song.
  player->Play(startIndex < 0 ? 0 : startIndex, -1);
}

// Returns true only on the call that starts music or ends it with usage -1. While it returns false
// during a pause, the caller has to keep asking for the same usage.
bool CZL_JukeBox::SelectMusic(int usage, float elapsedSeconds, int startIndex) {
  // Saved before it is overwritten, so that a device that went silent or came back is noticed even
  // when the usage is unchanged.
  m_bAudioActiveBefore = m_bAudioActive;
  KIV::CAudioDevice* device = GetSoundDevice();
  m_bAudioActive = device != nullptr && device->IsActive();
  if (usage == m_currentUsage && m_bAudioActive == m_bAudioActiveBefore) return false;
  if (!m_bAudioActive) {
    // The usage is kept, so the music comes back with the device.
    StopAllPlayers(elapsedSeconds);
    return false;
  }
  // A counter of 0 marks the first call of a change, so the players are stopped once and not on
  // each call of the pause.
  if (m_currentUsage != -1 && m_waitCounter == 0) StopAllPlayers(elapsedSeconds);
  if (usage == -1) {
    m_currentUsage = -1;
    m_selectedEntry = -1;
    return true;
  }
  // The pause is counted in calls, not in milliseconds. With m_pauseTime 3, a change from usage 0
  // to 2 stops the players and returns false on the first call, returns false on the second and
  // third, and starts the music on the fourth. With no current usage or with fading off there is
  // no pause.
  if (m_currentUsage != -1 && m_bFadeEnabled && m_waitCounter < m_pauseTime) {
    ++m_waitCounter;
    return false;
  }
  m_waitCounter = 0;
  int found = -1;
  for (int i = 0; i < kEntryCount && found < 0; ++i)
    if (m_entries[i].m_usage == usage) found = i;
  // Without an entry for the usage, m_currentUsage keeps its old value.
  if (found < 0) return false;
  m_selectedEntry = found;
  m_currentUsage = usage;
  StartSelected(startIndex);
  return true;
}

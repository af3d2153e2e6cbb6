/*
 * Turns the sound tags of a movie file into actions: definitions become characters, start tags
 * look those characters up by id and play them, and the stream head fills the format held by the
 * sound manager. A definition must therefore be parsed before a start tag that names its id.
 */
#include "movieplayer/sound/ZL_ZBinSound.h"

#include <cstring>

#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/sound/ZL_ZSound.h"
#include "movieplayer/sound/ZL_ZSoundInfo.h"
#include "movieplayer/sound/ZL_ZSoundMng.h"

bool CZL_ZBinSound::ParseTag(const Kzf::TagView& tag) {
  switch (tag.code) {
    case Kzf::kDefineSound:
      DefineSound(tag);
      return true;
    case Kzf::kStartSound:
      // The tag counts as handled even when no sound is started, so the result is true either way.
      if (m_bStartSounds != 0 && !m_pParser->IsSeeking()) StartSound(tag);
      return true;
    case Kzf::kSoundStreamHead:
      SoundStreamHead(tag);
      return true;
    default:
      return false;
  }
}

void CZL_ZBinSound::DefineSound(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  // Read only to step over two bytes, so that the name is read from the right place.
  r.U16();
  const char* name = r.ZeroString();
  if (!r.Ok() || name == nullptr) {
    ZPlayerSoundLog().Warning("%s: a DefineSound tag too short for its name", m_pFile->GetName());
    return;
  }
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  // The first definition of an id stays; a repeated one is dropped without a warning.
  if (characters == nullptr || characters->GetCharacter(id) != nullptr) return;
  auto* sound = new CZL_ZSound(characters, id, m_pSounds);
  sound->SetName(name);
  sound->AddRef();
  // A sound without a template only causes a warning; the character is still kept.
  if (sound->GetTemplate() == nullptr) {
    ZPlayerSoundLog().Warning("%s: the sound %u names \"%s\", which no menu sound library holds", m_pFile->GetName(), id,
                              name);
  }
}

void CZL_ZBinSound::StartSound(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  Kzf::SoundInfo record;
  if (!Kzf::ReadSoundInfo(r, &record) || !r.Ok()) {
    ZPlayerSoundLog().Warning("%s: a StartSound tag too short for its sound-info record", m_pFile->GetName());
    return;
  }
  auto* info = new CZL_ZSoundInfo(CZL_ZSoundInfo::FromRecord(record));
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  CZL_ZCharacter* character = characters != nullptr ? characters->GetCharacter(id) : nullptr;
  // The kind test guards the cast below, since ids are shared with characters that are not sounds.
  // On a mismatch the info was never handed over and is deleted here; after Start this function no
  // longer touches it.
  if (character == nullptr || character->GetKind() != CZL_ZSound::kSoundKind) {
    ZPlayerSoundLog().Warning("%s: The Id doesn't match with a Sound! (%u)", m_pFile->GetName(), id);
    delete info;
    return;
  }
  static_cast<CZL_ZSound*>(character)->Start(info, true);
}

void CZL_ZBinSound::SoundStreamHead(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  r.U8();
  const KIV::uint8 playbackRate = r.U8();
  const KIV::uint8 playbackSize = r.U8();
  const KIV::uint8 playbackChannels = r.U8();
  const KIV::uint8 compression = r.U8();
  const KIV::uint8 streamRate = r.U8();
  const KIV::uint8 streamSize = r.U8();
  const KIV::uint8 streamChannels = r.U8();
  const KIV::uint8 samples = r.U8();
  // This byte is read only for compression 2; reading it for other values could make a complete
  // tag look too short.
  const KIV::uint8 latency = compression == 2 ? r.U8() : 0;
  // All fields are read before any is stored, so a short tag leaves the current format unchanged.
  if (!r.Ok() || m_pSounds == nullptr) {
    if (!r.Ok()) ZPlayerSoundLog().Warning("%s: a SoundStreamHead tag too short for its fields", m_pFile->GetName());
    return;
  }
  CZL_ZSoundMng::SStreamFormat& format = m_pSounds->GetStreamFormat();
  format.playbackRate = playbackRate;
  // The playback size and channel bytes act as flags: zero means 8 bits or one channel, any other
  // value 16 bits or two channels.
  format.playbackSampleSize = playbackSize != 0 ? 16 : 8;
  format.playbackChannels = playbackChannels != 0 ? 2 : 1;
  format.compression = compression;
  format.streamRate = streamRate;
  format.streamSampleSize = streamSize;
  format.streamChannels = streamChannels;
  format.sampleCount = samples;
  // For other compressions the earlier latency value stays.
  if (compression == 2) format.latencySeek = latency;
}

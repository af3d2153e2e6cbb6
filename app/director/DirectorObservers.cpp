/*
 * Maps the tags of an entered menu state to track numbers through a table filled once in the
 * constructor, then passes each hit to the sound manager; tags that name no music are skipped.
 */
#include "app/director/DirectorObservers.h"

#include "sound/game/ZL_SoundManager.h"

// The position of a name is its track number, so "InGameMusic" is track 6. Inserting or reordering
// names renumbers the tracks passed to SetAmbienceTrack.
static const char* const kDirectorMusicNames[MusicObserver::kMusicCount] = {
    "MenuMusic",    "ReplayMusic", "GameMusic",         "CreditsMusic",   "Special1Music",
    "Special2Music", "InGameMusic", "InGameWetMusic",    "PodiumMusic",    "CareerOfficeMusic",
    "StoryModeMusic", "MenuOnlineMusic", "LoadingMusic"};

MusicObserver::MusicObserver() : m_Music(CObjectIdLess()), m_oStopMusic("StopMusic") {
  for (int i = 0; i < kMusicCount; ++i) m_Music.InsertOrAssign(CObjectId(kDirectorMusicNames[i]), i);
}

bool MusicObserver::FindMusic(const CObjectId& id, int& index) const {
  index = kStopMusic;
  if (id == m_oStopMusic) return true;
  const int* found = m_Music.Find(id);
  if (found == nullptr || *found >= kMusicCount) return false;
  index = *found;
  return true;
}

bool MusicObserver::ChooseMusic(const CObjectId* ids, int count, int& index) const {
  bool chosen = false;
  index = kStopMusic;
  for (int i = 0; ids != nullptr && i < count; ++i) {
    int track = kStopMusic;
    // FindMusic overwrites its output even on a miss, hence the separate local: "MenuMusic"
    // followed by an unknown tag still leaves index 0.
    if (FindMusic(ids[i], track)) {
      index = track;
      chosen = true;
    }
  }
  return chosen;
}

void MusicObserver::OnStateChanged(const CObjectId* ids, int count) const {
  for (int i = 0; ids != nullptr && i < count; ++i) {
    int track = kStopMusic;
    if (!FindMusic(ids[i], track)) continue;
    if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->SetAmbienceTrack(track);
  }
}

void MusicObserver::OnStateEntered(const FSMMenuStateEvent& event) {
  if (event.toTags == nullptr) return;
  OnStateChanged(event.toTags->Data(), event.toTags->Count());
}

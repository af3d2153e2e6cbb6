#pragma once
// MusicObserver: chooses the music from the identifiers that the director's states announce.
//
// Each music name stands for a track of the sound manager; "StopMusic" stops the music. A list of
// identifiers is applied in order, so the last music named wins. The director subscribes it to its
// menu-state events: the tags of each menu state entered are such a list, so a state's "Tag" names
// the music it brings (a state that names none keeps the music playing).
#include "flow/menu/MenuInterfaces.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"

class MusicObserver : public FSMMenuStateEventsObserver {
 public:
  static constexpr int kMusicCount = 13;
  static constexpr int kStopMusic = -1;

  MusicObserver();

  // The track of the identifier: true with kStopMusic for "StopMusic", true with its index for a music
  // name, false (index kStopMusic) for anything else.
  bool FindMusic(const CObjectId& id, int& index) const;
  // The track that a list of state identifiers leaves playing: the last one found; false when none of
  // them names a music.
  bool ChooseMusic(const CObjectId* ids, int count, int& index) const;
  // The director's state notification: each music the list names, in order, becomes the sound
  // manager's ambience track (the last one last); nothing without a sound manager.
  void OnStateChanged(const CObjectId* ids, int count) const;
  // A menu state of one of the director's phases was entered: its tags as the list above.
  void OnStateEntered(const FSMMenuStateEvent& event) override;

 private:
  KIV::MapArray<CObjectId, int, CObjectIdLess> m_Music;
  CObjectId m_oStopMusic;
};

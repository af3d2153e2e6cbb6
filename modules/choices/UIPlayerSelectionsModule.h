#pragma once
// What the menus remember per game mode (the category shown last, the rider and team per category,
// the track, the custom championship's tracks, the online game mode), over the main-menu
// configuration's selections record (not owned); the current context (a game-mode id) chooses which
// members a call reads and writes. Also a store of values by id for the screens, never saved.
#include <map>

#include "gamelib/race/ParticipantId.h"
#include "kiv/meta/GVariant.h"
#include "modules/ModuleInterfaces.h"

namespace GameData {
struct UIPlayerSelections;
}

class UIPlayerSelectionsModule : public IUIPlayerSelectionsModule {
 public:
  static const ClassID s_ClassID;  // "UIPlayerSelectionsModule", parent "IUIPlayerSelectionsModule"

  explicit UIPlayerSelectionsModule(GameData::UIPlayerSelections* selections = nullptr) : m_pSelections(selections) {}
  ~UIPlayerSelectionsModule() override { ClearValues(); }
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetSelections(GameData::UIPlayerSelections* selections) { m_pSelections = selections; }
  const CObjectId& GetCurrentContext() const { return m_ContextId; }

  const CObjectId& SetCurrentContext(const CObjectId& id) override;
  void SetCategory(const CObjectId& id) override;
  const CObjectId& GetCategory() override;
  void SetPilot(const CObjectId& pilotId, const CObjectId& categoryId) override;
  const CObjectId& GetPilot(const CObjectId& categoryId) override;
  void SetTeam(const CObjectId& teamId, const CObjectId& categoryId) override;
  const CObjectId& GetTeam(const CObjectId& categoryId) override;
  void SetParticipant(const ParticipantId& participant) override { m_Participant = participant; }
  const ParticipantId& GetParticipant() override { return m_Participant; }
  void SetTrack(const CObjectId& id) override;
  const CObjectId& GetTrack() override;
  // The count becomes the number kept: at most as many ids as the record's list holds (more are cut
  // off, and logged), so that a read never passes the list's end.
  int SetChampTracks(const KIV::CGrowableArray<CObjectId>& trackIds) override;
  void GetChampTracks(KIV::CGrowableArray<CObjectId>& out) override;
  void SetOLGameModeId(const CObjectId& id) override;
  const CObjectId& GetOLGameModeId() override;
  void SetValue(const CObjectId& id, const KIV::GVariant& value) override;
  int RemoveValue(const CObjectId& id) override;
  bool GetValue(const CObjectId& id, KIV::GVariant& out) override;
  void ClearValues() override { m_Values.clear(); }

  // The online match's selections that the host's session hands its clients: the stage-selection
  // policy, one selections byte and the two championship selections.
  void SetStageSelectionPolicy(const CObjectId& id) { m_StageSelectionPolicy = id; }
  const CObjectId& GetStageSelectionPolicy() const { return m_StageSelectionPolicy; }
  void SetSelectionsByte(KIV::uint8 value) { m_SelectionsByte = value; }
  KIV::uint8 GetSelectionsByte() const { return m_SelectionsByte; }
  void SetChampSelection(int index, KIV::uint8 value) {
    if (index >= 0 && index < 2) m_ChampSelections[index] = value;
  }
  KIV::uint8 GetChampSelection(int index) const { return index >= 0 && index < 2 ? m_ChampSelections[index] : 0; }

 private:
  struct IdLess {
    bool operator()(const CObjectId& a, const CObjectId& b) const { return a.ToUInt64() < b.ToUInt64(); }
  };

  // The members the current context uses; null when it uses none (or without a record).
  CObjectId* CategoryMember();
  CObjectId* TrackMember();
  CObjectId* PilotMember(const CObjectId& categoryId);
  CObjectId* TeamMember(const CObjectId& categoryId);
  bool ContextUsesRiders();

  GameData::UIPlayerSelections* m_pSelections;
  CObjectId m_ContextId;
  ParticipantId m_Participant;
  std::map<CObjectId, KIV::GVariant, IdLess> m_Values;
  CObjectId m_StageSelectionPolicy;
  KIV::uint8 m_SelectionsByte = 0;
  KIV::uint8 m_ChampSelections[2] = {};
};

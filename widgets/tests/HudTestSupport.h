#pragma once
// HUD fixtures: a current race whose vehicle manager holds a few riders with results records, and a
// box widget with rows "<prefix>NN", each holding one child per row state with position, name and
// time labels; a behaviour on the box that logs every action the HUD sends; a fake of the HUD's
// module queries.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/hud/HudRaceReading.h"

namespace hudtest {

inline std::string Narrow(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out += static_cast<char>(*p);
  return out;
}

inline std::string TextOf(Widgets::Label* label) {
  if (label == nullptr) return "<none>";
  const TextLib::TextEntry::Text* text = label->GetText().GetOwnText();
  return text != nullptr ? Narrow(text->c_str()) : "";
}

// What a label reads on screen with the shipped English texts of the HUD's time and gap keys: its
// own text, else its key's format with the parameters put in.
inline std::string Shown(Widgets::Label* label) {
  if (label == nullptr) return "<none>";
  const TextLib::TextEntry& entry = label->GetText();
  const std::string own = TextOf(label);
  if (!own.empty()) return own;
  static const std::pair<const char*, const char*> kFormats[] = {
      {"TIME_FORMAT_2", "%%sign%%%%mm%%:%%ss%%.%%ms%%"},
      {"TIME_GAP_FORMAT_1", "%%sign%%%%mm%%:%%ss%%.%%ms%%"},
      {"TIME_GAP_FORMAT_2", "%%sign%%%%ss%%.%%ms%%"},
      {"FORMAT_SIGN_LAP_GAP", "%%sign%%%%laps%% lap"},
      {"FORMAT_SIGN_LAPS_GAP", "%%sign%%%%laps%% laps"},
  };
  for (const auto& format : kFormats) {
    if (entry.GetKey() != CObjectId(format.first)) continue;
    std::string out = format.second;
    for (const auto& param : entry.GetParams()) {
      const std::string mark = "%%" + Narrow(param.name.c_str()) + "%%";
      for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark)) {
        out.replace(at, mark.size(), Narrow(param.value.text.c_str()));
      }
    }
    return out;
  }
  return "";
}

class HudRace : public racetest::TestRace {
 public:
  explicit HudRace(int riders) {
    for (int i = 0; i < riders; ++i) {
      auto vehicle = std::make_unique<playtest::PlayVehicle<>>(i);
      const std::string name = "RIDER_" + std::to_string(i);
      vehicle->vehicle->ParticipantId = ParticipantId::ParticipantIdFromId(CObjectId(name.c_str()));
      configs.push_back(std::make_unique<CVehicleCfg>());
      vehicle->vehicle->SetConfig(configs.back().get());
      vehicle->results.iPos = i;
      list.PushBack(vehicle->vehicle.get());
      vehicles.push_back(std::move(vehicle));
    }
    m_pVehicleManager = MemNew<CZL_BaseVehicleManager>();
    m_pVehicleManager->CZL_GenericManager::Init(riders, 0, false, &list);
  }
  ~HudRace() override {
    // The manager deletes what it holds: the fixture owns the vehicles.
    if (m_pVehicleManager != nullptr) m_pVehicleManager->CZL_GenericManager::Init(0, 0, false, nullptr);
  }
  CAbsVehicleResults& Results(int i) { return vehicles[i]->results; }
  void SetLocalHuman(int i) { configs[i]->Flags = CVehicleCfg::kFlagHuman; }
  // A player who rides on another machine of an online race.
  void SetRemoteHuman(int i) { configs[i]->Flags = CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote; }

  std::vector<std::unique_ptr<CVehicleCfg>> configs;
  std::vector<std::unique_ptr<playtest::PlayVehicle<>>> vehicles;
  KIV::CGrowableArray<CZL_BaseVehicle*> list;
};

// Logs the actions posted on the box (all of them but the box's own state changes).
class ActionLog : public Widgets::TBehaviour<Widgets::UIElement> {
 public:
  explicit ActionLog(std::vector<std::string>* log) : TBehaviour("actionlog", nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const std::string& name : names) {
      if (action == CObjectId(name.c_str())) m_log->push_back(name);
    }
    return false;
  }
  std::vector<std::string> names;

 private:
  std::vector<std::string>* m_log;
};

// A box "Box" with rows prefix00.. prefix(rows-1); each row has the children of the states, each with
// the labels "Pos", "Name" and "Time"; and a "Title" label.
struct HudBox {
  HudBox(const char* prefix, int rows, const std::vector<std::string>& states,
         const std::vector<std::string>& loggedActions) {
    for (int r = 0; r < rows; ++r) {
      char name[64];
      Widgets::Hud::FormatRowName(name, sizeof(name), prefix, r);
      auto* row = new Widgets::Widget(name, nullptr);
      for (const std::string& state : states) {
        auto* child = new Widgets::Widget(state.c_str(), nullptr);
        for (const char* field : {"Pos", "Name", "Time"}) child->AddChild(new Widgets::Label(field, nullptr));
        row->AddChild(child);
      }
      box.AddChild(row);
    }
    box.AddChild(new Widgets::Label("Title", nullptr));
    log = new ActionLog(&actions);
    log->names = loggedActions;
    box.AddChild(log);
  }
  Widgets::Widget* Row(const char* name) {
    return static_cast<Widgets::Widget*>(box.FindChildOfClass(name, Widgets::WidgetClassId(), false));
  }
  std::string State(const char* row) {
    Widgets::Widget* w = Row(row);
    return w != nullptr ? w->GetState() : "<none>";
  }
  std::string Text(const char* row, const char* state, const char* field) {
    return TextOf(Widgets::Hud::FindRowLabel(&box, row, state, field));
  }
  int Count(const std::string& action) const {
    int n = 0;
    for (const std::string& a : actions) n += a == action ? 1 : 0;
    return n;
  }

  Widgets::Widget box{"Box", nullptr};
  std::vector<std::string> actions;
  ActionLog* log = nullptr;
};

// The module queries: names "Name of <participant key>" and one special opponent.
class FakeQueries : public Widgets::Hud::IHudQueryAccess {
 public:
  FakeQueries() { Widgets::Hud::SetHudQueryAccess(this); }
  ~FakeQueries() override { Widgets::Hud::SetHudQueryAccess(nullptr); }
  bool IsSpecialOpponent(const CObjectId& participant) override { return participant == special; }
  bool GetParticipantName(const CObjectId& participant, TextLib::TextEntry* out) override {
    auto found = names.find(participant.ToUInt64());
    if (found == names.end()) return false;
    std::u16string text(found->second.begin(), found->second.end());
    out->SetLiteral(text.c_str());
    return true;
  }
  CObjectId special;
  std::map<KIV::uint64, std::string> names;
};

template <class Params>
void Raise(const char* path, Params params) {
  EventRegistry::GetInstance()->RaiseEvent(path, Params::GetMetadata(), &params);
}

}  // namespace hudtest

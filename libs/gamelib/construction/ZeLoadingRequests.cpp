// The race's resource requests: what the loading asks the graphic resources for, per track and per
// participant.
#include <cstdio>
#include <string>

#include "gamelib/race/RaceSettings.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelibs/loading/CustomParams.h"
#include "genericlib/MemoryHelpers.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/gfxkiv/GfxKivXml.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "vehicle/VehicleCfg.h"

namespace Resources3d {
// The custom riders' font table (gamelibs/loading): the large or the small font of a font id.
const char* NumberFontName(const CObjectId& font, bool large);
}  // namespace Resources3d

namespace {

using ResourceManagement::ResourceParam;

// A null value is stored as an empty text, so the attribute is still set and lookups that may find
// nothing can be passed in directly.
void ZeSet(ResourceParam& param, const char* key, const char* value) {
  param.SetAttribute(CObjectId(key), value != nullptr ? value : "");
}

// Returns its own string, so a caller may use c_str() on the result within the same statement. The
// bike, rider, occlusion and texture params of one participant all carry this same text.
std::string ZeParticipantText(const CVehicleCfg& participant) {
  return participant.ParticipantHash.ToString().c_str();
}

// The entry's category, prefixed by its content layer when it is not the list's first one.
std::string ZeCategoryPath(const GfxKivXml& list, const GenericGfxKiv::GenericEntity* entry) {
  // The entry must not be null; callers check the lookup first. With category "MX1", an entry of
  // the first layer gives "MX1", while one from a layer named "Extra" gives "Extra:/Content/MX1".
  const std::string category = entry->GetString(CObjectId("Category"));
  if (!list.IsFromExtraContent(entry)) return category;
  return list.GetContentLayerName(entry) + ":/Content/" + category;
}

// Null covers both a key that is not in the list and an entry of another type, since dynamic_cast
// yields null for either. Each caller has its own fallback for it.
const GenericGfxKiv::GenericEntity* ZeFindEntity(const GfxKivXml& list, const CObjectId& key) {
  return dynamic_cast<const GenericGfxKiv::GenericEntity*>(list.FindEntry(key));
}

// Copies the custom rider details whether or not the participant is custom; m_bCustomRider in the
// record tells a reader which case it is.
ResourceManagement::VehicleConfigRecord ZeRecordOf(const CVehicleCfg& participant) {
  const CVehicleCfg::CustomRiderDetails& custom = participant.m_CustomRider;
  ResourceManagement::VehicleConfigRecord record;
  record.m_bCustomRider = custom.m_bCustom;
  record.m_iNumber = custom.m_RaceNumber;
  record.m_RiderColor[0] = custom.m_Red;
  record.m_RiderColor[1] = custom.m_Green;
  record.m_RiderColor[2] = custom.m_Blue;
  record.m_RiderColor[3] = custom.m_Alpha;
  record.m_FontId = custom.m_Font;
  record.m_HelmetId = custom.m_Helmet;
  record.m_iDesign = custom.m_RidingStyleValue;
  // The nickname buffer holds 32 units and needs no terminator when full, so the scan stops at 32
  // and the text is built from the counted length. "Bob" gives 3; a full buffer gives 32.
  int length = 0;
  while (length < 32 && custom.m_NickName[length] != u'\0') ++length;
  record.m_Nickname = KIV::TString<char16_t>(std::u16string(custom.m_NickName, static_cast<size_t>(length)).c_str());
  return record;
}

// "r,g,b,a" into four floats; zeros for what does not parse.
void ZeParseColour(const std::string& text, float out[4]) {
  // sscanf leaves the values it does not reach untouched, so they are zeroed first.
  for (int k = 0; k < 4; ++k) out[k] = 0.0f;
  // A partial match is thrown away as a whole: "0.5,0.2,1" converts three values, not four, and
  // ends as 0,0,0,0 instead of keeping the first three.
  if (std::sscanf(text.c_str(), "%f,%f,%f,%f", &out[0], &out[1], &out[2], &out[3]) != 4) {
    for (int k = 0; k < 4; ++k) out[k] = 0.0f;
  }
}

// Makes a new param on each call; the callers pass it on to SetCustom and do not free it. The
// result is null when the allocation fails.
ResourceManagement::PilotConfigParam* ZeMakePilotParam(const CVehicleCfg& participant) {
  auto* pilot = MemNew<ResourceManagement::PilotConfigParam>();
  if (pilot == nullptr) return nullptr;
  pilot->m_Record = ZeRecordOf(participant);
  // A player-made rider ridden on this machine shows its own design.
  if (participant.m_CustomRider.m_bCustom && participant.IsLocalHuman()) pilot->m_iDesign = pilot->m_Record.m_iDesign;
  // A rider missing from the list leaves both visor colours at the values the param was
  // constructed with.
  if (const GenericGfxKiv::GenericEntity* rider = ZeFindEntity(*ZE_GfxKivPilotXml::GetInstance(), participant.GfxPilot)) {
    ZeParseColour(rider->GetString(CObjectId("VisorColor")), pilot->m_VisorColor);
    ZeParseColour(rider->GetString(CObjectId("VisorReflectionColor")), pilot->m_VisorReflectionColor);
  }
  return pilot;
}

}  // namespace

// Without a track the param still gets its weather and custom part, and lacks only the three
// attributes read from the track.
void Ze_LoadingStep::BuildTrackParam(const CTrackGfxKiv* track, ResourceParam& out) {
  if (track != nullptr) {
    ZeSet(out, "SceneFile", track->FindTextById(CObjectId("Sun")));
    ZeSet(out, "TrackName", track->m_Name.c_str());
    ZeSet(out, "TrackBasePath", track->ReplaceIdTag(track->m_BasePath.c_str()).c_str());
  }
  // The weather is fixed here and does not follow the race settings; those reach only the bike
  // param, through its weather argument.
  ZeSet(out, "Weather", "sun");
  out.SetCustom(MemNew<ResourceManagement::TrackConfigParam>(false));
}

// Fills the bike param by one of three routes: custom rider (looked up by team), listed rider with
// a listed bike, or the "000" placeholders. The graphic lists are dereferenced unchecked, so they
// must exist before this is called.
void Ze_LoadingStep::BuildBikeParam(const CVehicleCfg& participant, const CTrackGfxKiv* track, const CObjectId& weather,
                                    ResourceParam& out) {
  const ZE_GfxKivPilotXml& riders = *ZE_GfxKivPilotXml::GetInstance();
  const ZE_GfxKivVehicleXml& bikes = *ZE_GfxKivVehicleXml::GetInstance();
  const GenericGfxKiv::GenericEntity* rider = ZeFindEntity(riders, participant.GfxPilot);
  const GenericGfxKiv::GenericEntity* bike = ZeFindEntity(bikes, participant.GfxVehicle);
  const std::string participantText = ZeParticipantText(participant);
  ZeSet(out, "ParticipantId", participantText.c_str());
  // The bike's model is the graphic list's "Model" (the entry's name when it names none).
  const std::string model = bike == nullptr ? std::string("000")
                            : !bike->GetString(CObjectId("Model")).empty() ? bike->GetString(CObjectId("Model"))
                                                                            : bike->m_Name;
  // A custom rider is described by team and number, so the rider list entry plays no part and no
  // "RiderId" is set. A missing team falls back to category "MX1" and team "000".
  if (participant.m_CustomRider.m_bCustom) {
    const ZE_GfxKivTeamXml& teams = *ZE_GfxKivTeamXml::GetInstance();
    const GenericGfxKiv::GenericEntity* team = ZeFindEntity(teams, participant.GfxTeam);
    const std::string category = team != nullptr ? ZeCategoryPath(teams, team) : std::string("MX1");
    // The comparison is with the whole category path, so a prefixed path such as
    // "Extra:/Content/MX1" takes "FFFFFF", as does every other category.
    ZeSet(out, "Color", category == "MX1" ? "000000" : "FFFFFF");
    ZeSet(out, "Number", std::to_string(participant.m_CustomRider.m_RaceNumber).c_str());
    ZeSet(out, "NumberFont", Resources3d::NumberFontName(participant.m_CustomRider.m_Font, true));
    ZeSet(out, "CategoryId", category.c_str());
    ZeSet(out, "TeamId", team != nullptr ? team->m_Name.c_str() : "000");
    ZeSet(out, "BikeModel", model.c_str());
  } else if (rider != nullptr && bike != nullptr) {
    ZeSet(out, "RiderId", rider->m_Name.c_str());
    ZeSet(out, "TeamId", rider->GetString(CObjectId("TeamId")).c_str());
    ZeSet(out, "BikeModel", model.c_str());
    ZeSet(out, "CategoryId", ZeCategoryPath(riders, rider).c_str());
  } else {
    // Reached when either the rider or the bike is missing. The placeholder then replaces the
    // model even if the bike itself was found, so rider, team and bike fall back together.
    ZeSet(out, "RiderId", "000");
    ZeSet(out, "TeamId", "000");
    ZeSet(out, "BikeModel", "000");
    ZeSet(out, "CategoryId", "MX1");
  }
  // Two components go in under the same id, told apart by the "Chassis" attribute. The order
  // matters: the param is added once before "Chassis" is set and once after, and "Night" is set
  // ahead of both.
  ResourceParam occlusion;
  ZeSet(occlusion, "ParticipantId", participantText.c_str());
  if (track != nullptr && track->m_bNight) ZeSet(occlusion, "Night", "Night");
  out.AddComponent(CObjectId("BikeOcclusion"), occlusion, CObjectId());
  ZeSet(occlusion, "Chassis", "Chassis");
  out.AddComponent(CObjectId("BikeOcclusion"), occlusion, CObjectId());
  // These three weathers count as wet: "LightRain" gives tyre condition "rain" plus the "Wet"
  // attribute. Any other value gives "sun" and leaves "Wet" unset.
  if (weather == CObjectId("Rain") || weather == CObjectId("LightRain") || weather == CObjectId("Wet")) {
    ZeSet(out, "TyreCondition", "rain");
    ZeSet(out, "Wet", "Wet");
  } else {
    ZeSet(out, "TyreCondition", "sun");
  }
  out.SetCustom(MemNew<ResourceManagement::VehicleConfigParam>(ZeRecordOf(participant)));
}

// The pilot param is used as ZeMakePilotParam leaves it, so here a custom design is applied only
// for a local human; BuildRiderTexturesParam overrides that choice.
void Ze_LoadingStep::BuildRiderParam(const CVehicleCfg& participant, ResourceParam& out) {
  ZeSet(out, "ParticipantId", ZeParticipantText(participant).c_str());
  out.SetCustom(ZeMakePilotParam(participant));
}

// Every check comes before the first write, so a false answer (no output, not a custom rider, or
// an unknown team) leaves the param as it was.
bool Ze_LoadingStep::BuildCustomRiderParam(const CVehicleCfg& participant, ResourceParam* out, bool withCustom) {
  const CVehicleCfg::CustomRiderDetails& custom = participant.m_CustomRider;
  if (out == nullptr || !custom.m_bCustom) return false;
  const ZE_GfxKivTeamXml& teams = *ZE_GfxKivTeamXml::GetInstance();
  const GenericGfxKiv::GenericEntity* team = ZeFindEntity(teams, participant.GfxTeam);
  if (team == nullptr) return false;
  // The nickname in narrow (Latin-1) text; what Latin-1 lacks becomes '?'.
  std::string nickname;
  for (int i = 0; i < 32 && custom.m_NickName[i] != u'\0'; ++i) {
    const char16_t c = custom.m_NickName[i];
    nickname += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  char colour[8];
  // Two hex digits per channel, alpha left out: 255, 128, 0 becomes "FF8000". Six digits and the
  // terminator fit the eight bytes.
  std::snprintf(colour, sizeof colour, "%02X%02X%02X", custom.m_Red, custom.m_Green, custom.m_Blue);
  ZeSet(*out, "Nickname", nickname.c_str());
  ZeSet(*out, "Number", std::to_string(custom.m_RaceNumber).c_str());
  ZeSet(*out, "TeamCategoryId", ZeCategoryPath(teams, team).c_str());
  ZeSet(*out, "TeamId", team->m_Name.c_str());
  ZeSet(*out, "Color", colour);
  // The nickname is written small, the number large.
  ZeSet(*out, "Font", Resources3d::NumberFontName(custom.m_Font, false));
  ZeSet(*out, "NumberFont", Resources3d::NumberFontName(custom.m_Font, true));
  // A caller that installs its own custom part on the same param, as BuildRiderTexturesParam does,
  // passes false.
  if (withCustom) out->SetCustom(MemNew<ResourceManagement::VehicleConfigParam>(ZeRecordOf(participant)));
  return true;
}

// Custom riders are described by helmet and team data, listed riders by suit textures named after
// their entry, and unknown riders by "000" with category "MX1".
void Ze_LoadingStep::BuildRiderTexturesParam(const CVehicleCfg& participant, ResourceParam& out) {
  ZeSet(out, "ParticipantId", ZeParticipantText(participant).c_str());
  const ZE_GfxKivPilotXml& riders = *ZE_GfxKivPilotXml::GetInstance();
  const GenericGfxKiv::GenericEntity* rider = ZeFindEntity(riders, participant.GfxPilot);
  if (participant.m_CustomRider.m_bCustom) {
    const GenericGfxKiv::GenericEntity* helmet =
        ZeFindEntity(*ZE_GfxKivHelmetXml::GetInstance(), participant.m_CustomRider.m_Helmet);
    ZeSet(out, "HelmetTextureId", helmet != nullptr ? helmet->m_Name.c_str() : "000");
    // The answer is not needed: with an unknown team the param simply keeps the participant and
    // helmet attributes set so far.
    BuildCustomRiderParam(participant, &out, false);
  } else if (rider != nullptr) {
    ZeSet(out, "SuitTextureId", rider->m_Name.c_str());
    ZeSet(out, "CatSuitTextureId", rider->m_Name.c_str());
    ZeSet(out, "CategoryId", ZeCategoryPath(riders, rider).c_str());
  } else {
    ZeSet(out, "SuitTextureId", "000");
    ZeSet(out, "CatSuitTextureId", "000");
    ZeSet(out, "CategoryId", "MX1");
  }
  ResourceManagement::PilotConfigParam* pilot = ZeMakePilotParam(participant);
  // Replaces the design ZeMakePilotParam chose: the textures use the own design of every custom
  // rider, remote or computer-driven ones included, and 0 for the others.
  if (pilot != nullptr) pilot->m_iDesign = participant.m_CustomRider.m_bCustom ? pilot->m_Record.m_iDesign : 0;
  out.SetCustom(pilot);
}

// Appends the track, the event sounds, and then three requests per participant, so two
// participants give eight. The manager is only asked for resource ids here; the requests are left
// in the output for the caller.
void Ze_LoadingStep::BuildRaceRequests(const CAbsRaceSettings& settings, int eventType,
                                       const ResourceManagement::GraphicResourceManagerBase& manager,
                                       RaceRequests& out) {
  const CTrackGfxKiv* track = CTrackGfxKivMng::GetInstance()->FindTrack(settings.Track);
  ResourceManagement::ResourceRequest trackRequest;
  trackRequest.typeId = CObjectId("Track");
  BuildTrackParam(track, trackRequest.param);
  // The id is made from the param, so the param must be complete before this call; the same holds
  // for the pair id below.
  out.trackResourceId = manager.MakeResourceId(trackRequest.typeId, &trackRequest.param, 0);
  out.requests.push_back(trackRequest);

  ResourceManagement::ResourceRequest sounds;
  sounds.typeId = CObjectId("EventSounds");
  ZeSet(sounds.param, "TrackName", track != nullptr ? track->m_Name.c_str() : "");
  ZeSet(sounds.param, "EventTypeId", eventType == 4 ? "Challange" : "OtherRace");
  out.requests.push_back(sounds);

  // Empty slots are skipped. The params are declared inside the loop so that no attribute or
  // component of one participant carries over to the next.
  for (int i = 0; i < settings.Partecipant.Count(); ++i) {
    const CVehicleCfg* participant = settings.Partecipant[i];
    if (participant == nullptr) continue;
    ResourceParam bike;
    ResourceParam rider;
    ResourceParam textures;
    BuildBikeParam(*participant, track, settings.Weather, bike);
    BuildRiderParam(*participant, rider);
    BuildRiderTexturesParam(*participant, textures);

    ResourceManagement::ResourceRequest pair;
    pair.typeId = CObjectId("BikeAndRider");
    pair.param.SetCustom(MemNew<ResourceManagement::VehicleConfigParam>(ZeRecordOf(*participant)));
    pair.param.AddComponent(CObjectId("Bike"), bike, CObjectId());
    pair.param.AddComponent(CObjectId("Rider"), rider, CObjectId());
    // The rider's hands on the bike's controls: over that same bike.
    ResourceParam cockpit = bike;
    // The cockpit starts as a copy of the bike param and then takes the bike as a component.
    // Working on a copy keeps the bike param unchanged for "BikeWithTextures" further down.
    cockpit.AddComponent(CObjectId("Bike"), bike, CObjectId());
    pair.param.AddComponent(CObjectId("BikeCockpit"), cockpit, CObjectId());
    ZeSet(pair.param, "ParticipantId", ZeParticipantText(*participant).c_str());
    const CObjectId pairId = manager.MakeResourceId(pair.typeId, &pair.param, 0);
    // Participants are keyed by their hash. With a repeated hash the second pair id is not
    // recorded, yet its requests are still appended.
    out.participants.emplace(participant->ParticipantHash.GetKey(), pairId);  // the first one stays
    out.requests.push_back(pair);

    ResourceManagement::ResourceRequest withTextures;
    withTextures.typeId = CObjectId("RiderWithTextures");
    withTextures.param = textures;
    // The same rider param goes into the pair and into this request, and likewise the bike param
    // below, so a change to either builder affects both requests that use it.
    withTextures.param.AddComponent(CObjectId("Rider"), rider, CObjectId());
    out.requests.push_back(withTextures);

    ResourceManagement::ResourceRequest bikeTextures;
    bikeTextures.typeId = CObjectId("BikeWithTextures");
    ZeSet(bikeTextures.param, "ParticipantId", ZeParticipantText(*participant).c_str());
    bikeTextures.param.AddComponent(CObjectId("Bike"), bike, CObjectId());
    out.requests.push_back(bikeTextures);
  }
}

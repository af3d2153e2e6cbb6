#include "Tables.h"

#include "gamelib/RaceLogContexts.h"
#include "gamelib/config/NamedFloatTables.h"
#include "gamelib/world/GameWorld.h"
#include "gamelib/world/GameWorldNames.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/World.h"
#include "ai/AIComponent.h"
#include "ai/AIConfig.h"
#include "ai/AIParameters.h"
#include "ai/AIStateSupport.h"
#include "ai/AITuningRecords.h"
#include "ai/BikeAIComponent.h"
#include "ai/BikeAIFSM.h"
#include "ai/CarAIComponent.h"
#include "ai/CarAIFSM.h"
#include "ai/DRCA.h"
#include "ai/MotoXAIComponent.h"
#include "ai/MotoXAIFSM.h"
#include "ai/TarvexAIComponent.h"
#include "ai/TarvexAIFSM.h"
#include "app/input/InputServices.h"
#include "collidables/CollidableMath.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/LocalHumanVehicle.h"
#include "gamelib/elements/RaceFsm.h"
#include "challenges/Trick.h"
#include "challenges/TrickPlayElement.h"
#include "challenges/TrickRaceElement.h"
#include "challenges/TrickVehicleElement.h"
#include "gamelib/elements/RaceStepController.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/input/InputActionTable.h"
#include "gamelib/play/MarkerList.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ParticipantId.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/CollidableObjectManagerRaceElement.h"
#include "gamelib/raceelements/CollidableObjectsHandlerRaceElement.h"
#include "gamelib/raceelements/MovingBarriersRaceElement.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelib/raceelements/RaceControllerAccess.h"
#include "gamelib/replay/ControllerVehicleReplay.h"
#include "gamelibs/util/Geometry.h"
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/FastTrig.h"
#include "genericlib/math/MathHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "genericlib/modules/IModule.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "genericlib/xml/XmlChildReaders.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/replay/ReplayModules.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/input/WheelieHandler.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/Object.h"
#include "replay/StateBuffer.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"

// Kept pointers and forcing arrays of the race core, its play elements and the AI riders, defined without a header
// declaration.
extern KIV::Metadata::Class* const g_pDriverSkillListMetadata;
extern KIV::Metadata::Class* const g_pAIDifficultyModifiersMetadata;
extern KIV::Metadata::Class* const g_pTrack_AIConfigMetadata;
extern KIV::Metadata::Class* const g_pBikeAIDebugInfoMetadata;
extern const KIV::Metadata::Class* const g_forcedMotoXAIComponentClasses[];
extern const KIV::Metadata::Class* const g_forcedAvoidanceClasses[];
extern const KIV::Metadata::Class* const g_forcedTarvexAIComponentClasses[];
extern const KIV::Metadata::Class* const g_forcedCarAIComponentClasses[];
extern const KIV::Metadata::Class* const g_forcedBikeAIComponentClasses[];
extern const KIV::Metadata::Class* const g_forcedAIComponentClasses[];
extern KIV::Metadata::Class* const g_pAI_ParametersMetadata;
extern KIV::Metadata::Class* const g_pAIConfigMetadata;
extern KIV::Metadata::Class* const g_pRaceControllerMetadata;
extern KIV::Metadata::Class* g_pTrickMetadata;
extern KIV::Metadata::Class* g_pTrickPointConfigMetadata;
extern KIV::Metadata::Class* g_pTrickJumpConditionsMetadata;
extern KIV::Metadata::Class* g_pTrickContainerMetadata;
extern KIV::Metadata::Class* g_pTrickResultsMetadata;
extern KIV::Metadata::Class* g_pTrickPlayElementMetadata;
extern KIV::Metadata::Class* g_pTrickPlayElementUpdateParamsMetadata;
extern KIV::Metadata::Class* g_pTrickPlayElementParamsMetadata;
extern KIV::Metadata::Class* g_pTrickRaceElementConfigMetadata;
extern KIV::Metadata::Class* g_pTrickRaceElementSettingsMetadata;
extern KIV::Metadata::Class* g_pTrickVehicleElementMetadata;
extern KIV::Metadata::Class* g_pTrickVehicleElementPropertiesMetadata;
extern KIV::Metadata::Class* const g_pCameraChangeParamsMetadata;
extern KIV::Metadata::Class* const g_pMovingBarriersConfigMetadata;
extern KIV::Metadata::Class* const g_pCollidableObjectsHandlerConfigMetadata;
extern KIV::Metadata::Class* const g_pParticipantIdMetadata;
extern KIV::Metadata::Class* const g_pCAbsVehicleResultsMetadata;
extern KIV::Metadata::Class* const g_pVehicleResultsMetadata;
extern KIV::Metadata::Class* const g_pCustomVehicleResultsListMetadata;
extern KIV::Metadata::Class* const g_pPlayerInfoMetadata;
extern KIV::Metadata::Class* const g_pCAbsVehicleDataMetadata;
extern KIV::Metadata::Class* const g_pControllerVehicleReplayMetadata;

namespace Registrations {

const Table& RaceCoreTable() {
  static const Table table{
      "race core",
      {
          Identifier("WallColli", &RumbleEffectIds::kWallColli),
          Identifier("VehicleColli", &RumbleEffectIds::kVehicleColli),
          Identifier("SkidWarning", &RumbleEffectIds::kSkidWarning),
          Identifier("GearChange", &RumbleEffectIds::kGearChange),
          Identifier("Ford", &RumbleEffectIds::kFord),
          Identifier("TerrainVibration", &RumbleEffectIds::kTerrainVibration),
          Identifier("RaceRearviewMirror", &GameWorldNames::kRaceRearviewMirror),
          Identifier("RaceEnvMap", &GameWorldNames::kRaceEnvMap),
          Identifier("RaceScene", &GameWorldNames::kRaceScene),
          Identifier("RaceWaterDrop", &GameWorldNames::kRaceWaterDrop),
          Identifier("WaterDrops", &GameWorldNames::kWaterDrops),
          Identifier("WaterDropsCockpit", &GameWorldNames::kWaterDropsCockpit),
          Identifier("OpaqueCockpitSectionNoColor", &GameWorldNames::kOpaqueCockpitSectionNoColor),
          Identifier("OpaqueCockpitSection", &GameWorldNames::kOpaqueCockpitSection),
          Identifier("OpaqueCockpitSectionNoColorStencilOnly", &GameWorldNames::kOpaqueCockpitSectionNoColorStencilOnly),
          Identifier("AlphaCockpitSection", &GameWorldNames::kAlphaCockpitSection),
          Identifier("OpaqueCockpitSectionDepthFix", &GameWorldNames::kOpaqueCockpitSectionDepthFix),
          Identifier("MotionBlur", &GameWorldNames::kMotionBlur),
          Identifier("InteractiveWaterSection", &GameWorldNames::kInteractiveWaterSection),
          Identifier("BonnetSection", &GameWorldNames::kBonnetSection),
          Identifier("BlitTextureToViewportForBonnet", &GameWorldNames::kBlitTextureToViewportForBonnet),
          Identifier("ReflectionOpaqueDynamicSection", &GameWorldNames::kReflectionOpaqueDynamicSection),
          Identifier("ReflectionAlphaDynamicSection", &GameWorldNames::kReflectionAlphaDynamicSection),
          LogContext("/Game/Gfx", &GameGfxLog()),
          LogContext("/GAME3D", &Game3dLog()),
          LogContext("/GAME/CHECKPOINTS", &CheckpointsLog()),
          LogContext("/GAME/ELIMINATOR", &EliminatorLog()),
          ForcedMetadata("DriverSkillList", &g_pDriverSkillListMetadata, &DriverSkillList::GetMetadata),
          ForcedMetadata("AIDifficultyModifiers", &g_pAIDifficultyModifiersMetadata, &AIDifficultyModifiers::GetMetadata),
          ForcedMetadata("Track_AIConfig", &g_pTrack_AIConfigMetadata, &Track_AIConfig::GetMetadata),
          ForcedMetadata("BikeAIDebugInfo", &g_pBikeAIDebugInfoMetadata, &BikeAIDebugInfo::GetMetadata),
          ForcedMetadata("MotoXBaseAIComponent", &g_forcedMotoXAIComponentClasses[0], &MotoXBaseAIComponent::GetMetadata),
          ForcedMetadata("MotoXAIComponent", &g_forcedMotoXAIComponentClasses[1], &MotoXAIComponent::GetMetadata),
          ForcedMetadata("AIGuidanceContributor", &g_forcedAvoidanceClasses[0], &AIGuidanceContributor::GetMetadata),
          ForcedMetadata("CollisionAvoidanceProcessor", &g_forcedAvoidanceClasses[1], &CollisionAvoidanceProcessor::GetMetadata),
          ForcedMetadata("DRCA", &g_forcedAvoidanceClasses[2], &DRCA::GetMetadata),
          ForcedMetadata("TarvexAIComponent", &g_forcedTarvexAIComponentClasses[0], &TarvexAIComponent::GetMetadata),
          ForcedMetadata("CZL_CarAIComponent", &g_forcedCarAIComponentClasses[0], &CZL_CarAIComponent::GetMetadata,
                         nullptr, "CarAIComponent"),
          ForcedMetadata("CZL_BikeAIComponent", &g_forcedBikeAIComponentClasses[0], &CZL_BikeAIComponent::GetMetadata,
                         nullptr, "BikeAIComponent"),
          ForcedMetadata("CZL_AIComponent::PIDController", &g_forcedAIComponentClasses[0], &CZL_AIComponent::PIDController::GetMetadata,
                         nullptr, "PIDController"),
          ForcedMetadata("CZL_AIComponent", &g_forcedAIComponentClasses[1], &CZL_AIComponent::GetMetadata,
                         nullptr, "AIComponent"),
          ForcedMetadata("AI_Parameters", &g_pAI_ParametersMetadata, &AI_Parameters::GetMetadata),
          ForcedMetadata("AIConfig", &g_pAIConfigMetadata, &AIConfig::GetMetadata),
          ForcedMetadata("RaceController", &g_pRaceControllerMetadata, &RaceController::GetMetadata),
          ForcedMetadata("Trick", &g_pTrickMetadata, &Trick::GetMetadata),
          ForcedMetadata("TrickContainer::PointConfig", &g_pTrickPointConfigMetadata, &TrickContainer::PointConfig::GetMetadata),
          ForcedMetadata("TrickContainer::JumpConditions", &g_pTrickJumpConditionsMetadata, &TrickContainer::JumpConditions::GetMetadata),
          ForcedMetadata("TrickContainer", &g_pTrickContainerMetadata, &TrickContainer::GetMetadata),
          ForcedMetadata("TrickResults", &g_pTrickResultsMetadata, &TrickResults::GetMetadata),
          ForcedMetadata("TrickPlayElement", &g_pTrickPlayElementMetadata, &TrickPlayElement::GetMetadata),
          ForcedMetadata("TrickPlayElement::PointsUpdateParams", &g_pTrickPlayElementUpdateParamsMetadata, &TrickPlayElement::PointsUpdateParams::GetMetadata, nullptr, "TrickPlayElementUpdateParams"),
          ForcedMetadata("TrickPlayElement::Params", &g_pTrickPlayElementParamsMetadata, &TrickPlayElement::Params::GetMetadata, nullptr, "TrickPlayElementParams"),
          ForcedMetadata("TrickRaceElement::Config", &g_pTrickRaceElementConfigMetadata, &TrickRaceElement::Config::GetMetadata, nullptr, "TrickraceElementConfig"),
          ForcedMetadata("TrickRaceElementSettings", &g_pTrickRaceElementSettingsMetadata, &TrickRaceElementSettings::GetMetadata),
          ForcedMetadata("TrickVehicleElement", &g_pTrickVehicleElementMetadata, &TrickVehicleElement::GetMetadata),
          ForcedMetadata("TrickVehicleElement::Properties", &g_pTrickVehicleElementPropertiesMetadata, &TrickVehicleElement::Properties::GetMetadata),
          ForcedMetadata("RaceController::CameraChangeParams", &g_pCameraChangeParamsMetadata, &RaceController::CameraChangeParams::GetMetadata,
                         nullptr, "RaceControllerCameraChangeParams"),
          ForcedMetadata("MovingBarriersRaceElement::Config", &g_pMovingBarriersConfigMetadata, &MovingBarriersRaceElement::Config::GetMetadata,
                         nullptr, "MovingBarriersraceElementConfig"),
          ForcedMetadata("CollidableObjectsHandlerRaceElement::Config", &g_pCollidableObjectsHandlerConfigMetadata, &CollidableObjectsHandlerRaceElement::Config::GetMetadata,
                         nullptr, "CollidableObjectsHandlerRaceElementConfig"),
          ForcedMetadata("ParticipantId", &g_pParticipantIdMetadata, &ParticipantId::GetMetadata),
          ForcedMetadata("CAbsVehicleResults", &g_pCAbsVehicleResultsMetadata, &CAbsVehicleResults::GetMetadata),
          ForcedMetadata("VehicleResults", &g_pVehicleResultsMetadata, &VehicleResults::GetMetadata),
          ForcedMetadata("CustomVehicleResultsList", &g_pCustomVehicleResultsListMetadata, &CustomVehicleResultsList::GetMetadata),
          ForcedMetadata("PlayerInfo", &g_pPlayerInfoMetadata, &PlayerInfo::GetMetadata),
          ForcedMetadata("CAbsVehicleData", &g_pCAbsVehicleDataMetadata, &CAbsVehicleData::GetMetadata),
          ForcedMetadata("ControllerVehicleReplay", &g_pControllerVehicleReplayMetadata, &ControllerVehicleReplay::GetMetadata),
      }};
  return table;
}

}  // namespace Registrations

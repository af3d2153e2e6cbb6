/*
 * Calls the metadata builder of each race class in a fixed table and counts the builders that
 * return a class. The table holds plain function pointers and is constexpr, so it is complete
 * before any start-up object runs. The registering function walks it from top to bottom, and the
 * constant at the end of the file runs that function once during static initialisation, before
 * main in an ordinary program. A later explicit call walks the same table again. To register
 * another class, include its header and add the address of its GetMetadata to the table; the loop
 * needs no change.
 */
#include "gamelib/race/RaceMetadata.h"

#include "challenges/AccuracyManouver.h"
#include "challenges/DriftManouver.h"
#include "challenges/JumpManouver.h"
#include "challenges/MalusManouver.h"
#include "challenges/StuntManouver.h"
#include "challenges/SpareTimeMechanic.h"
#include "challenges/DriftMechanic.h"
#include "challenges/GateMechanic.h"
#include "challenges/GhostMechanic.h"
#include "challenges/JumpMechanic.h"
#include "challenges/TargetMechanic.h"
#include "challenges/VirusMechanic.h"
#include "collidables/DamageSimulation.h"
#include "challenges/PhantomTrajectory.h"
#include "challenges/ActionCounter.h"
#include "challenges/ChallengeMechanic.h"
#include "challenges/ChallengePlayElement.h"
#include "challenges/CodriverComponent.h"
#include "challenges/CodriverRaceController.h"
#include "challenges/CodriverSplitTimeController.h"
#include "challenges/CheckpointManouver.h"
#include "challenges/Manouver.h"
#include "challenges/ManouverTracker.h"
#include "challenges/SpeedManouver.h"
#include "challenges/PhantomsRegister.h"
#include "challenges/Trick.h"
#include "challenges/TrickPlayElement.h"
#include "challenges/TrickRaceElement.h"
#include "challenges/TrickVehicleElement.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/config/GameConfig.h"
#include "gamelib/play/HvrPlayComponent.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/TarvexPlayComponent.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/CameraRaceElements.h"
#include "gamelib/elements/RaceElement.h"
#include "gamelib/elements/RankingRaceElements.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/elements/RollingStartingGridRaceElement.h"
#include "gamelib/elements/SessionBehaviours.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/SlowDownRaceElement.h"
#include "gamelib/elements/StateChangeRaceElements.h"
#include "gamelib/elements/UI_OverprintRaceElement.h"
#include "gamelib/elements/states/CutSceneRaceState.h"
#include "gamelib/elements/states/RaceStates.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/elements/WeatherSettings.h"
#include "gamelib/raceelements/CollidableObjectManagerRaceElement.h"
#include "gamelib/raceelements/CollidableObjectsHandlerRaceElement.h"
#include "gamelib/raceelements/MovingBarriersRaceElement.h"
#include "gamelib/raceelements/EvolvingTrackDeformationRaceElement.h"
#include "gamelib/raceelements/FlagsNotifierRaceElement.h"
#include "gamelib/raceelements/TrackPreviewRaceElement.h"
#include "gamelib/raceelements/WarmUpDirectionRaceElement.h"
#include "gamelib/raceelements/CheatsRaceElement.h"
#include "gamelib/raceelements/GridAnimationElements.h"
#include "gamelib/raceelements/ScrubVehicleElement.h"
#include "gamelib/raceelements/TrickBikeAnimator.h"
#include "gamelib/raceelements/WeatherRaceElement.h"
#include "gamelib/online/GraphicsInterpolator.h"
#include "gamelib/play/HighlightEvent.h"
#include "gamelib/play/HighlightsManager.h"
#include "gamelib/play/PlayElement.h"
#include "gamelib/play/flags/CutTrackDetector.h"
#include "gamelib/play/flags/PenaltyFlags.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "gamelib/play/flags/WarningFlags.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/raceelements/VehiclePlacerRaceElements.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "gamelib/playelements/BurningStart.h"
#include "gamelib/playelements/Eliminator.h"
#include "gamelib/play/HighlightEventDetectors.h"
#include "gamelib/play/HighlightsDetector.h"
#include "gamelib/playelements/CheckpointsCounter.h"
#include "gamelib/raceelements/HighlightsDetectorRaceElement.h"
#include "gamelib/playelements/HoleShot.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/playelements/Stamina.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/ParticipantId.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/race/WeatherStatus.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "gamelib/track/Checkpoints.h"
#include "gamelib/track/Markers.h"
#include "kiv/meta/Class.h"
#include "vehicle/ComponentsManager.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageComponentSettings.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/InputFilter.h"
#include "vehicle/feedback/ForceFeedbackProperties.h"
#include "vehicle/input/BraskHandlebarInputHandler.h"
#include "vehicle/input/TarvexBikeInputHandler.h"
#include "vehicle/feedback/RumbleManager.h"
#include "vehicle/feedback/RumbleProperties.h"
#include "vehicle/physics/GameVehicleProperties.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

using MetadataBuilder = KIV::Metadata::Class* (*)();

// The race record classes that exist; the race elements, play elements, race states, detectors,
// challenge mechanics and tricks join this list with their code.
constexpr MetadataBuilder kRaceMetadataBuilders[] = {
    &ParticipantId::GetMetadata,
    &CAbsVehicleResults::GetMetadata,
    &VehicleResults::GetMetadata,
    &CustomVehicleResults::GetMetadata,
    &CustomVehicleResultsList::GetMetadata,
    &PlayerInfo::GetMetadata,
    &ForceFeedbackProperties::GetMetadata,
    &ForceFeedbackPropertiesManager::GetMetadata,
    &CAbsVehicleData::GetMetadata,
    &Physics::TarvexBikeInputHandler::Properties::GetMetadata,
    &Physics::TarvexBikeInputHandler::GetMetadata,
    &Physics::BraskBikeInputHandler::Properties::GetMetadata,
    &Physics::BraskBikeInputHandler::GetMetadata,
    &Physics::BraskHandlebarInputHandler::Properties::GetMetadata,
    &Physics::BraskHandlebarInputHandler::GetMetadata,
    &CAbsRaceSettings::GetMetadata,
    &CZL_ChallengeSettings::GetMetadata,
    &WeatherStatus::GetMetadata,
    &RaceElement::Settings::GetMetadata,
    &RaceElement::Config::GetMetadata,
    &RaceElement::GetMetadata,
    &RaceConfig::GetMetadata,
    &RaceConfSet::GetMetadata,
    &RaceFsm::GetMetadata,
    &RaceFsm::Config::GetMetadata,
    &RaceFsm::EventParams::GetMetadata,
    &RaceFsm::RaceFsmEventParams::GetMetadata,
    &RaceState::Config::GetMetadata,
    &CutSceneRaceState::Config::GetMetadata,
    &CutSceneRaceState::GetMetadata,
    &GameRaceState::Config::GetMetadata,
    &FinishedRaceState::Config::GetMetadata,
    &OLBeforeSemaphoreRaceState::Config::GetMetadata,
    &SemaphoreRaceState::SZL_SemaphoreSubState::GetMetadata,
    &SemaphoreRaceState::SemaphoreEventParams::GetMetadata,
    &SemaphoreRaceState::Config::GetMetadata,
    &OLSemaphoreRaceState::Config::GetMetadata,
    &ChangeStateRaceElement::Config::GetMetadata,
    &InvokeActionRaceElement::Config::GetMetadata,
    &SlowDownRaceElement::Config::GetMetadata,
    &UI_OverprintRaceElement::Config::GetMetadata,
    &CameraSetterRaceElement::EventCameraSwitch::GetMetadata,
    &CameraSetterRaceElement::Config::GetMetadata,
    &FallCameraRaceElement::Config::GetMetadata,
    &SessionRaceElement::Config::GetMetadata,
    &SessionRaceElement::GetMetadata,
    &RankingRaceElement::Config::GetMetadata,
    &RankingRaceElement::GetMetadata,
    &Checkpoints::Checkpoint::GetMetadata,
    &Checkpoints::TrackEntry::GetMetadata,
    &Checkpoints::Segment::GetMetadata,
    &Checkpoints::GetMetadata,
    &Marker::GetMetadata,
    &MarkerSection::GetMetadata,
    &Markers::GetMetadata,
    &SessionRaceElement::Settings::GetMetadata,
    &LapSessionRaceElement::Settings::GetMetadata,
    &TimedSessionRaceElement::Settings::GetMetadata,
    &MotoXSessionRaceElement::Settings::GetMetadata,
    &LapSessionRaceElement::Config::GetMetadata,
    &LapSessionRaceElement::GetMetadata,
    &TimedSessionRaceElement::Config::GetMetadata,
    &TimedSessionRaceElement::GetMetadata,
    &MotoXSessionRaceElement::Config::GetMetadata,
    &MotoXSessionRaceElement::GetMetadata,
    &BestLapRankingRaceElement::Config::GetMetadata,
    &BestLapRankingRaceElement::GetMetadata,
    &RaceTimeRankingRaceElement::Config::GetMetadata,
    &RaceTimeRankingRaceElement::GetMetadata,
    &RaceSessionBehaviour::Config::GetMetadata,
    &RaceSessionBehaviour::Settings::GetMetadata,
    &RaceSessionBehaviour::GetMetadata,
    &WeekendSessionBehaviour::Config::GetMetadata,
    &WeekendSessionBehaviour::Settings::GetMetadata,
    &WeekendSessionBehaviour::GetMetadata,
    &PerformanceFeedbackRaceElement::Config::GetMetadata,
    &ResultGenerator::Config::GetMetadata,
    &ResultGenerator::Settings::GetMetadata,
    &ResultGenerator::GetMetadata,
    &StartingGridRaceElement::StartingOrderEntry::GetMetadata,
    &StartingGridRaceElement::StartingOrderList::GetMetadata,
    &StartingGridRaceElement::Config::GetMetadata,
    &StartingGridRaceElement::Settings::GetMetadata,
    &StartingGridRaceElement::GetMetadata,
    &RollingStartingGridRaceElement::Config::GetMetadata,
    &SplineHelperRaceElement::PlayerSettings::GetMetadata,
    &SplineHelperRaceElement::Settings::GetMetadata,
    &SplineHelperRaceElement::Config::GetMetadata,
    &SplineHelperRaceElement::SplineData::GetMetadata,
    &SplineHelperRaceElement::SplineList::GetMetadata,
    &SplineHelperRaceElement::Section::GetMetadata,
    &SplineHelperRaceElement::SectionList::GetMetadata,
    &SplineHelperRaceElement::GetMetadata,
    &WeatherSettings::GetMetadata,
    &EvolvingTrackDeformationRaceElement::Config::GetMetadata,
    &EvolvingTrackDeformationRaceElement::GetMetadata,
    &CollidableObjectManagerRaceElement::Config::GetMetadata,
    &MovingBarriersRaceElement::Config::GetMetadata,
    &CollidableObjectsHandlerRaceElement::Config::GetMetadata,
    &EvolvingVariable::Config::GetMetadata,
    &WeatherRaceElement::Config::GetMetadata,
    &WeatherRaceElement::WeatherCategory::GetMetadata,
    &WeatherRaceElement::SessionConfig::GetMetadata,
    &WeatherRaceElement::GlobalWeatherConfig::GetMetadata,
    &WeatherRaceElement::GetMetadata,
    &FlagZoneDescriptor::GetMetadata,
    &YellowZoneNotifier::GetMetadata,
    &BlueZoneNotifier::GetMetadata,
    &FlagsNotifierRaceElement::Config::GetMetadata,
    &FlagsNotifierRaceElement::GetMetadata,
    &TrackPreviewRaceElement::Config::GetMetadata,
    &WarmUpDirectionRaceElement::Config::GetMetadata,
    &ScrubVehicleElement::Properties::GetMetadata,
    &ScrubVehicleElement::ScrubInitEventParams::GetMetadata,
    &ScrubVehicleElement::GetMetadata,
    &ScrubEnableRaceElement::Config::GetMetadata,
    &TrickBikeAnimator::Properties::GetMetadata,
    &TrickBikeAnimator::GetMetadata,
    &AnimationSetterRaceElement::Config::GetMetadata,
    &CheatsRaceElement::Config::GetMetadata,
    &RiderAnimationBehaviour::Config::GetMetadata,
    &RiderAnimationBehaviour::Settings::GetMetadata,
    &RiderAnimationBehaviour::GetMetadata,
    &KIVControllerRaceElement::Config::GetMetadata,
    &SaveFeedbackRaceElement::Config::GetMetadata,
    &SaveScreenshotsRaceElement::Config::GetMetadata,
    &HighlightsDetectorRaceElement::Config::GetMetadata,
    &HighlightsDetectorConfiguration::GetMetadata,
    &PlayElement::Settings::GetMetadata,
    &HighlightEvent::GetMetadata,
    &HighlightsManager::GetMetadata,
    &CRumbleManager::GetMetadata,
    &RumbleProperties::GetMetadata,
    &PlayElement::Params::GetMetadata,
    &PlayElement::GetMetadata,
    &VehicleFlag::Params::GetMetadata,
    &VehicleFlag::GetMetadata,
    &WrongWayFlag::Params::GetMetadata,
    &WrongWayFlag::GetMetadata,
    &CutTrackDetector::Params::GetMetadata,
    &CutTrackDetector::TrackCutEventParams::GetMetadata,
    &CutTrackDetector::GetMetadata,
    &YellowFlag::Params::GetMetadata,
    &YellowFlag::GetMetadata,
    &GreenFlag::Params::GetMetadata,
    &GreenFlag::GetMetadata,
    &BlueFlag::Params::GetMetadata,
    &BlueFlag::GetMetadata,
    &RideThroughFlag::Params::GetMetadata,
    &RideThroughFlag::GetMetadata,
    &BlackFlag::Params::GetMetadata,
    &BlackFlag::GetMetadata,
    &BlackAndWhiteFlag::Params::GetMetadata,
    &BlackAndWhiteFlag::GetMetadata,
    &Respawn::Params::GetMetadata,
    &Respawn::GetMetadata,
    &OutOfTrackMessage::Params::GetMetadata,
    &OutOfTrackMessage::GetMetadata,
    &BurningStart::Params::GetMetadata,
    &BurningStart::BurningStartEventParams::GetMetadata,
    &BurningStart::GetMetadata,
    &HighlightBaseEventDetector::GetMetadata,
    &HighlightBaseEventDetector::Params::HighlightCameraParams::GetMetadata,
    &HighlightBaseEventDetector::Params::GetMetadata,
    &HighlightRaceEventDetector::GetMetadata,
    &HighlightRaceEventDetector::Params::GetMetadata,
    &HighlightVehicleEventDetector::GetMetadata,
    &HighlightVehicleEventDetector::Params::GetMetadata,
    &FallEventDetector::GetMetadata,
    &FallEventDetector::Configuration::GetMetadata,
    &HighlightEventDetector::GetMetadata,
    &HighlightEventDetector::Configuration::HighlightCameraParams::GetMetadata,
    &HighlightEventDetector::Configuration::GetMetadata,
    &OvertakeEventDetector::GetMetadata,
    &OvertakeEventDetector::Configuration::GetMetadata,
    &HighlightsDetector::GetMetadata,
    &HighlightsDetector::Params::GetMetadata,
    &HighlightConfiguration::GetMetadata,
    &RaceEndEventDetector::GetMetadata,
    &RaceEndEventDetector::Configuration::GetMetadata,
    &RaceStartEventDetector::GetMetadata,
    &RaceStartEventDetector::Configuration::GetMetadata,
    &CheckpointsCounter::Params::GetMetadata,
    &CheckpointsCounter::CheckPointEventParams::GetMetadata,
    &CheckpointsCounter::GetMetadata,
    &AnimPlayElement::Params::GetMetadata,
    &AnimPlayElement::GetMetadata,
    &HoleShot::Params::GetMetadata,
    &HoleShot::GetMetadata,
    &RunningStart::Params::GetMetadata,
    &RunningStart::GetMetadata,
    &Stamina::Params::GetMetadata,
    &Stamina::BonusParams::GetMetadata,
    &StaminaSettings::GetMetadata,
    &Stamina::GetMetadata,
    &Skills::Params::GetMetadata,
    &SkillsSettings::GetMetadata,
    &Skills::GetMetadata,
    &EliminatorSettings::EliminationTranche::GetMetadata,
    &EliminatorSettings::GetMetadata,
    &Eliminator::Params::GetMetadata,
    &Eliminator::EliminationEventParams::GetMetadata,
    &Eliminator::GetMetadata,
    &RaceFlag::Config::GetMetadata,
    &RaceFlag::GetMetadata,
    &ChequeredFlag::Config::GetMetadata,
    &ChequeredFlag::GetMetadata,
    &ChallengeRaceElementSettings::GetMetadata,
    &ChallengeRaceElement::Config::GetMetadata,
    &CheckpointChallengeSettings::GetMetadata,
    &CheckpointChallengeElement::Config::GetMetadata,
    &QualificationVehiclePlacerRaceElement::Config::GetMetadata,
    &ShowAndActivateVehiclesElement::Config::GetMetadata,
    &VehiclePlacerRaceElement::Config::GetMetadata,
    &BoxSettings::PresetValue::GetMetadata,
    &BoxSettings::Preset::GetMetadata,
    &BoxSettings::Setting::PhysicsProperty::GetMetadata,
    &BoxSettings::Setting::Properties::GetMetadata,
    &BoxSettings::Setting::GetMetadata,
    &BoxSettings::Properties::GetMetadata,
    &BoxSettings::GetMetadata,
    &SettingsPropertiesCatalog::LoadedSettings::GetMetadata,
    &CZL_GameConfig::SZL_Rewind::GetMetadata,
    &CVehicleCfg::GetMetadata,
    &CAbsRace::RaceEventParams::GetMetadata,
    &CAbsRace::VehicleEventParams::GetMetadata,
    &CAbsRace::EndLapEventParams::GetMetadata,
    &CAbsRace::CheckpointEventParams::GetMetadata,
    &CAbsRace::VehiclePairEventParams::GetMetadata,
    &CAbsRace::GetMetadata,
    &BaseUpdater::GetMetadata,
    &PhysicsUpdater::GetMetadata,
    &PrePhysicsUpdater::GetMetadata,
    &PostPhysicsUpdater::GetMetadata,
    &UpdateScheduler::GetMetadata,
    &DamageComponentSettings::Zone::GetMetadata,
    &DamageComponentSettings::GraphicsEffect::GetMetadata,
    &DamageComponentSettings::DamageZones::GetMetadata,
    &DamageComponentSettings::Range::GetMetadata,
    &DamageComponentSettings::SpeedRange::GetMetadata,
    &WreckControllerSettings::GetMetadata,
    &DamageComponentSettings::GetMetadata,
    &DamageablePart::GetMetadata,
    &DamageDataManagement::GraphicsData::GetMetadata,
    &DamageDataManagement::ZoneData::GetMetadata,
    &DamageDataManagement::GetMetadata,
    &WreckController::GetMetadata,
    &DamageComponent::GetMetadata,
    &DamageComponent::DamageEventParams::GetMetadata,
    &GameObjectComponent::GetMetadata,
    &CZL_PlayComponent::GetMetadata,
    &CZL_MotoXPlayComponent::GetMetadata,
    &CZL_HvrPlayComponent::GetMetadata,
    &TarvexPlayComponent::GetMetadata,
    &CZL_PlayManager::GetMetadata,
    &ComponentsConfiguration::GetMetadata,
    &ComponentsManager::GetMetadata,
    &CZL_BaseVehicle::GetMetadata,
    &CZL_BaseVehicleManager::GetMetadata,
    &PhantomsRegister::GetMetadata,
    &PhantomSplineConfiguration::GetMetadata,
    &ActionCounter::Phase::GetMetadata,
    &ActionCounter::Threshold::GetMetadata,
    &ActionCounter::PointsUpdateParams::GetMetadata,
    &ActionCounter::PhaseUpdateParams::GetMetadata,
    &ActionCounterSettings::GetMetadata,
    &ActionCounter::GetMetadata,
    &Manouver::Params::GetMetadata,
    &Manouver::Settings::GetMetadata,
    &Manouver::GetMetadata,
    &ManouverResults::GetMetadata,
    &ManouverTracker::Params::GetMetadata,
    &ManouverTrackerSettings::GetMetadata,
    &ManouverTracker::GetMetadata,
    &AccuracyManouver::Params::GetMetadata,
    &AccuracyManouver::Settings::GetMetadata,
    &AccuracyManouver::GetMetadata,
    &CheckpointManouver::Params::GetMetadata,
    &CheckpointManouver::Settings::GetMetadata,
    &CheckpointManouver::GetMetadata,
    &SpeedManouver::Params::GetMetadata,
    &SpeedManouver::Settings::GetMetadata,
    &SpeedManouver::GetMetadata,
    &DriftManouver::Params::GetMetadata,
    &DriftManouver::Settings::GetMetadata,
    &DriftManouver::GetMetadata,
    &JumpManouver::Params::GetMetadata,
    &JumpManouver::Settings::GetMetadata,
    &JumpManouver::GetMetadata,
    &MalusManouver::Params::GetMetadata,
    &MalusManouver::Settings::GetMetadata,
    &MalusManouver::GetMetadata,
    &StuntManouver::Params::GetMetadata,
    &StuntManouver::Settings::GetMetadata,
    &StuntManouver::GetMetadata,
    &StartParticleEffectParams::GetMetadata,
    &UpdateParticleEffectParams::GetMetadata,
    &ChallengeMechanic::Params::GetMetadata,
    &ChallengeMechanic::Settings::GetMetadata,
    &ChallengeMechanic::GetMetadata,
    &SpareTimeMechanic::Params::GetMetadata,
    &SpareTimeMechanic::Settings::GetMetadata,
    &SpareTimeMechanic::GetMetadata,
    &GhostMechanicConfig::GhostSector::GetMetadata,
    &GhostMechanicConfig::GhostSectorList::GetMetadata,
    &GhostMechanicConfig::GetMetadata,
    &GhostMechanic::Params::GetMetadata,
    &GhostMechanic::Settings::GetMetadata,
    &GhostMechanic::GetMetadata,
    &GateMechanicConfig::Gate::GetMetadata,
    &GateMechanicConfig::GateSet::GetMetadata,
    &GateMechanicConfig::GateConfig::GetMetadata,
    &GateMechanicConfig::GateConfigList::GetMetadata,
    &GateMechanicConfig::GetMetadata,
    &GateMechanic::Gate::GetMetadata,
    &GateMechanic::GateTypes::GetMetadata,
    &GateMechanic::GateInfo::GetMetadata,
    &GateMechanic::GateSet::GetMetadata,
    &GateMechanic::GateTakenParams::GetMetadata,
    &GateMechanic::GateMissedParams::GetMetadata,
    &GateMechanic::Params::GetMetadata,
    &GateMechanic::Settings::GetMetadata,
    &GateMechanic::GetMetadata,
    &TargetMechanic::Target::GetMetadata,
    &TargetMechanic::TargetTypes::GetMetadata,
    &TargetMechanic::TargetTakenParams::GetMetadata,
    &TargetMechanic::BonusTakenParams::GetMetadata,
    &TargetMechanic::Params::GetMetadata,
    &TargetMechanic::Settings::GetMetadata,
    &TargetMechanic::GetMetadata,
    &DamageSimulation::DamagablePart::GetMetadata,
    &DamageSimulation::DamagablePartGroup::GetMetadata,
    &DamageSimulation::DamagablePartGroupList::GetMetadata,
    &DamageSimulation::DamageAction::GetMetadata,
    &DamageSimulation::ActionGroup::GetMetadata,
    &DamageSimulation::Sequence::GetMetadata,
    &DamageSimulation::SimulationFlow::GetMetadata,
    &DamageSimulation::RepairItem::GetMetadata,
    &DamageSimulation::RepairSettings::GetMetadata,
    &DamageSimulation::SimulationSettings::GetMetadata,
    &DamageSimulation::GetMetadata,
    &VirusMechanic::RepairKitTakenParams::GetMetadata,
    &VirusMechanic::Params::GetMetadata,
    &VirusMechanic::Settings::GetMetadata,
    &VirusMechanic::GetMetadata,
    &InitDriftObjectActivationParams::GetMetadata,
    &UpdateDriftObjectActivationParams::GetMetadata,
    &DriftMechanic::Params::GetMetadata,
    &DriftMechanic::Settings::GetMetadata,
    &DriftMechanic::GetMetadata,
    &JumpMechanic::JumpInformation::GetMetadata,
    &JumpMechanic::Params::GetMetadata,
    &JumpMechanic::Settings::GetMetadata,
    &JumpMechanic::GetMetadata,
    &ChallengeResults::GetMetadata,
    &ChallengePlayElement::Params::GetMetadata,
    &ChallengePlayElementSettings::GetMetadata,
    &ChallengePlayElement::GetMetadata,
    &Trick::GetMetadata,
    &TrickContainer::PointConfig::GetMetadata,
    &TrickContainer::JumpConditions::GetMetadata,
    &TrickContainer::GetMetadata,
    &TrickResults::GetMetadata,
    &TrickPlayElement::GetMetadata,
    &TrickPlayElement::PointsUpdateParams::GetMetadata,
    &TrickPlayElement::Params::GetMetadata,
    &TrickRaceElement::Config::GetMetadata,
    &TrickRaceElementSettings::GetMetadata,
    &TrickVehicleElement::GetMetadata,
    &TrickVehicleElement::Properties::GetMetadata,
    &CodriverComponent::GetMetadata,
    &AudioPacenoteDescriptor::GetMetadata,
    &CodriverPacenotesController::GetMetadata,
    &CZL_PaceNoteIcon::GetMetadata,
    &CodriverRaceController::GetMetadata,
    &CodriverRaceController::Info::GetMetadata,
    &CodriverSplitTimeController::GetMetadata,
    &CodriverSplitTimeController::Info::GetMetadata,
    &InputFilter::AxisFilterProperties::GetMetadata,
    &InputFilter::Properties::GetMetadata,
    &GameVehicleProperties::GetMetadata,
    &CZL_PhysicsComponent::GetMetadata,
    &CZL_GraphicsInterpolator::State::GetMetadata,
    &CZL_GraphicsInterpolator::Properties::GetMetadata,
    &CZL_GraphicsInterpolator::GetMetadata,
};

}  // namespace

// Runs during static initialisation as well as on an explicit call, so a builder in the table has
// to work at both times. C++ leaves the order of start-up objects in different source files open:
// a builder must not count on another file's dynamically initialised object being ready.
// ParticipantId and CAbsRaceSettings also have start-up objects of their own that call the same
// builders, which may therefore run before this function, after it, or more than once. An
// exception that escapes a builder during the start-up run ends the program through
// std::terminate.
int RegisterRaceMetadataClasses() {
  // Counts afresh at every call, so a second call does not add to the result of the first.
  int built = 0;
  // The table has to hold static functions without parameters that return a metadata class
  // pointer; a null entry would crash at this call. Its order is the order of the calls, and it
  // follows no nesting rule: RaceFsm comes before RaceFsm::Config, while RaceElement::Config comes
  // before RaceElement. A builder that needs another class described must therefore fetch it
  // itself. A null result adds 0 and the loop goes on: three builders of which the second returns
  // null give 1, 1 and 2, and the third is still called.
  for (MetadataBuilder build : kRaceMetadataBuilders) built += build() != nullptr ? 1 : 0;
  // The number of builders that returned a class in this run, at most the length of the table. It
  // does not tell new classes from ones that existed before the call, nor which builder returned
  // null.
  return built;
}

// The classes that exist from the program's start (start-up objects of the race unit), so that data
// read before the application starts finds them too.
[[maybe_unused]] static const int g_RaceMetadataClassesAtStart = RegisterRaceMetadataClasses();

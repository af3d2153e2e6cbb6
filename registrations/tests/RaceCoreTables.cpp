/*
 * Builds one lookup table that ties class names, identifiers and log paths of the race code to the
 * addresses of the objects behind them. The extern declarations give access to metadata pointers
 * and pointer arrays defined in other translation units, and the accessor at the end uses their
 * addresses as row arguments. Control is simple: the first call constructs the table row by row,
 * and later calls return the same object. The rows depend on matching exactly the type, name and
 * element order of those outside definitions, since the compiler cannot check an index or a name
 * string against them.
 */
#include "Tables.h"

#include "ai/AIManager.h"
#include "ai/CollisionAvoidanceProcessor.h"
#include "ai/RaceAISide.h"
#include "challenges/CodriverComponent.h"
#include "challenges/CodriverRaceController.h"
#include "challenges/CodriverSplitTimeController.h"
#include "challenges/PhysicsSimulation.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/WeatherSettings.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/online/GraphicsInterpolator.h"
#include "gamelib/play/flags/CutTrackDetector.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/play/flags/PenaltyFlags.h"
#include "gamelib/play/flags/WarningFlags.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "gamelib/race/VehicleEvents.h"
#include "gamelib/race/WeatherStatus.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "genericlib/math/HalfFloat.h"
#include "kiv/render/RenderDevice.h"
#include "physics/vehicle/Vehicle.h"
#include "sound/game/ZL_SoundManager.h"
#include "vehicle/CheckpointLines.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/dirt/DirtComponent.h"
#include "vehicle/feedback/RumbleManager.h"
#include "vehicle/feedback/RumbleProperties.h"
#include "vehicle/physics/GameVehicleProperties.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "xmllib/ZL_XmlText.h"
#include "db/XmlColumns.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/config/GameConfig.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/play/HighlightEvent.h"
#include "gamelib/play/HighlightEventDetectors.h"
#include "gamelib/play/HighlightRecord.h"
#include "gamelib/play/HighlightsDetector.h"
#include "gamelib/play/HighlightsManager.h"
#include "gamelib/play/HvrPlayComponent.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayElement.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/raceelements/HighlightsDetectorRaceElement.h"
#include "gamelib/track/Checkpoints.h"
#include "gamelib/track/Markers.h"
#include "genericlib/math/CameraMath.h"
#include "kiv/core/Singleton.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/Enum.h"
#include "os/PerformanceCounter.h"
#include "physics/data/Terrain.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Rider.h"
#include "physics/splines/CurveFollower.h"
#include "replay/ReplayModeLogic.h"
#include "vehicle/feedback/ForceFeedbackProperties.h"
#include "vehicle/physics/TrackBorders.h"
#include "gamelib/playelements/BurningStart.h"
#include "gamelib/playelements/CheckpointsCounter.h"
#include "gamelib/playelements/Eliminator.h"
#include "gamelib/playelements/HoleShot.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/playelements/Stamina.h"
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
#include "vehicle/input/BraskBikeInputHandler.h"
#include "gamelib/construction/RaceConstruction.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "vehicle/input/BraskHandlebarInputHandler.h"
#include "vehicle/input/TarvexBikeInputHandler.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"

// Kept pointers and forcing arrays of the race core, its play elements and the AI riders, defined without a header
// declaration.
extern KIV::Metadata::Class* const g_pDriverSkillListMetadata;
// The const after the star makes the pointer itself constant, and a namespace-scope constant has
// internal linkage unless it is declared extern. The defining source therefore needs extern as
// well, or this reference will not link.
extern KIV::Metadata::Class* const g_pAIDifficultyModifiersMetadata;
// Track_AIConfig keeps its underscore in the variable name, the class name and the row string. Its
// row passes no second string, so the class name is the one text in it.
extern KIV::Metadata::Class* const g_pTrack_AIConfigMetadata;
// The row takes the address of this pointer and does not dereference it, so the row expression
// itself puts no demand on when the pointer gets its value.
extern KIV::Metadata::Class* const g_pBikeAIDebugInfoMetadata;
// Unknown-bound arrays such as this one are incomplete types here: sizeof and a range-based for
// would not compile. The rows therefore spell out each index by hand. Index 0 is
// MotoXBaseAIComponent and index 1 is MotoXAIComponent, the base-named class first.
extern const KIV::Metadata::Class* const g_forcedMotoXAIComponentClasses[];
// Indices 0 and 1 are AIGuidanceContributor and CollisionAvoidanceProcessor, which also have rows
// through g_forcedCollisionAvoidanceProcessorClasses; index 2 adds DRCA. The two classes thus
// appear twice in the table with equal names but different slot addresses, so code that merges
// rows by name would lose one of the slots.
extern const KIV::Metadata::Class* const g_forcedAvoidanceClasses[];
// A single row uses element 0. It still refers to an array element and not to a plain pointer, so
// turning the definition into a scalar would break the declared type.
extern const KIV::Metadata::Class* const g_forcedTarvexAIComponentClasses[];
// Element 0 belongs to CZL_CarAIComponent. Its row carries both that C++ name and the shorter
// CarAIComponent, so renaming the class does not by itself call for a change to the second string.
extern const KIV::Metadata::Class* const g_forcedCarAIComponentClasses[];
// Element 0 follows the same two-name pattern as the car component: CZL_BikeAIComponent first,
// BikeAIComponent as the last argument.
extern const KIV::Metadata::Class* const g_forcedBikeAIComponentClasses[];
// The nested CZL_AIComponent::PIDController takes index 0 and its enclosing class index 1. Both
// rows add a short string, PIDController and AIComponent, which drops the prefix and, for the
// nested type, the enclosing class.
extern const KIV::Metadata::Class* const g_forcedAIComponentClasses[];
// A separate pointer, not an element of g_forcedAIParameterRecordClasses. That array holds the
// smaller AI records, while AI_Parameters itself is reached through this variable.
extern KIV::Metadata::Class* const g_pAI_ParametersMetadata;
// AIConfig, Track_AIConfig and Driver_AIConfig are three different classes with similar names. The
// first two have pointers of their own, and the third is index 5 of g_forcedAITuningRecordClasses.
extern KIV::Metadata::Class* const g_pAIConfigMetadata;
// This covers RaceController alone. Its nested CameraChangeParams has its own pointer,
// g_pCameraChangeParamsMetadata, and its own row further down the table.
extern KIV::Metadata::Class* const g_pRaceControllerMetadata;
// From here to g_pCodriverSplitTimeControllerInfoMetadata the pointers are not const, unlike the
// ones above. The declaration has to repeat what the definition says, because a variable declared
// with two different types is ill-formed even when a linker accepts it. Both forms can still be
// passed as a pointer to const pointer to const Class, since C++ allows that qualification
// conversion.
extern KIV::Metadata::Class* g_pTrickMetadata;
// The variable name omits the enclosing class: the row behind it is TrickContainer::PointConfig.
// Search by the row string and not by the variable name when looking for the type.
extern KIV::Metadata::Class* g_pTrickPointConfigMetadata;
// Paired with TrickContainer::JumpConditions. The row has no short string, so the qualified name
// is its one text, as with PointConfig.
extern KIV::Metadata::Class* g_pTrickJumpConditionsMetadata;
// TrickContainer comes after its two nested types in the table, in the same order as these three
// declarations.
extern KIV::Metadata::Class* g_pTrickContainerMetadata;
// TrickResults is a class of its own in the row, without an enclosing class, although its
// neighbours in this group include nested types.
extern KIV::Metadata::Class* g_pTrickResultsMetadata;
// TrickPlayElement precedes its nested parameter types here. Since these are separate variables
// and not array elements, their order carries no index and can change freely.
extern KIV::Metadata::Class* g_pTrickPlayElementMetadata;
// The type behind this pointer is TrickPlayElement::PointsUpdateParams. The word Points is absent
// both from the variable name and from the row's second string, TrickPlayElementUpdateParams, so
// the three spellings should be kept apart when editing.
extern KIV::Metadata::Class* g_pTrickPlayElementUpdateParamsMetadata;
// Belongs to TrickPlayElement::Params, with TrickPlayElementParams as the second string. A bare
// Params would say little, because many classes in this table nest a type of that name.
extern KIV::Metadata::Class* g_pTrickPlayElementParamsMetadata;
// The row's second string is TrickraceElementConfig, with a lower-case r in race, while the C++
// name has a capital. String comparison is case-sensitive, so the two are not interchangeable.
extern KIV::Metadata::Class* g_pTrickRaceElementConfigMetadata;
// TrickRaceElementSettings is a free-standing class, whereas the matching Config is nested in
// TrickRaceElement. That is why this row needs no qualified name.
extern KIV::Metadata::Class* g_pTrickRaceElementSettingsMetadata;
// TrickVehicleElement is named in full in its row and has no second string; its nested Properties
// type is handled by the next pointer.
extern KIV::Metadata::Class* g_pTrickVehicleElementMetadata;
// The row says TrickVehicleElement::Properties and gives no short string.
// CZL_GraphicsInterpolator::Properties does get one, so a nested Properties type does not imply a
// short name.
extern KIV::Metadata::Class* g_pTrickVehicleElementPropertiesMetadata;
// The codriver group starts here: one component, then controllers and the small types that go with
// them, each through its own non-const pointer.
extern KIV::Metadata::Class* g_pCodriverComponentMetadata;
// The row string reads CodriverPacenotesController::AudioPacenoteDescriptor, but the function is
// taken from AudioPacenoteDescriptor without that qualifier. The code therefore relies on the type
// being visible at namespace scope, and the qualified form exists just as text.
extern KIV::Metadata::Class* g_pAudioPacenoteDescriptorMetadata;
// Spelled Pacenotes in one word with a lower-case n, while CZL_PaceNoteIcon has a capital N. Both
// spellings are real identifiers in the rows, so a search has to ignore case to find them
// together.
extern KIV::Metadata::Class* g_pCodriverPacenotesControllerMetadata;
// The variable drops the CZL_ prefix, yet the row uses the full name CZL_PaceNoteIcon and no
// second string. A prefixed class name is thus no sign that a short string follows.
extern KIV::Metadata::Class* g_pPaceNoteIconMetadata;
// Holds the slot for CodriverRaceController, a different class from RaceController, which has its
// own slot above.
extern KIV::Metadata::Class* g_pCodriverRaceControllerMetadata;
// Two controllers in this group nest a type called Info. The variable name and the row string both
// carry the enclosing class, which keeps this one distinct from the split-time one.
extern KIV::Metadata::Class* g_pCodriverRaceControllerInfoMetadata;
// The outer class and its Info are separate rows with separate slots, so dropping one of them
// leaves the other valid.
extern KIV::Metadata::Class* g_pCodriverSplitTimeControllerMetadata;
// Last of the non-const pointers. The declarations that follow go back to constant pointers, so a
// new line added at this boundary must follow its definition and not its neighbour.
extern KIV::Metadata::Class* g_pCodriverSplitTimeControllerInfoMetadata;
// The type is RaceController::CameraChangeParams. Its second string puts the enclosing class back
// in front, RaceControllerCameraChangeParams, unlike the CAbsRace event types, whose short strings
// leave it out.
extern KIV::Metadata::Class* const g_pCameraChangeParamsMetadata;
// The second string is MovingBarriersraceElementConfig, with a lower-case r, while the class is
// MovingBarriersRaceElement::Config. Copy it character for character, because a case change yields
// a different string.
extern KIV::Metadata::Class* const g_pMovingBarriersConfigMetadata;
// The variable name leaves out RaceElement, but the row's second string,
// CollidableObjectsHandlerRaceElementConfig, keeps it with a capital R. The strings of these
// Config rows therefore cannot be produced by one fixed rule from the variable names.
extern KIV::Metadata::Class* const g_pCollidableObjectsHandlerConfigMetadata;
// ParticipantId needs no short string, since the class is neither nested nor prefixed.
extern KIV::Metadata::Class* const g_pParticipantIdMetadata;
// CAbsVehicleResults and VehicleResults are separate classes with separate slots. Because both
// names are taken, the CAbs prefix cannot simply be stripped to get a unique name here.
extern KIV::Metadata::Class* const g_pCAbsVehicleResultsMetadata;
// The unprefixed class of the pair. Swapping its slot with the one above would still compile, as
// both variables have the same type.
extern KIV::Metadata::Class* const g_pVehicleResultsMetadata;
// A distinct class for the list, named in full in its row; it does not share a slot with the
// results classes before it.
extern KIV::Metadata::Class* const g_pCustomVehicleResultsListMetadata;
// PlayerInfo is a plain top-level name, unrelated in spelling to the nested Info types of the
// codriver controllers.
extern KIV::Metadata::Class* const g_pPlayerInfoMetadata;
// The row gives CAbsVehicleData as is. CAbsRaceSettings, by contrast, gets the second string
// RaceSettings, so the prefix alone does not decide whether there is one.
extern KIV::Metadata::Class* const g_pCAbsVehicleDataMetadata;
// Final stand-alone pointer; what follows is arrays, where an index as well as a name has to agree
// with the definition.
extern KIV::Metadata::Class* const g_pControllerVehicleReplayMetadata;

// Index 0 is BurningStart::Params, 1 is BurningStart::BurningStartEventParams and 2 is
// BurningStart. Just index 0 adds a second string, BurningStartParams.
extern const KIV::Metadata::Class* const g_forcedBurningStartClasses[];
// Holds two families. Indices 0 to 2 are CheckpointsCounter::Params, CheckpointsCounter and its
// CheckPointEventParams; 3 and 4 are AnimPlayElement::Params and AnimPlayElement. Index 2 has a
// capital P in the type name but the second string CheckpointsEventParams, so neither can be
// derived from the other.
extern const KIV::Metadata::Class* const g_forcedCheckpointsCounterClasses[];
// The order is EliminatorSettings, its EliminationTranche, Eliminator::Params, then
// Eliminator::EliminationEventParams. The last one uses the second string EliminationParams, which
// leaves out Event.
extern const KIV::Metadata::Class* const g_forcedEliminatorClasses[];
// Here the owner comes first: HoleShot is index 0 and HoleShot::Params index 1, the reverse of
// BurningStart. Index 2 is RunningStart::Params, so the array name does not tell you every class
// it holds.
extern const KIV::Metadata::Class* const g_forcedHoleShotClasses[];
// Two owner-then-Params pairs: Respawn at 0 and 1, OutOfTrackMessage at 2 and 3. Within this array
// an even index is the class and the following odd one its Params.
extern const KIV::Metadata::Class* const g_forcedRespawnClasses[];
// Indices 0 to 2 are SkillsSettings, Skills::Params and Skills; 3 to 7 are the Stamina side.
// Stamina sits at 6, after Params and BonusParams at 4 and 5 but before StaminaParams at 7, so
// nested types lie on both sides of their owner.
extern const KIV::Metadata::Class* const g_forcedStaminaClasses[];

// One element, HighlightEvent. The detectors that share the word Highlight are spread over the
// next two arrays.
extern const KIV::Metadata::Class* const g_forcedHighlightEventClasses[];
// Index 0 is the camera parameter type, 1 to 3 are the Params of the base, race and vehicle
// detectors, and 4 to 6 are those detectors in the same order. A detector's Params is three places
// before it: HighlightRaceEventDetector at 5 has its Params at 2.
extern const KIV::Metadata::Class* const g_forcedHighlightEventDetectorsClasses[];
// Index 0 is a camera parameter type, 1 to 5 are Configuration types and 6 to 10 the detectors
// they are nested in, five places later: FallEventDetector at 7 has its Configuration at 2.
// Indices 11 to 13 are HighlightConfiguration, HighlightsDetector::Params and HighlightsDetector.
// An insertion into either run of five breaks that spacing as well as the row indices.
extern const KIV::Metadata::Class* const g_forcedHighlightsDetectorClasses[];
// HighlightsManager is at index 0 and is kept apart from HighlightsDetector, which is the last
// element used from the previous array.
extern const KIV::Metadata::Class* const g_forcedHighlightsManagerClasses[];
// CZL_HvrPlayComponent has the second string HvrPlayComponent, so its row follows the
// prefix-dropping pattern.
extern const KIV::Metadata::Class* const g_forcedHvrPlayComponentClasses[];
// CZL_MotoXPlayComponent has no second string, although the Hvr and the general play components
// do. Preserve that difference when copying a neighbouring row.
extern const KIV::Metadata::Class* const g_forcedMotoXPlayComponentClasses[];
// Element 0 is CZL_PlayComponent, with PlayComponent as its short string.
extern const KIV::Metadata::Class* const g_forcedPlayComponentClasses[];
// Settings, Params and then PlayElement itself, at 0, 1 and 2. The nested types get
// PlayElementSettings and PlayElementParams, and the owner's row stops after the function
// argument.
extern const KIV::Metadata::Class* const g_forcedPlayElementClasses[];
// CZL_PlayManager at index 0 is listed under its prefixed name alone.
extern const KIV::Metadata::Class* const g_forcedPlayManagerClasses[];
// Indices 0 to 4 are event parameter types nested in CAbsRace, and 5 is CAbsRace. The short
// strings are the bare nested names, for example EndLapEventParams at 2, so a type of the same
// bare name elsewhere would share that string.
extern const KIV::Metadata::Class* const g_forcedAbsRaceMetadataClasses[];
// Checkpoint, Segment and TrackEntry take 0 to 2 and the enclosing Checkpoints takes 3. Their rows
// use the qualified names and no short strings.
extern const KIV::Metadata::Class* const g_forcedCheckpointsClasses[];
// Marker, MarkerSection and Markers are three top-level classes at 0, 1 and 2. The names differ by
// a few letters, so an index mix-up is easy to overlook.
extern const KIV::Metadata::Class* const g_forcedMarkersClasses[];

// Each owner comes before its Config: SessionRaceElement at 0 and 1, RankingRaceElement at 2 and
// 3. RaceFlag, below, uses the opposite order, so the position of a Config has to be read from the
// array's definition.
extern const KIV::Metadata::Class* const g_forcedSessionRaceElementClasses[];
// Its one row is SessionRaceElement::Settings. The type is nested in the class at index 0 of the
// previous array but has its slot here, so the two arrays have to be considered together when that
// class changes.
extern const KIV::Metadata::Class* const g_forcedElementSettingsMetadataClasses[];
// The nested Config comes first: RaceFlag::Config at 0, RaceFlag at 1, ChequeredFlag::Config at 2,
// ChequeredFlag at 3. The second strings end in Params although the C++ types are called Config,
// as in RaceFlagParams at index 0.
extern const KIV::Metadata::Class* const g_forcedRaceFlagClasses[];
// Element 0 is CAbsRaceSettings, whose second string is RaceSettings.
extern const KIV::Metadata::Class* const g_forcedRaceSettingsClasses[];
// Starts with WeatherStatus at 0; CZL_ChallengeSettings, the class that matches the array name, is
// at 1.
extern const KIV::Metadata::Class* const g_forcedChallengeSettingsClasses[];
// State, Properties and the interpolator itself take 0 to 2. The short strings State, Properties
// and Interpolator are very general, so they identify the type less clearly than the qualified
// first strings.
extern const KIV::Metadata::Class* const g_forcedGraphicsInterpolatorClasses[];
// Yellow, green and blue flags come in pairs, with Params on the even index and the flag on the
// odd one: BlueFlag::Params is 4 and BlueFlag is 5. A new pair placed at 2 would move green to 4
// and 5, and the old index 2 would still compile while pointing at another class. Appending avoids
// that.
extern const KIV::Metadata::Class* const g_forcedWarningFlagsClasses[];
// WrongWayFlag::Params at 0 and WrongWayFlag at 1, the same Params-first order as the warning
// flags.
extern const KIV::Metadata::Class* const g_forcedWrongWayFlagClasses[];
// RideThroughFlag, BlackFlag and BlackAndWhiteFlag occupy 0 to 5 as Params-and-flag pairs, so the
// Params index is twice the pair's position: BlackAndWhiteFlag is pair 2 and its Params is 4.
extern const KIV::Metadata::Class* const g_forcedPenaltyFlagsClasses[];
// Two nested types precede the owner: Params at 0, TrackCutEventParams at 1, CutTrackDetector at
// 2. The first short string includes the owner's name, while the second is just the nested name.
extern const KIV::Metadata::Class* const g_forcedCutTrackDetectorClasses[];
// Params at 0 and VehicleFlag at 1. These are separate from the concrete flags in the surrounding
// arrays.
extern const KIV::Metadata::Class* const g_forcedVehicleFlagClasses[];
// The order is BaseUpdater, UpdateScheduler, PhysicsUpdater, PrePhysicsUpdater,
// PostPhysicsUpdater. PhysicsUpdater at 2 comes before PrePhysicsUpdater at 3, so the indices must
// not be read as an execution order.
extern const KIV::Metadata::Class* const g_forcedUpdateSchedulerClasses[];
// Seven indices, running from nested types to their owners. Setting::PhysicsProperty and
// Setting::Properties are 0 and 1, while Setting itself is 5 and BoxSettings is 6.
// BoxSettings::Properties at 4 is a different type from the one at 1, which the qualified strings
// keep apart.
extern const KIV::Metadata::Class* const g_forcedBoxSettingsClasses[];
// The slot is for the nested LoadedSettings type, although the array is named after the enclosing
// catalog class.
extern const KIV::Metadata::Class* const g_forcedSettingsPropertiesCatalogClasses[];
// CVehicleCfg is listed under its full name, with no string that drops the leading C.
extern const KIV::Metadata::Class* const g_forcedVehicleCfgClasses[];
// RumbleProperties has this array to itself; CRumbleManager uses a separate one.
extern const KIV::Metadata::Class* const g_forcedRumblePropertiesClasses[];
// Two classes share this array: ForceFeedbackProperties at 0 and ForceFeedbackPropertiesManager at
// 1. The rumble classes are split over two arrays instead.
extern const KIV::Metadata::Class* const g_forcedForceFeedbackPropertiesClasses[];
// CRumbleManager loses its leading C in the second string, RumbleManager, whereas CVehicleCfg
// above has no second string at all.
extern const KIV::Metadata::Class* const g_forcedRumbleManagerClasses[];
// Element 0 is GameVehicleProperties, given by its own name.
extern const KIV::Metadata::Class* const g_forcedGameVehiclePropertiesClasses[];
// The short string is BaseVehicleManager. The CZL_BaseVehicle class has a different array and no
// short string.
extern const KIV::Metadata::Class* const g_forcedZL_BaseVehicleManagerClasses[];
// Gives AIGuidanceContributor and CollisionAvoidanceProcessor their first pair of rows; the second
// pair comes from g_forcedAvoidanceClasses. A change to either class name has to be made in both
// places.
extern const KIV::Metadata::Class* const g_forcedCollisionAvoidanceProcessorClasses[];
// The largest index range in the table, 0 to 17. FallEventsLowSideEntry at 0 and
// CZL_AI_CollParameters at 1 have second strings, LowSideEntry and CollisionParameters; the others
// have none. FallEvents is at 12, far from the entry type that shares its name, so moving them
// together would shift every index between them.
extern const KIV::Metadata::Class* const g_forcedAIParameterRecordClasses[];
// The single row is RaceConstruction::RaceData, with the second string RaceConstructionRaceData.
extern const KIV::Metadata::Class* const g_forcedRaceConstructionClasses[];
// SZL_AIPerformanceModifier at 0 precedes CAIPerformanceModifiersSet at 1, and SZL_AIJumpSpeedInfo
// at 2 precedes CAIJumpSpeedInfo at 3. These are four separate types, and exchanging two indices
// would compile because the elements have one common pointer type. Driver records and AIDebugInfo
// take 4 to 6.
extern const KIV::Metadata::Class* const g_forcedAITuningRecordClasses[];
// CZL_PhysicsComponent carries the second string PhysicsComponent, without the prefix.
extern const KIV::Metadata::Class* const g_forcedZL_PhysicsComponentClasses[];
// CZL_BaseVehicle is given by that name alone, unlike the manager class, whose row also has an
// unprefixed string.
extern const KIV::Metadata::Class* const g_forcedZL_BaseVehicleClasses[];
// Properties is index 0 and the handler index 1. The strings include the Physics namespace, which
// these rows need in the C++ expressions too.
extern const KIV::Metadata::Class* const g_forcedBraskBikeInputHandlerClasses[];
// A separate array from the other Brask handler, although the layout is the same. The names differ
// just by Handlebar against Bike, so check both the array and the class when editing these rows.
extern const KIV::Metadata::Class* const g_forcedBraskHandlebarInputHandlerClasses[];
// Same Properties-then-handler layout as the two Brask arrays. Its second element supplies the
// last row of the table.
extern const KIV::Metadata::Class* const g_forcedTarvexBikeInputHandlerClasses[];

namespace Registrations {

// The extern declarations stay outside this namespace on purpose of linkage: inside it they would
// name Registrations:: variables, different from the global ones, and would not link. Taking
// addresses here also refers to the symbols, which makes a linker pull their object files out of a
// static library. The nested types in the rows need complete class definitions, so a forward
// declaration cannot replace the headers.
const Table& RaceCoreTable() {
  // A function-local static is built once, on the first call, and since C++11 concurrent first
  // callers wait for it. Braced rows are evaluated in order. GetMetadata functions are passed, not
  // called, but the log functions are called, and the address of what they return is kept. For
  // example, the ChequeredFlag::Config row combines its name, the address of
  // g_forcedRaceFlagClasses[2], the function and the string ChequeredFlagParams. Identifier
  // strings are the constant's name without its leading k: kFord becomes Ford.
  static const Table table{
      "race core",
      {
          ForcedMetadata("SessionRaceElement", &g_forcedSessionRaceElementClasses[0], &SessionRaceElement::GetMetadata),
          ForcedMetadata("SessionRaceElement::Config", &g_forcedSessionRaceElementClasses[1], &SessionRaceElement::Config::GetMetadata,
                         nullptr, "SessionRaceElementConfig"),
          ForcedMetadata("RankingRaceElement", &g_forcedSessionRaceElementClasses[2], &RankingRaceElement::GetMetadata),
          ForcedMetadata("RankingRaceElement::Config", &g_forcedSessionRaceElementClasses[3], &RankingRaceElement::Config::GetMetadata,
                         nullptr, "RankingRaceElementConfig"),
          ForcedMetadata("SessionRaceElement::Settings", &g_forcedElementSettingsMetadataClasses[0], &SessionRaceElement::Settings::GetMetadata,
                         nullptr, "SessionRaceElementSettings"),
          ForcedMetadata("RaceFlag::Config", &g_forcedRaceFlagClasses[0], &RaceFlag::Config::GetMetadata,
                         nullptr, "RaceFlagParams"),
          ForcedMetadata("RaceFlag", &g_forcedRaceFlagClasses[1], &RaceFlag::GetMetadata),
          ForcedMetadata("ChequeredFlag::Config", &g_forcedRaceFlagClasses[2], &ChequeredFlag::Config::GetMetadata,
                         nullptr, "ChequeredFlagParams"),
          ForcedMetadata("ChequeredFlag", &g_forcedRaceFlagClasses[3], &ChequeredFlag::GetMetadata),
          ForcedMetadata("CAbsRaceSettings", &g_forcedRaceSettingsClasses[0], &CAbsRaceSettings::GetMetadata,
                         nullptr, "RaceSettings"),
          ForcedMetadata("WeatherStatus", &g_forcedChallengeSettingsClasses[0], &WeatherStatus::GetMetadata),
          ForcedMetadata("CZL_ChallengeSettings", &g_forcedChallengeSettingsClasses[1], &CZL_ChallengeSettings::GetMetadata),
          ForcedMetadata("CZL_GraphicsInterpolator::State", &g_forcedGraphicsInterpolatorClasses[0], &CZL_GraphicsInterpolator::State::GetMetadata,
                         nullptr, "State"),
          ForcedMetadata("CZL_GraphicsInterpolator::Properties", &g_forcedGraphicsInterpolatorClasses[1], &CZL_GraphicsInterpolator::Properties::GetMetadata,
                         nullptr, "Properties"),
          ForcedMetadata("CZL_GraphicsInterpolator", &g_forcedGraphicsInterpolatorClasses[2], &CZL_GraphicsInterpolator::GetMetadata,
                         nullptr, "Interpolator"),
          ForcedMetadata("YellowFlag::Params", &g_forcedWarningFlagsClasses[0], &YellowFlag::Params::GetMetadata,
                         nullptr, "YellowFlagParams"),
          ForcedMetadata("YellowFlag", &g_forcedWarningFlagsClasses[1], &YellowFlag::GetMetadata),
          ForcedMetadata("GreenFlag::Params", &g_forcedWarningFlagsClasses[2], &GreenFlag::Params::GetMetadata,
                         nullptr, "GreenFlagParams"),
          ForcedMetadata("GreenFlag", &g_forcedWarningFlagsClasses[3], &GreenFlag::GetMetadata),
          ForcedMetadata("BlueFlag::Params", &g_forcedWarningFlagsClasses[4], &BlueFlag::Params::GetMetadata,
                         nullptr, "BlueFlagParams"),
          ForcedMetadata("BlueFlag", &g_forcedWarningFlagsClasses[5], &BlueFlag::GetMetadata),
          ForcedMetadata("WrongWayFlag::Params", &g_forcedWrongWayFlagClasses[0], &WrongWayFlag::Params::GetMetadata,
                         nullptr, "WrongWayFlagParams"),
          ForcedMetadata("WrongWayFlag", &g_forcedWrongWayFlagClasses[1], &WrongWayFlag::GetMetadata),
          ForcedMetadata("RideThroughFlag::Params", &g_forcedPenaltyFlagsClasses[0], &RideThroughFlag::Params::GetMetadata,
                         nullptr, "RideThroughFlagParams"),
          ForcedMetadata("RideThroughFlag", &g_forcedPenaltyFlagsClasses[1], &RideThroughFlag::GetMetadata),
          ForcedMetadata("BlackFlag::Params", &g_forcedPenaltyFlagsClasses[2], &BlackFlag::Params::GetMetadata,
                         nullptr, "BlackFlagParams"),
          ForcedMetadata("BlackFlag", &g_forcedPenaltyFlagsClasses[3], &BlackFlag::GetMetadata),
          ForcedMetadata("BlackAndWhiteFlag::Params", &g_forcedPenaltyFlagsClasses[4], &BlackAndWhiteFlag::Params::GetMetadata,
                         nullptr, "BlackAndWhiteFlagParams"),
          ForcedMetadata("BlackAndWhiteFlag", &g_forcedPenaltyFlagsClasses[5], &BlackAndWhiteFlag::GetMetadata),
          ForcedMetadata("CutTrackDetector::Params", &g_forcedCutTrackDetectorClasses[0], &CutTrackDetector::Params::GetMetadata,
                         nullptr, "CutTrackDetectorParams"),
          ForcedMetadata("CutTrackDetector::TrackCutEventParams", &g_forcedCutTrackDetectorClasses[1], &CutTrackDetector::TrackCutEventParams::GetMetadata,
                         nullptr, "TrackCutEventParams"),
          ForcedMetadata("CutTrackDetector", &g_forcedCutTrackDetectorClasses[2], &CutTrackDetector::GetMetadata),
          ForcedMetadata("VehicleFlag::Params", &g_forcedVehicleFlagClasses[0], &VehicleFlag::Params::GetMetadata,
                         nullptr, "VehicleFlagParams"),
          ForcedMetadata("VehicleFlag", &g_forcedVehicleFlagClasses[1], &VehicleFlag::GetMetadata),
          ForcedMetadata("BaseUpdater", &g_forcedUpdateSchedulerClasses[0], &BaseUpdater::GetMetadata),
          ForcedMetadata("UpdateScheduler", &g_forcedUpdateSchedulerClasses[1], &UpdateScheduler::GetMetadata),
          ForcedMetadata("PhysicsUpdater", &g_forcedUpdateSchedulerClasses[2], &PhysicsUpdater::GetMetadata),
          ForcedMetadata("PrePhysicsUpdater", &g_forcedUpdateSchedulerClasses[3], &PrePhysicsUpdater::GetMetadata),
          ForcedMetadata("PostPhysicsUpdater", &g_forcedUpdateSchedulerClasses[4], &PostPhysicsUpdater::GetMetadata),
          ForcedMetadata("RaceConstruction::RaceData", &g_forcedRaceConstructionClasses[0], &RaceConstruction::RaceData::GetMetadata,
                         nullptr, "RaceConstructionRaceData"),
          ForcedMetadata("BoxSettings::Setting::PhysicsProperty", &g_forcedBoxSettingsClasses[0], &BoxSettings::Setting::PhysicsProperty::GetMetadata),
          ForcedMetadata("BoxSettings::Setting::Properties", &g_forcedBoxSettingsClasses[1], &BoxSettings::Setting::Properties::GetMetadata),
          ForcedMetadata("BoxSettings::PresetValue", &g_forcedBoxSettingsClasses[2], &BoxSettings::PresetValue::GetMetadata),
          ForcedMetadata("BoxSettings::Preset", &g_forcedBoxSettingsClasses[3], &BoxSettings::Preset::GetMetadata),
          ForcedMetadata("BoxSettings::Properties", &g_forcedBoxSettingsClasses[4], &BoxSettings::Properties::GetMetadata),
          ForcedMetadata("BoxSettings::Setting", &g_forcedBoxSettingsClasses[5], &BoxSettings::Setting::GetMetadata),
          ForcedMetadata("BoxSettings", &g_forcedBoxSettingsClasses[6], &BoxSettings::GetMetadata),
          ForcedMetadata("SettingsPropertiesCatalog::LoadedSettings", &g_forcedSettingsPropertiesCatalogClasses[0], &SettingsPropertiesCatalog::LoadedSettings::GetMetadata),
          ForcedMetadata("CVehicleCfg", &g_forcedVehicleCfgClasses[0], &CVehicleCfg::GetMetadata),
          ForcedMetadata("RumbleProperties", &g_forcedRumblePropertiesClasses[0], &RumbleProperties::GetMetadata),
          ForcedMetadata("ForceFeedbackProperties", &g_forcedForceFeedbackPropertiesClasses[0], &ForceFeedbackProperties::GetMetadata),
          ForcedMetadata("ForceFeedbackPropertiesManager", &g_forcedForceFeedbackPropertiesClasses[1], &ForceFeedbackPropertiesManager::GetMetadata),
          ForcedMetadata("CRumbleManager", &g_forcedRumbleManagerClasses[0], &CRumbleManager::GetMetadata,
                         nullptr, "RumbleManager"),
          ForcedMetadata("GameVehicleProperties", &g_forcedGameVehiclePropertiesClasses[0], &GameVehicleProperties::GetMetadata),
          ForcedMetadata("CZL_BaseVehicleManager", &g_forcedZL_BaseVehicleManagerClasses[0], &CZL_BaseVehicleManager::GetMetadata,
                         nullptr, "BaseVehicleManager"),
          ForcedMetadata("AIGuidanceContributor", &g_forcedCollisionAvoidanceProcessorClasses[0], &AIGuidanceContributor::GetMetadata),
          ForcedMetadata("CollisionAvoidanceProcessor", &g_forcedCollisionAvoidanceProcessorClasses[1], &CollisionAvoidanceProcessor::GetMetadata),
          ForcedMetadata("HighlightEvent", &g_forcedHighlightEventClasses[0], &HighlightEvent::GetMetadata),
          ForcedMetadata("HighlightBaseEventDetector::Params::HighlightCameraParams", &g_forcedHighlightEventDetectorsClasses[0], &HighlightBaseEventDetector::Params::HighlightCameraParams::GetMetadata),
          ForcedMetadata("HighlightBaseEventDetector::Params", &g_forcedHighlightEventDetectorsClasses[1], &HighlightBaseEventDetector::Params::GetMetadata),
          ForcedMetadata("HighlightRaceEventDetector::Params", &g_forcedHighlightEventDetectorsClasses[2], &HighlightRaceEventDetector::Params::GetMetadata),
          ForcedMetadata("HighlightVehicleEventDetector::Params", &g_forcedHighlightEventDetectorsClasses[3], &HighlightVehicleEventDetector::Params::GetMetadata),
          ForcedMetadata("HighlightBaseEventDetector", &g_forcedHighlightEventDetectorsClasses[4], &HighlightBaseEventDetector::GetMetadata),
          ForcedMetadata("HighlightRaceEventDetector", &g_forcedHighlightEventDetectorsClasses[5], &HighlightRaceEventDetector::GetMetadata),
          ForcedMetadata("HighlightVehicleEventDetector", &g_forcedHighlightEventDetectorsClasses[6], &HighlightVehicleEventDetector::GetMetadata),
          ForcedMetadata("HighlightEventDetector::Configuration::HighlightCameraParams", &g_forcedHighlightsDetectorClasses[0], &HighlightEventDetector::Configuration::HighlightCameraParams::GetMetadata,
                         nullptr, "HighlightCameraParams"),
          ForcedMetadata("HighlightEventDetector::Configuration", &g_forcedHighlightsDetectorClasses[1], &HighlightEventDetector::Configuration::GetMetadata),
          ForcedMetadata("FallEventDetector::Configuration", &g_forcedHighlightsDetectorClasses[2], &FallEventDetector::Configuration::GetMetadata),
          ForcedMetadata("OvertakeEventDetector::Configuration", &g_forcedHighlightsDetectorClasses[3], &OvertakeEventDetector::Configuration::GetMetadata),
          ForcedMetadata("RaceStartEventDetector::Configuration", &g_forcedHighlightsDetectorClasses[4], &RaceStartEventDetector::Configuration::GetMetadata),
          ForcedMetadata("RaceEndEventDetector::Configuration", &g_forcedHighlightsDetectorClasses[5], &RaceEndEventDetector::Configuration::GetMetadata),
          ForcedMetadata("HighlightEventDetector", &g_forcedHighlightsDetectorClasses[6], &HighlightEventDetector::GetMetadata),
          ForcedMetadata("FallEventDetector", &g_forcedHighlightsDetectorClasses[7], &FallEventDetector::GetMetadata),
          ForcedMetadata("OvertakeEventDetector", &g_forcedHighlightsDetectorClasses[8], &OvertakeEventDetector::GetMetadata),
          ForcedMetadata("RaceStartEventDetector", &g_forcedHighlightsDetectorClasses[9], &RaceStartEventDetector::GetMetadata),
          ForcedMetadata("RaceEndEventDetector", &g_forcedHighlightsDetectorClasses[10], &RaceEndEventDetector::GetMetadata),
          ForcedMetadata("HighlightConfiguration", &g_forcedHighlightsDetectorClasses[11], &HighlightConfiguration::GetMetadata),
          ForcedMetadata("HighlightsDetector::Params", &g_forcedHighlightsDetectorClasses[12], &HighlightsDetector::Params::GetMetadata,
                         nullptr, "HighlightsDetectorParams"),
          ForcedMetadata("HighlightsDetector", &g_forcedHighlightsDetectorClasses[13], &HighlightsDetector::GetMetadata),
          ForcedMetadata("HighlightsManager", &g_forcedHighlightsManagerClasses[0], &HighlightsManager::GetMetadata),
          ForcedMetadata("CZL_HvrPlayComponent", &g_forcedHvrPlayComponentClasses[0], &CZL_HvrPlayComponent::GetMetadata,
                         nullptr, "HvrPlayComponent"),
          ForcedMetadata("CZL_MotoXPlayComponent", &g_forcedMotoXPlayComponentClasses[0], &CZL_MotoXPlayComponent::GetMetadata),
          ForcedMetadata("CZL_PlayComponent", &g_forcedPlayComponentClasses[0], &CZL_PlayComponent::GetMetadata,
                         nullptr, "PlayComponent"),
          ForcedMetadata("PlayElement::Settings", &g_forcedPlayElementClasses[0], &PlayElement::Settings::GetMetadata,
                         nullptr, "PlayElementSettings"),
          ForcedMetadata("PlayElement::Params", &g_forcedPlayElementClasses[1], &PlayElement::Params::GetMetadata,
                         nullptr, "PlayElementParams"),
          ForcedMetadata("PlayElement", &g_forcedPlayElementClasses[2], &PlayElement::GetMetadata),
          ForcedMetadata("CZL_PlayManager", &g_forcedPlayManagerClasses[0], &CZL_PlayManager::GetMetadata),
          ForcedMetadata("CAbsRace::RaceEventParams", &g_forcedAbsRaceMetadataClasses[0], &CAbsRace::RaceEventParams::GetMetadata,
                         nullptr, "RaceEventParams"),
          ForcedMetadata("CAbsRace::VehicleEventParams", &g_forcedAbsRaceMetadataClasses[1], &CAbsRace::VehicleEventParams::GetMetadata,
                         nullptr, "VehicleEventParams"),
          ForcedMetadata("CAbsRace::EndLapEventParams", &g_forcedAbsRaceMetadataClasses[2], &CAbsRace::EndLapEventParams::GetMetadata,
                         nullptr, "EndLapEventParams"),
          ForcedMetadata("CAbsRace::CheckpointEventParams", &g_forcedAbsRaceMetadataClasses[3], &CAbsRace::CheckpointEventParams::GetMetadata,
                         nullptr, "CheckpointEventParams"),
          ForcedMetadata("CAbsRace::VehiclePairEventParams", &g_forcedAbsRaceMetadataClasses[4], &CAbsRace::VehiclePairEventParams::GetMetadata,
                         nullptr, "VehiclePairEventParams"),
          ForcedMetadata("CAbsRace", &g_forcedAbsRaceMetadataClasses[5], &CAbsRace::GetMetadata),
          ForcedMetadata("Checkpoints::Checkpoint", &g_forcedCheckpointsClasses[0], &Checkpoints::Checkpoint::GetMetadata),
          ForcedMetadata("Checkpoints::Segment", &g_forcedCheckpointsClasses[1], &Checkpoints::Segment::GetMetadata),
          ForcedMetadata("Checkpoints::TrackEntry", &g_forcedCheckpointsClasses[2], &Checkpoints::TrackEntry::GetMetadata),
          ForcedMetadata("Checkpoints", &g_forcedCheckpointsClasses[3], &Checkpoints::GetMetadata),
          ForcedMetadata("Marker", &g_forcedMarkersClasses[0], &Marker::GetMetadata),
          ForcedMetadata("MarkerSection", &g_forcedMarkersClasses[1], &MarkerSection::GetMetadata),
          ForcedMetadata("Markers", &g_forcedMarkersClasses[2], &Markers::GetMetadata),
          ForcedMetadata("BurningStart::Params", &g_forcedBurningStartClasses[0], &BurningStart::Params::GetMetadata,
                         nullptr, "BurningStartParams"),
          ForcedMetadata("BurningStart::BurningStartEventParams", &g_forcedBurningStartClasses[1], &BurningStart::BurningStartEventParams::GetMetadata),
          ForcedMetadata("BurningStart", &g_forcedBurningStartClasses[2], &BurningStart::GetMetadata),
          ForcedMetadata("CheckpointsCounter::Params", &g_forcedCheckpointsCounterClasses[0], &CheckpointsCounter::Params::GetMetadata,
                         nullptr, "CheckpointsCounterParams"),
          ForcedMetadata("CheckpointsCounter", &g_forcedCheckpointsCounterClasses[1], &CheckpointsCounter::GetMetadata),
          ForcedMetadata("CheckpointsCounter::CheckPointEventParams", &g_forcedCheckpointsCounterClasses[2], &CheckpointsCounter::CheckPointEventParams::GetMetadata,
                         nullptr, "CheckpointsEventParams"),
          ForcedMetadata("AnimPlayElement::Params", &g_forcedCheckpointsCounterClasses[3], &AnimPlayElement::Params::GetMetadata,
                         nullptr, "AnimPlayElementParams"),
          ForcedMetadata("AnimPlayElement", &g_forcedCheckpointsCounterClasses[4], &AnimPlayElement::GetMetadata),
          ForcedMetadata("EliminatorSettings", &g_forcedEliminatorClasses[0], &EliminatorSettings::GetMetadata),
          ForcedMetadata("EliminatorSettings::EliminationTranche", &g_forcedEliminatorClasses[1], &EliminatorSettings::EliminationTranche::GetMetadata,
                         nullptr, "EliminationTranche"),
          ForcedMetadata("Eliminator::Params", &g_forcedEliminatorClasses[2], &Eliminator::Params::GetMetadata,
                         nullptr, "EliminatorParams"),
          ForcedMetadata("Eliminator::EliminationEventParams", &g_forcedEliminatorClasses[3], &Eliminator::EliminationEventParams::GetMetadata,
                         nullptr, "EliminationParams"),
          ForcedMetadata("HoleShot", &g_forcedHoleShotClasses[0], &HoleShot::GetMetadata),
          ForcedMetadata("HoleShot::Params", &g_forcedHoleShotClasses[1], &HoleShot::Params::GetMetadata,
                         nullptr, "HoleShotParams"),
          ForcedMetadata("RunningStart::Params", &g_forcedHoleShotClasses[2], &RunningStart::Params::GetMetadata,
                         nullptr, "RunningStartParams"),
          ForcedMetadata("Respawn", &g_forcedRespawnClasses[0], &Respawn::GetMetadata),
          ForcedMetadata("Respawn::Params", &g_forcedRespawnClasses[1], &Respawn::Params::GetMetadata,
                         nullptr, "RespawnParams"),
          ForcedMetadata("OutOfTrackMessage", &g_forcedRespawnClasses[2], &OutOfTrackMessage::GetMetadata),
          ForcedMetadata("OutOfTrackMessage::Params", &g_forcedRespawnClasses[3], &OutOfTrackMessage::Params::GetMetadata,
                         nullptr, "OutOfTrackMessageParams"),
          ForcedMetadata("SkillsSettings", &g_forcedStaminaClasses[0], &SkillsSettings::GetMetadata),
          ForcedMetadata("Skills::Params", &g_forcedStaminaClasses[1], &Skills::Params::GetMetadata,
                         nullptr, "SkillsParams"),
          ForcedMetadata("Skills", &g_forcedStaminaClasses[2], &Skills::GetMetadata),
          ForcedMetadata("StaminaSettings", &g_forcedStaminaClasses[3], &StaminaSettings::GetMetadata),
          ForcedMetadata("Stamina::Params", &g_forcedStaminaClasses[4], &Stamina::Params::GetMetadata,
                         nullptr, "StaminaParams"),
          ForcedMetadata("Stamina::BonusParams", &g_forcedStaminaClasses[5], &Stamina::BonusParams::GetMetadata),
          ForcedMetadata("Stamina", &g_forcedStaminaClasses[6], &Stamina::GetMetadata),
          ForcedMetadata("Stamina::StaminaParams", &g_forcedStaminaClasses[7], &Stamina::StaminaParams::GetMetadata,
                         nullptr, "StaminaParams"),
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
          LogContext("/GAME/TRICKS", &TricksLog()),
          LogContext("/LIBS/FLINXPLAYER", &ZPlayerLog()),
          LogContext("/LIBS/FLINXPLAYER/DATA", &ZPlayerDataLog()),
          LogContext("/LIBS/FLINXPLAYER/DATA/SOUND", &ZPlayerSoundLog()),
          LogContext("/LIBS/FLINXPLAYER/NAVIGATION", &ZPlayerNavigationLog()),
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
          ForcedMetadata("CodriverComponent", &g_pCodriverComponentMetadata, &CodriverComponent::GetMetadata),
          ForcedMetadata("CodriverPacenotesController::AudioPacenoteDescriptor", &g_pAudioPacenoteDescriptorMetadata, &AudioPacenoteDescriptor::GetMetadata),
          ForcedMetadata("CodriverPacenotesController", &g_pCodriverPacenotesControllerMetadata, &CodriverPacenotesController::GetMetadata),
          ForcedMetadata("CZL_PaceNoteIcon", &g_pPaceNoteIconMetadata, &CZL_PaceNoteIcon::GetMetadata),
          ForcedMetadata("CodriverRaceController", &g_pCodriverRaceControllerMetadata, &CodriverRaceController::GetMetadata),
          ForcedMetadata("CodriverRaceController::Info", &g_pCodriverRaceControllerInfoMetadata, &CodriverRaceController::Info::GetMetadata),
          ForcedMetadata("CodriverSplitTimeController", &g_pCodriverSplitTimeControllerMetadata, &CodriverSplitTimeController::GetMetadata),
          ForcedMetadata("CodriverSplitTimeController::Info", &g_pCodriverSplitTimeControllerInfoMetadata, &CodriverSplitTimeController::Info::GetMetadata),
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
          ForcedMetadata("FallEventsLowSideEntry", &g_forcedAIParameterRecordClasses[0], &FallEventsLowSideEntry::GetMetadata,
                         nullptr, "LowSideEntry"),
          ForcedMetadata("CZL_AI_CollParameters", &g_forcedAIParameterRecordClasses[1], &CZL_AI_CollParameters::GetMetadata,
                         nullptr, "CollisionParameters"),
          ForcedMetadata("AIRubberbandPars", &g_forcedAIParameterRecordClasses[2], &AIRubberbandPars::GetMetadata),
          ForcedMetadata("AutoBrakePars", &g_forcedAIParameterRecordClasses[3], &AutoBrakePars::GetMetadata),
          ForcedMetadata("CustomRallyParams", &g_forcedAIParameterRecordClasses[4], &CustomRallyParams::GetMetadata),
          ForcedMetadata("AutoriderPars", &g_forcedAIParameterRecordClasses[5], &AutoriderPars::GetMetadata),
          ForcedMetadata("CounterSteerPars", &g_forcedAIParameterRecordClasses[6], &CounterSteerPars::GetMetadata),
          ForcedMetadata("RoadAlignmentPars", &g_forcedAIParameterRecordClasses[7], &RoadAlignmentPars::GetMetadata),
          ForcedMetadata("AvoidancePars", &g_forcedAIParameterRecordClasses[8], &AvoidancePars::GetMetadata),
          ForcedMetadata("AvoidanceParsSafeMode", &g_forcedAIParameterRecordClasses[9], &AvoidanceParsSafeMode::GetMetadata),
          ForcedMetadata("RiderAnimationParams", &g_forcedAIParameterRecordClasses[10], &RiderAnimationParams::GetMetadata),
          ForcedMetadata("QualifyingBehaviourParams", &g_forcedAIParameterRecordClasses[11], &QualifyingBehaviourParams::GetMetadata),
          ForcedMetadata("FallEvents", &g_forcedAIParameterRecordClasses[12], &FallEvents::GetMetadata),
          ForcedMetadata("WarmUpLapParams", &g_forcedAIParameterRecordClasses[13], &WarmUpLapParams::GetMetadata),
          ForcedMetadata("AI_TargetDistance", &g_forcedAIParameterRecordClasses[14], &AI_TargetDistance::GetMetadata),
          ForcedMetadata("ExtraBehavioursParams", &g_forcedAIParameterRecordClasses[15], &ExtraBehavioursParams::GetMetadata),
          ForcedMetadata("FollowStartSplineParam", &g_forcedAIParameterRecordClasses[16], &FollowStartSplineParam::GetMetadata),
          ForcedMetadata("TrelmoNewParams", &g_forcedAIParameterRecordClasses[17], &TrelmoNewParams::GetMetadata),
          ForcedMetadata("SZL_AIPerformanceModifier", &g_forcedAITuningRecordClasses[0], &SZL_AIPerformanceModifier::GetMetadata),
          ForcedMetadata("CAIPerformanceModifiersSet", &g_forcedAITuningRecordClasses[1], &CAIPerformanceModifiersSet::GetMetadata),
          ForcedMetadata("SZL_AIJumpSpeedInfo", &g_forcedAITuningRecordClasses[2], &SZL_AIJumpSpeedInfo::GetMetadata,
                         nullptr, "CAIJumpSpeedInfo"),
          ForcedMetadata("CAIJumpSpeedInfo", &g_forcedAITuningRecordClasses[3], &CAIJumpSpeedInfo::GetMetadata),
          ForcedMetadata("DriverFavouriteTrack", &g_forcedAITuningRecordClasses[4], &DriverFavouriteTrack::GetMetadata,
                         nullptr, "FavouriteTrack"),
          ForcedMetadata("Driver_AIConfig", &g_forcedAITuningRecordClasses[5], &Driver_AIConfig::GetMetadata),
          ForcedMetadata("AIDebugInfo", &g_forcedAITuningRecordClasses[6], &AIDebugInfo::GetMetadata),
          ForcedMetadata("CZL_PhysicsComponent", &g_forcedZL_PhysicsComponentClasses[0], &CZL_PhysicsComponent::GetMetadata,
                         nullptr, "PhysicsComponent"),
          ForcedMetadata("CZL_BaseVehicle", &g_forcedZL_BaseVehicleClasses[0], &CZL_BaseVehicle::GetMetadata),
          ForcedMetadata("Physics::BraskBikeInputHandler::Properties", &g_forcedBraskBikeInputHandlerClasses[0], &Physics::BraskBikeInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::BraskBikeInputHandler", &g_forcedBraskBikeInputHandlerClasses[1], &Physics::BraskBikeInputHandler::GetMetadata),
          ForcedMetadata("Physics::BraskHandlebarInputHandler::Properties", &g_forcedBraskHandlebarInputHandlerClasses[0], &Physics::BraskHandlebarInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::BraskHandlebarInputHandler", &g_forcedBraskHandlebarInputHandlerClasses[1], &Physics::BraskHandlebarInputHandler::GetMetadata),
          ForcedMetadata("Physics::TarvexBikeInputHandler::Properties", &g_forcedTarvexBikeInputHandlerClasses[0], &Physics::TarvexBikeInputHandler::Properties::GetMetadata),
          ForcedMetadata("Physics::TarvexBikeInputHandler", &g_forcedTarvexBikeInputHandlerClasses[1], &Physics::TarvexBikeInputHandler::GetMetadata),
      }};
  // The reference points to the static object, so repeated calls give the same address and need no
  // copy. It stays valid until static destruction at program exit, and code that runs during that
  // phase must not rely on it. Through this const reference the caller can read the table but not
  // add rows.
  return table;
}

}  // namespace Registrations

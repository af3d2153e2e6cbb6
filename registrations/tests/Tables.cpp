/*
 * Lists, area by area, what the program's start-up objects are expected to have put in place:
 * class metadata, class and object identifiers, log contexts, pools, locks, singletons and
 * registry entries. Each table function builds one static table on its first call and hands out
 * that same object afterwards. A row mostly pairs a text with the address of a live object or of a
 * getter, so whoever walks a table can look at the real thing. Pool rows carry a counting
 * callback, and registry rows go through two views that list the keys and build a trial object.
 * The first call of a table also runs accessors and reads pointers, so it belongs after the
 * start-up objects have run.
 */
#include "Tables.h"

#include "app/director/DirectorAutomation.h"
#include "cameralib/Behaviour.h"
#include "cameralib/BehaviourEnums.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraPieceRecords.h"
#include "cameralib/CameraSet.h"
#include "cameralib/FunctionalDependency.h"
#include "cameralib/GlobalSettings.h"
#include "cameralib/SplineParameterSpecializer.h"
#include "cameralib/TrackBehaviours.h"
#include "cameralib/KeyFramedFunction.h"
#include "cameralib/ShakeBehaviours.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/tracks/TimedCameras.h"
#include "cameralib/cameras/OnBikeCameras.h"
#include "cameralib/cameras/GameCameraPieces.h"
#include "cameralib/afx/AfxBehaviours.h"
#include "cameralib/tv/OldTvCameras.h"
#include "cameralib/race/CrashEffectBehaviour.h"
#include "cameralib/race/ObjectFocuserCamBehav.h"
#include "cameralib/race/PhotoModeExtraEffectBehaviour.h"
#include "cameralib/race/FinishlineCamera.h"
#include "cameralib/race/RaceCameraBehaviours.h"
#include "cameralib/race/RiderHeadCamera.h"
#include "cameralib/race/SemaphoreCamera.h"
#include "cameralib/cameras/EventCameras.h"
#include "cameralib/cameras/StillCamera.h"
#include "cameralib/cameras/PanCamera.h"
#include "cameralib/cameras/PlaylistCamera.h"
#include "cameralib/cameras/SimpleAnimatedCamera.h"
#include "cameralib/FramingBehaviours.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/TargetProvider.h"
#include "db/DataBaseMng.h"
#include "gclib/overprint/OverprintDataSource.h"
#include "hud/overprint3d/Overprint3dMetadata.h"
#include "gclib/overprint/OverprintIndicatorBehaviours.h"
#include "gclib/overprint/OverprintAnchorBehaviours.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"
#include "screens/race/ZE_OverprintDataSource.h"
#include "screens/race/ScreenMudBehaviour.h"
#include "screens/race/ScrubOverprintBehaviour.h"
#include "screens/race/ScrubResultBehaviour.h"
#include "screens/race/ZEPulseBehaviour.h"
#include "screens/race/ZESelectedBehaviour.h"
#include "collidables/BreakableObjectsProcessor.h"
#include "collidables/ClothManager.h"
#include "collidables/GfxClothGroup.h"
#include "collidables/GrassManager.h"
#include "collidables/DeformableSkeleton.h"
#include "collidables/DeformableSkeletonManager.h"
#include "collidables/DeformableSkeletonVehicleElement.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"
#include "flow/automation/AutomationAction.h"
#include "flow/automation/AutomationEvent.h"
#include "flow/fsm/FSMState.h"
#include "flow/layers/LayerManager.h"
#include "genericlib/conditions/GenericCondition.h"
#include "genericlib/CriticalSectionLock.h"
#include "genericlib/BaseLogContexts.h"
#include "genericlib/descriptors/Descriptor.h"
#include "genericlib/descriptors/DescriptorFactory.h"
#include "genericlib/descriptors/PropertyData.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/IObject.h"
#include "genericlib/events/EventParams.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/ClassIDMetadata.h"
#include "genericlib/meta/IndexedIdentifiableObject.h"
#include "genericlib/modules/DataQueryModule.h"
#include "genericlib/modules/DataRegistryModule.h"
#include "genericlib/modules/IModule.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "genericlib/qa/QALog.h"
#include "kiv/core/LogContext.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/world/VegetationParam.h"
#include "renderlib/world/WorldConfigXml.h"
#include "renderlib/world/WorldSettings.h"
#include "kiv/core/Hash.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageBehaviour.h"
#include "ui/pages/PageManger.h"
#include "ui/pages/ResourceDictionary.h"
#include "ui/render/VertexManager.h"
#include "ui/widgets/BitmapWidget.h"
#include "ui/widgets/ComboWidget.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/GaugeWidget.h"
#include "ui/widgets/Layout.h"
#include "ui/widgets/MetaContainer.h"
#include "ui/widgets/PageLayerMetadata.h"
#include "ui/widgets/SplineWidgets.h"
#include "ui/widgets/StreamLayout.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/WidgetBehaviour.h"
#include "ui/behaviours/WidgetBehaviours.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/world/RenderFunctions.h"
#include "replay/PositionEventParam.h"
#include "replay/RaceRecordables.h"
#include "replay/Recordable.h"
#include "replay/RecordingPolicy.h"
#include "replay/ReplayElement.h"
#include "replay/ReplayMetadata.h"
#include "replay/ReplaySettings.h"
#include "replay/StateBuffer.h"
#include "replay/VehicleReplay.h"
#include "savesystem/SaveSystemIds.h"
#include "widgets/DataFiller.h"
#include "screens/online/OL_CheckpointBehaviour.h"
#include "screens/online/OL_FlagsBehaviour.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/behaviours/Interpolation.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/OldButton.h"
#include "widgets/controls/FillBar.h"
#include "widgets/behaviours/ActionsTransformationBehaviour.h"
#include "widgets/behaviours/GridNavigationBehaviour.h"
#include "widgets/behaviours/NavFocusBehaviour.h"
#include "widgets/behaviours/NavigationBehaviour.h"
#include "widgets/behaviours/SetPropertyBehaviour.h"
#include "widgets/behaviours/TextEntryResolver.h"
#include "widgets/behaviours/TooltipValuesBehaviour.h"
#include "widgets/behaviours/ButtonControlBehaviour.h"
#include "widgets/controls/List.h"
#include "widgets/controls/Progress.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/TextureLoader.h"
#include "widgets/controls/Time.h"
#include "widgets/descriptors/PageDescriptors.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/controls/VideoPlayer.h"
#include "widgets/behaviours/RangeValueBehaviour.h"
#include "widgets/plugins/Plugin.h"
#include "widgets/views/View.h"
#include "flow/states/DefaultState.h"
#include "flow/states/ProceedState.h"
#include "flow/states/StateBehaviour.h"
#include "modules/states/EnableOnlineErrorState.h"
#include "modules/states/OnlineLeaveMatchState.h"
#include "modules/states/OnlineQuickJoinSessionState.h"
#include "online/behaviours/OL_ChallengesStateBehaviour.h"
#include "online/behaviours/OL_CheckProfileStateBehaviour.h"
#include "online/behaviours/OL_ResetVotingStateBehaviour.h"

// Kept pointers that their units define without a header declaration.
extern KIV::Metadata::Class* g_pGenericConditionMetadata;
// These lines only declare; the storage lives in the unit that defines the pointer. The type has
// to stay exactly KIV::Metadata::Class*, because C++ does not oblige the compiler or linker to
// report a variable declared with different types in two units. If a header comes to declare one
// of them as well, the repeated declaration does no harm as long as the types agree.
extern KIV::Metadata::Class* g_pGenericQueryConditionMetadata;
// A further reflected class takes three steps in this file: include the header that declares its
// GetMetadata, declare its kept pointer in this block unless a header already does, and add a row
// to the table of its area. The pointers of ClassID and Utils::IndexedIdentifiableObject, for
// example, are used in the base table without a declaration here because an included header
// supplies it.
extern KIV::Metadata::Class* g_pGenericCompositeConditionMetadata;
// The three logical operators are the conditions whose rows carry a second name: "Not", "And" and
// "Or". The plain, query and composite conditions are listed under their class names alone, so a
// new operator should be checked for a short name of its own before its row is copied from one of
// those.
extern KIV::Metadata::Class* g_pNotGenericConditionMetadata;
extern KIV::Metadata::Class* g_pAndGenericConditionMetadata;
extern KIV::Metadata::Class* g_pOrGenericConditionMetadata;
// The order of the declarations has no effect; the order of the rows is set inside each table.
// PropertyData, for example, is declared below the event parameters here, yet its row in the base
// table stands before the one for Descriptor.
extern KIV::Metadata::Class* g_pDescriptorMetadata;
extern KIV::Metadata::Class* g_pEventRegistryMetadata;
// Belongs to the nested type EventRegistry::EventNode, not to the registry. Its row spells the
// nesting in the first name and runs the two words together as "EventRegistryEventNode" in the
// second.
extern KIV::Metadata::Class* g_pEventRegistryEventNodeMetadata;
// The real, vector, string and id parameters have their rows in the base table. PositionEventParam
// is listed with the replay classes instead, and its pointer comes from a header, so it is not
// declared in this block.
extern KIV::Metadata::Class* g_pRealEventParamsMetadata;
extern KIV::Metadata::Class* g_pVectorEventParamsMetadata;
extern KIV::Metadata::Class* g_pStringEventParamsMetadata;
extern KIV::Metadata::Class* g_pIdEventParamsMetadata;
extern KIV::Metadata::Class* g_pPropertyDataMetadata;
// From this line down to g_pGfxClothManagerParamsMetadata the pointers are used by the race table.
// They share one type, so a row that joins a pointer to the GetMetadata of a different class still
// compiles; the pairing has to be checked by eye when rows are copied.
extern KIV::Metadata::Class* g_pDynamicProcessorParametersMetadata;
extern KIV::Metadata::Class* g_pBreakableObjectsSettingsMetadata;
extern KIV::Metadata::Class* g_pBreakableObjectsProcessorMetadata;
// The class lives in namespace PhysicsAnimators but its pointer is at global scope. The scope of
// the class therefore says nothing about the scope of the pointer: moving this line into the
// namespace would declare another variable, and taking its address in the table would then fail to
// link.
extern KIV::Metadata::Class* g_pDeformableSkeletonMetadata;
// Three settings types with similar names have a pointer each. This one is for
// PhysicsAnimators::DeformableSkeleton::Settings; the other two are for
// DeformableSkeletonPool::Settings and DeformableSkeletonManager::Settings, which lie outside that
// namespace.
extern KIV::Metadata::Class* g_pDeformableSkeletonSettingsMetadata;
extern KIV::Metadata::Class* g_pDeformableSkeletonVehicleElementMetadata;
// Goes with the Properties type nested in DeformableSkeletonVehicleElement. The element and its
// properties are reflected separately, so each needs a pointer and a row.
extern KIV::Metadata::Class* g_pDeformableSkeletonVehicleElementPropertiesMetadata;
// Paired with PhysicsAnimators::DeformableManager, although the row's name is plain
// "DeformableManager". It is a different class from DeformableSkeletonManager further down, which
// is at global scope and has its own pointer.
extern KIV::Metadata::Class* g_pDeformableManagerMetadata;
// The pool accounts for three rows: its Settings, its SkeletonEntry and the pool class. The rows
// of the two nested types use names written without "::", as in "DeformableSkeletonPoolSettings",
// so a search for the C++ spelling of the name finds the getter but not the row's text.
extern KIV::Metadata::Class* g_pDeformableSkeletonPoolSettingsMetadata;
extern KIV::Metadata::Class* g_pDeformableSkeletonPoolSkeletonEntryMetadata;
extern KIV::Metadata::Class* g_pDeformableSkeletonPoolMetadata;
// Neither the pointer nor the row's name mentions the owner of this type: the getter beside it is
// DeformableSkeletonManager::Settings::GetMetadata. The text "DeformableObjectsProcessorSettings"
// is the name listed for it, so it should not be changed to follow the C++ class.
extern KIV::Metadata::Class* g_pDeformableObjectsProcessorSettingsMetadata;
extern KIV::Metadata::Class* g_pDeformableSkeletonManagerMetadata;
// The three cloth pointers leave out the class that encloses their types. They belong to
// AttachPointsPair, ClothProperties and ClothDictionary, which are nested in
// PhysicsAnimators::ClothManager, and their rows do spell out that full path.
extern KIV::Metadata::Class* g_pClothAttachPointsPairMetadata;
extern KIV::Metadata::Class* g_pClothPropertiesMetadata;
extern KIV::Metadata::Class* g_pClothDictionaryMetadata;
// GrassManagerProperties is a class beside GrassManager in PhysicsAnimators, not one nested in it,
// which is why its getter has no GrassManager:: in front. Both rows drop the namespace from their
// names.
extern KIV::Metadata::Class* g_pGrassManagerPropertiesMetadata;
extern KIV::Metadata::Class* g_pGrassManagerMetadata;
extern KIV::Metadata::Class* g_pGfxClothGroupParamsMetadata;
extern KIV::Metadata::Class* g_pGfxClothManagerParamsMetadata;
// The pointers from here to the opening of namespace RenderLib are used by the cameras table. They
// stand at global scope while the classes are in cameralib. This one belongs to
// CZL_Behaviour::SZL_Params, whose second name is simply "Behaviour".
extern KIV::Metadata::Class* g_pBehaviourParamsMetadata;
// CZL_CameraReferenceSet has two reflected types. This pointer is for a single SZL_Reference, with
// the second name "CameraReference"; g_pCameraReferenceSetRecordMetadata below is for the
// SZL_Params of the set.
extern KIV::Metadata::Class* g_pCameraReferenceMetadata;
// Unlike most of its neighbours, CZL_BehaviourManagerParams is a class in its own right and not an
// SZL_Params nested in another class, so its second name is the class name without the namespace.
extern KIV::Metadata::Class* g_pBehaviourManagerParamsMetadata;
// The smorzer rows show the commonest form of second name in the cameras table: the namespace
// stays, and the "::" before SZL_Params is dropped. CZL_BehavSmorzer::SZL_Params thus becomes
// "cameralib::CZL_BehavSmorzerSZL_Params". The missing separator is part of the text and has to be
// kept.
extern KIV::Metadata::Class* g_pBehavSmorzerParamsMetadata;
extern KIV::Metadata::Class* g_pBehavScreenSpaceSmorzerParamsMetadata;
extern KIV::Metadata::Class* g_pBehavAngularSmorzerParamsMetadata;
extern KIV::Metadata::Class* g_pBehavLinearSmorzerParamsMetadata;
extern KIV::Metadata::Class* g_pBehavInterestSmorzerParamsMetadata;
extern KIV::Metadata::Class* g_pBehavAnticipationParamsMetadata;
// CZL_RealTvBehaviour appears in three rows: its SZL_Params here, its TargetInfo on the next line,
// and the behaviour class through g_pRealTvBehaviourMetadata further down. Only the last of these
// has the bare second name "RealTvBehaviour".
extern KIV::Metadata::Class* g_pRealTvBehaviourParamsMetadata;
extern KIV::Metadata::Class* g_pRealTvBehaviourTargetInfoMetadata;
// The base provider's parameters have the short second name "TargetProvider", while the Ze and
// matrix providers below use the long form with the namespace and "SZL_Params" run on to the class
// name.
extern KIV::Metadata::Class* g_pTargetProviderParamsMetadata;
extern KIV::Metadata::Class* g_pTargetProviderZeParamsMetadata;
extern KIV::Metadata::Class* g_pMatrixTargetProviderParamsMetadata;
// For cameras and camera sets the pointer names say "Record" where the C++ type is SZL_Params:
// this one goes with CZL_Camera::SZL_Params, listed as "Camera". For behaviours the same kind of
// nested type is called "Params" in the pointer's name.
extern KIV::Metadata::Class* g_pCameraRecordMetadata;
extern KIV::Metadata::Class* g_pCameraSetRecordMetadata;
extern KIV::Metadata::Class* g_pCameraReferenceSetRecordMetadata;
// FileList and FileCamera are nested in CZL_CameraSet next to its SZL_Params. Their second names
// drop the set altogether, leaving just "FileList" and "FileCamera".
extern KIV::Metadata::Class* g_pCameraFileListMetadata;
extern KIV::Metadata::Class* g_pFileCameraMetadata;
// Three variants of the camera set follow, and their second names do not share a form: the timed
// and playlist sets use the long spelling ending in SZL_Params, while the spline set is plain
// "SplineCameraSet".
extern KIV::Metadata::Class* g_pTimedCameraSetRecordMetadata;
extern KIV::Metadata::Class* g_pPlaylistSetRecordMetadata;
extern KIV::Metadata::Class* g_pSplineCameraSetRecordMetadata;
// Three timed types must be kept apart: the set above is CZL_TimedCameraSet, this is the single
// CZL_TimedCamera, and g_pTimedCamBehaviourParamsMetadata near the end of the block is for
// CZL_TimedCamBehaviour. Each pointer is for the SZL_Params of its class.
extern KIV::Metadata::Class* g_pTimedCameraRecordMetadata;
extern KIV::Metadata::Class* g_pVcrPlayerCameraRecordMetadata;
extern KIV::Metadata::Class* g_pSplineAttachedCameraRecordMetadata;
// SemaphoreCamera, like FinishlineCamera and RiderHeadCamera, has no CZL_ prefix in its C++ name.
// The second names of these three are the bare class names, without "SZL_Params".
extern KIV::Metadata::Class* g_pSemaphoreCameraRecordMetadata;
extern KIV::Metadata::Class* g_pFallCameraRecordMetadata;
extern KIV::Metadata::Class* g_pPlx2001FallCameraRecordMetadata;
extern KIV::Metadata::Class* g_pCelebrationCameraRecordMetadata;
extern KIV::Metadata::Class* g_pStillCameraRecordMetadata;
extern KIV::Metadata::Class* g_pPanCameraRecordMetadata;
extern KIV::Metadata::Class* g_pPlaylistCameraRecordMetadata;
extern KIV::Metadata::Class* g_pSimpleAnimatedCameraRecordMetadata;
// Two levels deep: State is nested in FinishlineCamera::SZL_Params, and the second name
// "FinishlineCameraState" leaves the middle level out. The enclosing parameters have the next
// pointer.
extern KIV::Metadata::Class* g_pFinishlineCameraStateMetadata;
extern KIV::Metadata::Class* g_pFinishlineCameraRecordMetadata;
extern KIV::Metadata::Class* g_pRiderHeadCameraRecordMetadata;
// Both the parameters and the behaviour class of CZL_HelmetCamBehav are reflected, so the names
// differ by the word Params alone. Swapping the two pointers between their rows would compile,
// because both have the same type.
extern KIV::Metadata::Class* g_pHelmetCamBehavParamsMetadata;
extern KIV::Metadata::Class* g_pHelmetCamBehavMetadata;
// The row for this type begins with "MultipleTargetsCamBehaviour" and no namespace, even though
// the getter is in cameralib. The rows for CrashEffectBehaviour and PhotoModeExtraEffectBehaviour
// do the same, while CZL_ObjectFocuserCamBehav between them keeps its "cameralib::".
extern KIV::Metadata::Class* g_pMultipleTargetsParamsMetadata;
extern KIV::Metadata::Class* g_pCrashEffectParamsMetadata;
extern KIV::Metadata::Class* g_pObjectFocuserCamBehavParamsMetadata;
extern KIV::Metadata::Class* g_pPhotoModeExtraEffectParamsMetadata;
extern KIV::Metadata::Class* g_pRealTvBehaviourMetadata;
// Belongs to the Parameter type inside CZL_AfxCorrectionBehaviour::SZL_Params; the line below is
// for the enclosing SZL_Params. The inner one is listed with the second name
// "AfxCorrectionBehaviourParameter", which mentions neither SZL_Params nor the namespace.
extern KIV::Metadata::Class* g_pAfxCorrectionParameterMetadata;
extern KIV::Metadata::Class* g_pAfxCorrectionBehaviourParamsMetadata;
extern KIV::Metadata::Class* g_pAfxModifierParamsMetadata;
extern KIV::Metadata::Class* g_pOldTvCameraRecordMetadata;
extern KIV::Metadata::Class* g_pOldTvCameraSetRecordMetadata;
// The manager's SZL_Params and the Entry nested in it are two rows. Their second names differ in
// form as well: the first keeps "cameralib::", the second is "CZL_CameraMngSZL_ParamsEntry", with
// the namespace and both inner separators gone.
extern KIV::Metadata::Class* g_pCameraManagerRecordMetadata;
extern KIV::Metadata::Class* g_pCameraManagerEntryMetadata;
// Three neighbouring names that are easily confused: Rules is for SZL_SmoothTransitionRuleSet,
// Rule for a single SZL_SmoothTransitionRule, and the last for SZL_SmoothTransition. All three
// types are nested in CZL_CameraMng.
extern KIV::Metadata::Class* g_pSmoothTransitionRulesMetadata;
extern KIV::Metadata::Class* g_pSmoothTransitionRuleMetadata;
extern KIV::Metadata::Class* g_pSmoothTransitionMetadata;
// This is CZL_CameraMng::CameraSwitchParams, with the second name "cameralibCameraSwitchParams".
// The behaviour CZL_BehavCameraSwitch has parameters of its own, kept in
// g_pBehavCameraSwitchParamsMetadata.
extern KIV::Metadata::Class* g_pCameraSwitchParamsMetadata;
extern KIV::Metadata::Class* g_pCameraDataMetadata;
// Describes one Wave nested in CZL_BehavWaveEffect. The parameters of the effect are a separate
// record with its own pointer, g_pBehavWaveEffectParamsMetadata, further down.
extern KIV::Metadata::Class* g_pBehavWaveEffectWaveMetadata;
// The row's name places this type inside CZL_InternalCamera::SZL_Params as SZL_Vibration, but the
// getter is taken from cameralib::InternalCameraVibration. To find the code behind the row, follow
// the getter and not the text.
extern KIV::Metadata::Class* g_pInternalCameraVibrationMetadata;
// Another case where the text and the C++ type differ: the row says
// CZL_Plx2001Camera::PositionData and the getter is that of cameralib::Plx2001CameraPositionData.
extern KIV::Metadata::Class* g_pPlx2001PositionDataMetadata;
extern KIV::Metadata::Class* g_pGameCameraRecordMetadata;
// CZL_GameCamera has two parameter types. The second name for SZL_Params is
// "cameralib::CZL_GameCameraSZL_Params", without the inner separator, while the one for
// SZL_ModelParams keeps it and equals the first name. The two must not be made alike.
extern KIV::Metadata::Class* g_pGameCameraModelParamsMetadata;
extern KIV::Metadata::Class* g_pPlx2001CameraRecordMetadata;
extern KIV::Metadata::Class* g_pInternalCameraRecordMetadata;
extern KIV::Metadata::Class* g_pPhysicCockpitCameraRecordMetadata;
extern KIV::Metadata::Class* g_pRearCameraRecordMetadata;
// A third form of second name: "CZL_FunctionalDependency::SZL_Params" drops the namespace and
// keeps the inner "::". CZL_NoiseFunction below follows it.
extern KIV::Metadata::Class* g_pFunctionalDependencyParamsMetadata;
// The three input types give the same full text, namespace and separators included, as both first
// and second name, for instance "cameralib::CZL_Input::SZL_Params".
extern KIV::Metadata::Class* g_pCameraInputParamsMetadata;
extern KIV::Metadata::Class* g_pCameraExtendedInputParamsMetadata;
// The pointer says Toggle, but the class and both texts of its row are spelled CZL_ToogleInput.
// The strings have to keep that spelling as long as the row is to name that class.
extern KIV::Metadata::Class* g_pCameraToggleInputParamsMetadata;
extern KIV::Metadata::Class* g_pBehavLandingShakeParamsMetadata;
extern KIV::Metadata::Class* g_pBehavTargetNoiseParamsMetadata;
extern KIV::Metadata::Class* g_pBehavVibrationParamsMetadata;
// Focal sequence and export parameters are listed as members of CZL_SplineTVCamera, yet their
// getters belong to the free-standing types SplineTVCameraFocalSequence and
// SplineTVCameraExportParams in cameralib.
extern KIV::Metadata::Class* g_pFocalSequenceMetadata;
extern KIV::Metadata::Class* g_pSplineTVExportParamsMetadata;
// SpecialCollisionRange is nested in SplineParameterSpecializer, whose own pointer is on the next
// line. The range's second name is "CamSpecialCollisionRange", which does not mention the
// specializer.
extern KIV::Metadata::Class* g_pSpecialCollisionRangeMetadata;
extern KIV::Metadata::Class* g_pSplineParameterSpecializerMetadata;
// Listed as CZL_PlaylistCamera::SZL_TrackParams, with the getter of
// cameralib::PlaylistCameraTrackParams. The camera's own SZL_Params is a different record, held by
// g_pPlaylistCameraRecordMetadata.
extern KIV::Metadata::Class* g_pPlaylistTrackParamsMetadata;
// The row puts this key frame under CZL_OldTvCamera::SZL_Params as SZL_KeyFrame; the C++ type is
// cameralib::TvCameraKeyFrame, and the second name follows the C++ type.
extern KIV::Metadata::Class* g_pTvCameraKeyFrameMetadata;
extern KIV::Metadata::Class* g_pPanCameraItemMetadata;
extern KIV::Metadata::Class* g_pNoiseFunctionParamsMetadata;
// These two are the KeyFrame types nested in KeyFramedFunction_GVector3 and
// KeyFramedFunction_GReal. The functions that contain them have the pointers without "Key" at the
// end, g_pKeyFramedVectorMetadata and g_pKeyFramedRealMetadata. The key frames' second names join
// class and type with an underscore.
extern KIV::Metadata::Class* g_pKeyFramedVectorKeyMetadata;
extern KIV::Metadata::Class* g_pKeyFramedRealKeyMetadata;
extern KIV::Metadata::Class* g_pBehavProximityShakerParamsMetadata;
extern KIV::Metadata::Class* g_pBehavWaveEffectParamsMetadata;
// Stands for the Settings type nested in CZL_GlobalSettings. Its second name, "CamGlobalSettings",
// contains neither the prefix nor the nested type's name.
extern KIV::Metadata::Class* g_pCamGlobalSettingsMetadata;
// CompoundDependencyParams is a type directly in cameralib, with no enclosing dependency class, so
// it does not follow the SZL_Params pattern of g_pFunctionalDependencyParamsMetadata.
extern KIV::Metadata::Class* g_pCompoundDependencyParamsMetadata;
extern KIV::Metadata::Class* g_pBehavShakeParamsMetadata;
extern KIV::Metadata::Class* g_pKeyFramedVectorMetadata;
extern KIV::Metadata::Class* g_pKeyFramedRealMetadata;
// The collision behaviours here each have parameters of their own and so a pointer and a row each;
// a variant such as the photo-mode one is not covered by the row of CZL_BehavCollision.
extern KIV::Metadata::Class* g_pBehavCollisionParamsMetadata;
extern KIV::Metadata::Class* g_pBehavNearRectCollisionParamsMetadata;
extern KIV::Metadata::Class* g_pBehavPhotoModeCollisionParamsMetadata;
extern KIV::Metadata::Class* g_pBellEdgeEllipseCollisionParamsMetadata;
extern KIV::Metadata::Class* g_pBehavObstacleReactorParamsMetadata;
extern KIV::Metadata::Class* g_pNearplaneAdjusterParamsMetadata;
extern KIV::Metadata::Class* g_pBehavAutoFocalParamsMetadata;
extern KIV::Metadata::Class* g_pBehavSpeedToFocalParamsMetadata;
extern KIV::Metadata::Class* g_pBehavQuickWatchParamsMetadata;
extern KIV::Metadata::Class* g_pBehav2DQuickWatchParamsMetadata;
// The second name of this row is "CZL_DirAlignCamBehav": the class alone, with its prefix but with
// neither the namespace nor "SZL_Params". The quick-watch rows just before it use the long form.
extern KIV::Metadata::Class* g_pDirAlignCamBehavParamsMetadata;
extern KIV::Metadata::Class* g_pBehavConstantRotationParamsMetadata;
extern KIV::Metadata::Class* g_pBehavExtraFocalParamsMetadata;
extern KIV::Metadata::Class* g_pBehavZoomParamsMetadata;
extern KIV::Metadata::Class* g_pBehavReplayZoomParamsMetadata;
extern KIV::Metadata::Class* g_pBehavRotationParamsMetadata;
extern KIV::Metadata::Class* g_pBehavRollParamsMetadata;
extern KIV::Metadata::Class* g_pBehavMoverParamsMetadata;
extern KIV::Metadata::Class* g_pBehavCameraModifierParamsMetadata;
// The three animation behaviours are listed by short words: "AnimOffset", "AnimPosition" and
// "AnimZoom". Their second names drop the namespace, the CZL_Behav prefix and SZL_Params, so they
// cannot be worked out from the rows around them.
extern KIV::Metadata::Class* g_pBehavAnimOffsetParamsMetadata;
extern KIV::Metadata::Class* g_pBehavAnimPositionParamsMetadata;
extern KIV::Metadata::Class* g_pBehavAnimZoomParamsMetadata;
// For the behaviour CZL_BehavVcrPlayer, with the second name "BehavVcrPlayer". The camera
// CZL_VcrPlayerCamera is another class, and its record is held by
// g_pVcrPlayerCameraRecordMetadata.
extern KIV::Metadata::Class* g_pBehavVcrPlayerParamsMetadata;
extern KIV::Metadata::Class* g_pExternalSetBehavParamsMetadata;
extern KIV::Metadata::Class* g_pCamReferencerBehavParamsMetadata;
extern KIV::Metadata::Class* g_pTimedCamBehaviourParamsMetadata;
extern KIV::Metadata::Class* g_pBehavCameraSwitchParamsMetadata;
extern KIV::Metadata::Class* g_pBehavRecorderParamsMetadata;

namespace RenderLib {
// These pointers are defined inside RenderLib, so they have to be declared inside it too. Declared
// at global scope, the same name would mean a different variable, and the RenderLib::g_p...
// expressions in the rendering table would not compile.
extern KIV::Metadata::Class* g_pCubeEnvMappingPerformanceDataMetadata;
// The class is SFramerateRecovery; the pointer's name leaves out the leading S, while both texts
// of the row keep it. SWaterSimulation is treated the same way in its pointer, but its row gives
// no second name.
extern KIV::Metadata::Class* g_pFramerateRecoveryMetadata;
extern KIV::Metadata::Class* g_pGrassPerformanceSettingsMetadata;
extern KIV::Metadata::Class* g_pLODPerformanceSettingsMetadata;
extern KIV::Metadata::Class* g_pWaterSimulationMetadata;
extern KIV::Metadata::Class* g_pEnvPerformanceDataMetadata;
// The six types from here to WorldXmlConfig are spelled with a small s in front and XML behind.
// Their second names drop both: sRenderStateXML is listed as "RenderState" and
// sWorldRenderSectionXML as "WorldRenderSection".
extern KIV::Metadata::Class* g_pRenderStateXMLMetadata;
extern KIV::Metadata::Class* g_pGlobalMipmapBiasXMLMetadata;
extern KIV::Metadata::Class* g_pWorldRenderSectionXMLMetadata;
// Dropping prefix and suffix is not enough for this one: sRenderSectionNameXML has the second name
// "WorldRenderSectionName", with a "World" its class lacks. The next one goes the other way, from
// sWorldSceneXML to just "Scene".
extern KIV::Metadata::Class* g_pRenderSectionNameXMLMetadata;
extern KIV::Metadata::Class* g_pWorldSceneXMLMetadata;
extern KIV::Metadata::Class* g_pWorldXmlConfigXMLMetadata;
extern KIV::Metadata::Class* g_pDirtTransferFunctionMetadata;
extern KIV::Metadata::Class* g_pMorphParamMetadata;
extern KIV::Metadata::Class* g_pDirtParametersMetadata;
extern KIV::Metadata::Class* g_pCrewDirtParamMetadata;
// The Env pointers from here to the per-vertex fog are for structures nested in SceneEnvSettings;
// this one is for SceneEnvSettings::SCamera. Env_PerformanceData above is not among them, as it
// stands directly in RenderLib. Their rows use the full nested path and give no second name.
extern KIV::Metadata::Class* g_pEnvCameraMetadata;
extern KIV::Metadata::Class* g_pEnvSkyMetadata;
extern KIV::Metadata::Class* g_pEnvDynamicSkyMetadata;
extern KIV::Metadata::Class* g_pEnvOutlineMetadata;
extern KIV::Metadata::Class* g_pEnvShadowParamsMetadata;
extern KIV::Metadata::Class* g_pEnvAfxSettingsMetadata;
extern KIV::Metadata::Class* g_pEnvDynamicReflectionMetadata;
extern KIV::Metadata::Class* g_pEnvWindSettingsMetadata;
// The type behind this pointer is SceneEnvSettings::SPerVertexFogSettings; the word Settings is
// missing from the pointer's name.
extern KIV::Metadata::Class* g_pEnvPerVertexFogMetadata;
// The enclosing SceneEnvSettings has a row as well, placed after the rows of its nested structures
// in the rendering table.
extern KIV::Metadata::Class* g_pSceneEnvSettingsMetadata;
// VegetationParam is listed with the second name "Vegetation". Its nested TreeModelParam, on the
// next line, keeps its own name there but loses the enclosing class.
extern KIV::Metadata::Class* g_pVegetationParamMetadata;
extern KIV::Metadata::Class* g_pTreeModelParamMetadata;
extern KIV::Metadata::Class* g_pAmbientDiffuseSettingsMetadata;
extern KIV::Metadata::Class* g_pMaterialWorldSettingMetadata;
// For SHeightmapDeformationSettings the second name is "RenderLib::Deformation". It is the one
// second name in the rendering table that still carries the namespace, so it should not be
// shortened to match its neighbours.
extern KIV::Metadata::Class* g_pHeightmapDeformationSettingsMetadata;
extern KIV::Metadata::Class* g_pWorldHeightmapSettingsMetadata;
// The spelling WorldLigh is that of the class, the pointer and both texts of the row. Changing it
// in one place alone would break either the build or the pairing of the row with its class.
extern KIV::Metadata::Class* g_pWorldLighSettingsMetadata;
extern KIV::Metadata::Class* g_pWorldSettingMetadata;
extern KIV::Metadata::Class* g_pWorldSettingContainerMetadata;
}  // namespace RenderLib

namespace Registrations {

namespace {

// The counts of a pool of lists sharing entries, read from the pool its getter answers.
template <class P>
std::function<bool(int*, int*)> ListPoolCounts(P* (*getter)()) {
  // The getter is captured by value, so the callback stays usable after ListPoolCounts has
  // returned. It asks for the pool anew at each count instead of holding a pointer taken when the
  // table was built. P is deduced from the getter, which lets this one template serve the observer
  // pool and both state-machine pools although their types may differ.
  return [getter](int* lists, int* entries) {
    // The pool stays the property of whoever stands behind the getter; the callback only reads two
    // counts from it and keeps nothing between calls.
    P* pool = getter();
    // False means that no counts could be taken: the getter answered null, or the pool is there
    // but has not been created. Neither output has been written in that case, so the caller must
    // not read them. The null test has to come first, because || stops there and IsCreated() is
    // then not called through a null pointer.
    if (pool == nullptr || !pool->IsCreated()) return false;
    *lists = pool->GetListCount();
    *entries = pool->GetEntryCount();
    // True says that both outputs were filled, not that they are above zero. A created pool
    // reporting 0 lists and 0 entries is a success with two zeros, which a caller can tell apart
    // from a pool that is absent.
    return true;
  };
}

// Nothing is mounted in this program, so every head and record of the archive pool is free.
bool FilePoolCounts(int* heads, int* records) {
  *heads = FilePool::Instance().GetFreeHeadCount();
  *records = FilePool::Instance().GetFreeRecordCount();
  // There is no failing case here, unlike in ListPoolCounts: Instance() gives a reference, so
  // there is no null to test. The outputs are filled with heads first and records second, and both
  // are counts of free items. Code that mounted an archive before the count would therefore see
  // smaller numbers.
  return true;
}

}  // namespace

// Gathers the rows of the general library: conditions, descriptors, event parameters, module
// classes, save-system identifiers, log contexts, pools, settings and the file-layer locks. The
// callback lock's row differs from the other three by a final true. That lock is initialised at
// its first use, as the start-up tests expect, while the archive, archive-list and reader-pool
// locks are ready before main begins.
const Table& BaseTable() {
  // Being local, the table is built at the first call and not together with the namespace-scope
  // objects of the program. The order in which those are built across units is not fixed, and a
  // table among them might take addresses or call accessors too early. Since C++11 the language
  // also makes sure that two threads calling at once build it one time only.
  static const Table table{
      "base",
      {
          ForcedMetadata("ClassID", &g_pClassIDMetadata, &ClassID::GetMetadata),
          ForcedMetadata("GenericCondition", &g_pGenericConditionMetadata, &GenericCondition::GetMetadata),
          ForcedMetadata("GenericQueryCondition", &g_pGenericQueryConditionMetadata,
                         &GenericQueryCondition::GetMetadata),
          ForcedMetadata("GenericCompositeCondition", &g_pGenericCompositeConditionMetadata,
                         &GenericCompositeCondition::GetMetadata),
          ForcedMetadata("NotGenericCondition", &g_pNotGenericConditionMetadata, &NotGenericCondition::GetMetadata,
                         nullptr, "Not"),
          ForcedMetadata("AndGenericCondition", &g_pAndGenericConditionMetadata, &AndGenericCondition::GetMetadata,
                         nullptr, "And"),
          ForcedMetadata("OrGenericCondition", &g_pOrGenericConditionMetadata, &OrGenericCondition::GetMetadata,
                         nullptr, "Or"),
          ForcedMetadata("Utils::IndexedIdentifiableObject", &g_pIndexedIdentifiableObjectMetadata,
                         &Utils::IndexedIdentifiableObject::GetMetadata),
          ForcedMetadata("PropertyData", &g_pPropertyDataMetadata, &PropertyData::GetMetadata),
          ForcedMetadata("Descriptor", &g_pDescriptorMetadata, &Descriptor::GetMetadata),
          ForcedMetadata("EventRegistry", &g_pEventRegistryMetadata, &EventRegistry::GetMetadata),
          ForcedMetadata("EventRegistry::EventNode", &g_pEventRegistryEventNodeMetadata,
                         &EventRegistry::EventNode::GetMetadata, nullptr, "EventRegistryEventNode"),
          ForcedMetadata("RealEventParams", &g_pRealEventParamsMetadata, &RealEventParams::GetMetadata),
          ForcedMetadata("VectorEventParams", &g_pVectorEventParamsMetadata, &VectorEventParams::GetMetadata),
          ForcedMetadata("StringEventParams", &g_pStringEventParamsMetadata, &StringEventParams::GetMetadata),
          ForcedMetadata("IdEventParams", &g_pIdEventParamsMetadata, &IdEventParams::GetMetadata),

          ClassIdentifier("IModule", &IModule::s_ClassID, {nullptr}),
          ClassIdentifier("IDataQueryModule", &IDataQueryModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("IDataRegistryModule", &IDataRegistryModule::s_ClassID, {&IModule::s_ClassID}),
          ClassIdentifier("DataQueryModule", &DataQueryModule2::s_ClassID,
                          {&IModule::s_ClassID, &IDataQueryModule::s_ClassID}),
          ClassIdentifier("DataRegistryModule", &DataRegistyModule::s_ClassID, {&IDataRegistryModule::s_ClassID}),

          Identifier("WAITING_RESPONSE", &SaveSystem::Ids::WAITING_RESPONSE),
          Identifier("CLOSING_RESPONSE", &SaveSystem::Ids::CLOSING_RESPONSE),
          Identifier("CLOSED_RESPONSE", &SaveSystem::Ids::CLOSED_RESPONSE),

          Identifier("DEFAULT_CONTENT", &DB::DefaultContentId()),

          String("[Unknown]", &ModulePathText),

          LogContext("/DESCRIPTORS", &DescriptorsLog()),
          LogContext("/DLC/GENERIC_CONTENT", &GenericContentLog()),
          LogContext("/DB/QueryCondition", &QueryConditionLog()),
          LogContext("/SMALL_OBJECT_ALLOCATOR", &SmallObjectAllocatorLog()),
          LogContext("/LIBS/IOLIB", &IoLibLog()),
          LogContext("/LIBS/EVENT_REGISTRY", &EventRegistryLog()),
          LogContext("/GAME_MEMORY_STATS", &GameMemoryStatsLog()),

          Pool("FixedPool", IObject::GetObserverPool(), 128, 256, ListPoolCounts(&IObject::GetObserverPool)),
          Pool("FilePool", &FilePool::Instance(), 11, 20000, &FilePoolCounts),

          Singleton("debug INI", &DebugIni),
          Singleton("QA INI", &QASettingsIni),
          Singleton("start time", &ProgramStartTime),

          Lock("file layer archive lock", &g_FileLayerArchiveLock),
          Lock("file layer archive-list lock", &g_FileLayerArchiveListLock),
          Lock("file layer reader-pool lock", &g_FileLayerReaderPoolLock),
          Lock("file layer callback lock", &g_FileLayerCallbackLock, true),
      }};
  // Class rows name parents by the address of the parent's ClassID, not by text. DataQueryModule
  // lists two, IModule and IDataQueryModule, and the latter has IModule as its own parent, so
  // IModule is reached both directly and through the interface. DataRegistryModule lists just
  // IDataRegistryModule. The C++ names behind these two rows are DataQueryModule2 and
  // DataRegistyModule.
  return table;
}

// Holds the rows of the program shell: the name of the main archive and the automation classes.
// The two automation roots, event and action, are each followed further down by a class derived
// from them.
const Table& ShellTable() {
  // A class without a parent is written with an explicit {nullptr}, as AutomationEvent and
  // AutomationAction are. AutomationStateEvent then points at AutomationEvent and
  // AutomationTransitionAction at AutomationAction, so following the parents from either derived
  // class ends after one step at a root.
  static const Table table{
      "shell",
      {
          String("data.mix", &MainArchiveName),
          ClassIdentifier("AutomationEvent", &AutomationEvent::s_ClassID, {nullptr}),
          ClassIdentifier("AutomationAction", &AutomationAction::s_ClassID, {nullptr}),
          ClassIdentifier("AutomationStateEvent", &AutomationStateEvent::s_ClassID, {&AutomationEvent::s_ClassID}),
          ClassIdentifier("AutomationTransitionAction", &AutomationTransitionAction::s_ClassID,
                          {&AutomationAction::s_ClassID}),
      }};
  // The reference is to the static object, so callers may keep it, or pointers to its rows, for as
  // long as the program runs; the table is const and is not changed after it has been built.
  return table;
}

// The menu pages' rows (video options, photo-mode saving) join with those pages.
const Table& MenusTable() {
  // Each pool row uses its getter in two ways. The call GetFSMTransitionPool() runs while the
  // table is built and gives the row its pool, whereas &GetFSMTransitionPool inside ListPoolCounts
  // is only stored and called later, when the counts are wanted. Both must name the same getter,
  // or the row would describe one pool and count another; the two pools differ in name by little.
  static const Table table{
      "menus",
      {
          Pool("state transition lists", GetFSMTransitionPool(), 1024, 3072, ListPoolCounts(&GetFSMTransitionPool)),
          Pool("state entry lists", GetFSMStateListPool(), 150, 1024, ListPoolCounts(&GetFSMStateListPool)),
          // Nothing here calls the getter: the manager is there because its start-up object made it.
          Singleton("layer manager", Layers::g_pLayerManager),
          // The online flow's states and state behaviours that the menu machine creates by class.
          ClassIdentifier("OnlineLeaveMatchState", &OnlineLeaveMatchState::s_ClassID, {&DefaultState::s_ClassID}),
          ClassIdentifier("OnlineQuickJoinSessionState", &OnlineQuickJoinSessionState::s_ClassID,
                          {&DefaultState::s_ClassID}),
          ClassIdentifier("EnableOnlineErrorState", &EnableOnlineErrorState::s_ClassID, {&ProceedState::s_ClassID}),
          ClassIdentifier("OL_CheckProfileStateBehaviour", &OL_CheckProfileStateBehaviour::s_ClassID,
                          {&StateBehaviour::s_ClassID}),
          ClassIdentifier("OL_ResetVotingStateBehaviour", &OL_ResetVotingStateBehaviour::s_ClassID,
                          {&StateBehaviour::s_ClassID}),
          ClassIdentifier("OL_ChallengesStateBehaviour", &OL_ChallengesStateBehaviour::s_ClassID,
                          {&StateBehaviour::s_ClassID}),
      }};
  // The parents of the online classes are referred to but have no rows of their own in this table.
  // OnlineLeaveMatchState and OnlineQuickJoinSessionState come from DefaultState,
  // EnableOnlineErrorState from ProceedState, and the three OL_ behaviours from StateBehaviour.
  // When one of those classes changes its base, the address in its row has to change with it.
  return table;
}

// The race unit: race elements, challenges and the collidable objects. The collidable objects'
// processors and settings the track files name by class.
const Table& RaceTable() {
  // This table consists of forced-metadata rows alone. Each passes the address of the kept
  // pointer, not its value, so the row shows what the pointer holds when it is read and not what
  // it held while the table was being built. The getter is passed by address too and is not called
  // in this function, which leaves it to the reader of the row when to run it.
  static const Table table{
      "race",
      {
          ForcedMetadata("PhysicsAnimators::DeformableSkeleton", &g_pDeformableSkeletonMetadata,
                         &PhysicsAnimators::DeformableSkeleton::GetMetadata),
          ForcedMetadata("PhysicsAnimators::DeformableSkeleton::Settings", &g_pDeformableSkeletonSettingsMetadata,
                         &PhysicsAnimators::DeformableSkeleton::Settings::GetMetadata),
          ForcedMetadata("PhysicsAnimators::DeformableSkeletonVehicleElement",
                         &g_pDeformableSkeletonVehicleElementMetadata,
                         &PhysicsAnimators::DeformableSkeletonVehicleElement::GetMetadata),
          ForcedMetadata("PhysicsAnimators::DeformableSkeletonVehicleElement::Properties",
                         &g_pDeformableSkeletonVehicleElementPropertiesMetadata,
                         &PhysicsAnimators::DeformableSkeletonVehicleElement::Properties::GetMetadata),
          ForcedMetadata("PhysicsAnimators::ClothManager::AttachPointsPair", &g_pClothAttachPointsPairMetadata,
                         &PhysicsAnimators::ClothManager::AttachPointsPair::GetMetadata),
          ForcedMetadata("PhysicsAnimators::ClothManager::ClothProperties", &g_pClothPropertiesMetadata,
                         &PhysicsAnimators::ClothManager::ClothProperties::GetMetadata),
          ForcedMetadata("PhysicsAnimators::ClothManager::ClothDictionary", &g_pClothDictionaryMetadata,
                         &PhysicsAnimators::ClothManager::ClothDictionary::GetMetadata),
          ForcedMetadata("DeformableManager", &g_pDeformableManagerMetadata,
                         &PhysicsAnimators::DeformableManager::GetMetadata),
          ForcedMetadata("GrassManagerProperties", &g_pGrassManagerPropertiesMetadata,
                         &PhysicsAnimators::GrassManagerProperties::GetMetadata),
          ForcedMetadata("GrassManager", &g_pGrassManagerMetadata, &PhysicsAnimators::GrassManager::GetMetadata),
          ForcedMetadata("GfxClothManagerParams", &g_pGfxClothGroupParamsMetadata, &GfxClothGroup::Params::GetMetadata),
          ForcedMetadata("GfxClothManagerParams", &g_pGfxClothManagerParamsMetadata, &GfxClothManager::Params::GetMetadata),
          ForcedMetadata("DeformableObjectsProcessorSettings", &g_pDeformableObjectsProcessorSettingsMetadata,
                         &DeformableSkeletonManager::Settings::GetMetadata),
          ForcedMetadata("DeformableSkeletonManager", &g_pDeformableSkeletonManagerMetadata,
                         &DeformableSkeletonManager::GetMetadata),
          ForcedMetadata("DeformableSkeletonPoolSettings", &g_pDeformableSkeletonPoolSettingsMetadata,
                         &DeformableSkeletonPool::Settings::GetMetadata),
          ForcedMetadata("DeformableSkeletonPoolSkeletonEntry", &g_pDeformableSkeletonPoolSkeletonEntryMetadata,
                         &DeformableSkeletonPool::SkeletonEntry::GetMetadata),
          ForcedMetadata("DeformableSkeletonPool", &g_pDeformableSkeletonPoolMetadata, &DeformableSkeletonPool::GetMetadata),
          ForcedMetadata("DynamicProcessorParameters", &g_pDynamicProcessorParametersMetadata,
                         &DynamicProcessorParameters::GetMetadata),
          ForcedMetadata("BreakableObjectsSettings", &g_pBreakableObjectsSettingsMetadata,
                         &BreakableObjectsSettings::GetMetadata),
          ForcedMetadata("BreakableObjectsProcessor", &g_pBreakableObjectsProcessorMetadata,
                         &BreakableObjectsProcessor::GetMetadata),
      }};
  // The rows give three arguments and no second name. Classes from PhysicsAnimators mostly appear
  // with their full path, but the deformable manager and the two grass classes appear without it,
  // so the text of a row cannot be formed from its getter by rule.
  return table;
}

namespace {

// Presents the registry of render functions through two plain callbacks, one that lists the keys
// and one that builds an object for a key and reports its class id. Rows can then refer to this
// registry and to the plug-in registry through the same RegistryView type, although the objects
// behind them are created and given up in different ways.
const RegistryView& RenderFunctionView() {
  using Registry = RenderLib::RenderFunctionRegistry;
  // Static because rows store the address of this view: FunctionRow passes &RenderFunctionView()
  // on, and a view that ended with the call would leave those rows pointing at nothing. The
  // lambdas need no capture, as Registry is a type name and Instance() is called inside them each
  // time.
  static const RegistryView view{
      "render functions",
      [] {
        // The registry's keys are unsigned int, and the view widens them to 64 bits. Widening an
        // unsigned value adds zeros above it, so a key 0x00000007 is listed as 0x0000000000000007
        // and loses nothing on the way back.
        std::vector<std::uint64_t> keys;
        // The vector is a local captured by reference, so ForEach has to make its calls before it
        // returns and must not keep the callback. The creator is left unnamed because only the key
        // is wanted; listing the keys builds no objects.
        Registry::Instance().ForEach([&](unsigned int k, Registry::Creator) { keys.push_back(k); });
        // The keys come in the order in which ForEach visited them, without sorting. If it visits
        // nothing, the result is an empty vector and not an error.
        return keys;
      },
      [](std::uint64_t key, std::uint64_t* reported) {
        // The cast keeps the low 32 bits. That is exact for keys taken from the list above, but a
        // larger value would be folded onto another key: 0x100000007 would ask for 7. Callers
        // should pass only keys that fit in an unsigned int.
        RenderLib::IRenderFunction* function = Registry::Instance().Create(static_cast<unsigned int>(key));
        // A null result is passed on as false, and *reported keeps whatever the caller had in it.
        // There is no object to give up on this path.
        if (function == nullptr) return false;
        *reported = function->GetClassId();
        // The class id is read before this call, because the object may be gone once its reference
        // has been released. Render functions are given up through Release() and must not be
        // deleted here, in contrast to the plug-ins in the view below.
        function->Release();
        // By now the trial object has been handed back and only its id is left with the caller, so
        // asking for the same key repeatedly does not pile up render functions held by this view.
        return true;
      }};
  return view;
}

// The counterpart for the plug-ins of render sections. It has the same two callbacks as the view
// of render functions, so a change to what the callbacks promise, such as leaving *reported alone
// on failure, has to be made in both.
const RegistryView& PlugInView() {
  using Registry = RenderLib::PlugInRegistry;
  // Kept static for the same reason as the other view: the "Presort", "Sort" and "RealtimePresort"
  // rows hold its address. The text "render-section plug-ins" tells the two views apart where only
  // a view is at hand.
  static const RegistryView view{
      "render-section plug-ins",
      [] {
        // A fresh vector is filled at each call, so the list reflects the registry at that moment
        // and not at the time the view was first used.
        std::vector<std::uint64_t> keys;
        // Here Registry means PlugInRegistry; each view function has its own local alias of that
        // name. Swapping the alias alone would not turn one view into the other, since the
        // creating callback also depends on the type of the object and on how it is destroyed.
        Registry::Instance().ForEach([&](unsigned int k, Registry::Creator) { keys.push_back(k); });
        return keys;
      },
      [](std::uint64_t key, std::uint64_t* reported) {
        // The same narrowing as for render functions, with one of the table's keys as an example:
        // 0xd6ac0f59 is held as 0x00000000d6ac0f59 in 64 bits, and the cast gives 0xd6ac0f59
        // again.
        RenderLib::CWRSPlugInInterface* plugIn = Registry::Instance().Create(static_cast<unsigned int>(key));
        // Nothing is built for a key that Create answers with null, so the callback leaves before
        // reading a class id through the pointer.
        if (plugIn == nullptr) return false;
        *reported = plugIn->GetClassId();
        // The plug-in made by Create is owned by this callback and destroyed with delete. As it is
        // deleted through the interface type, that type needs a virtual destructor for any derived
        // plug-in. The id must have been copied to *reported first, as plugIn no longer points at
        // an object after this line.
        delete plugIn;
        // Success means that a plug-in was built and asked for its id. Whether that id is the
        // expected one is not judged here; it is left to whoever holds the row with the expected
        // numbers.
        return true;
      }};
  return view;
}

// Makes the row of a render function from its name alone. It spares the table from writing out
// numbers, and it ties the row to the exact text: another spelling hashes to another value and
// would look for another entry. The names passed in are string literals, which last for the whole
// run, so the row may hold on to the pointer.
Row FunctionRow(const char* name) {
  // The same hash is given twice, for the key under which the function is registered and for the
  // class id it reports when built. Both are 32-bit values, in keeping with the unsigned int keys
  // of the registry. A function whose class id differed from its key would need a direct
  // Registration call with two different numbers.
  return Registration(&RenderFunctionView(), name, KIV::Hash32(name), KIV::Hash32(name));
}

}  // namespace

// The world renderer's render functions and section plug-ins that world configurations name (the
// game world's own render functions among them).
const Table& ReplayTable() {
  // Lists the reflected classes of the replay system. Its pointers are not declared at the top of
  // this file, because the included headers declare them, in namespace Replay beside the classes.
  // PositionEventParam is the exception: the class and its pointer are both at global scope.
  static const Table table{
      "replay",
      {
          ForcedMetadata("PositionEventParam", &g_pPositionEventParamMetadata, &PositionEventParam::GetMetadata),
          ForcedMetadata("Replay::BaseVehicleManagerReplay", &Replay::g_pBaseVehicleManagerReplayMetadata, &Replay::BaseVehicleManagerReplay::GetMetadata),
          ForcedMetadata("Replay::CarSkeletonReplay", &Replay::g_pCarSkeletonReplayMetadata, &Replay::CarSkeletonReplay::GetMetadata),
          ForcedMetadata("Replay::ComposedPolicy", &Replay::g_pComposedPolicyMetadata, &Replay::ComposedPolicy::GetMetadata),
          ForcedMetadata("Replay::ConstantFrameRateElementProperties", &Replay::g_pConstantFrameRateElementPropertiesMetadata, &Replay::ConstantFrameRateElementProperties::GetMetadata),
          ForcedMetadata("Replay::ConstantFrameRatePolicy", &Replay::g_pConstantFrameRatePolicyMetadata, &Replay::ConstantFrameRatePolicy::GetMetadata),
          ForcedMetadata("Replay::ControllerInputReplay", &Replay::g_pControllerInputReplayMetadata, &Replay::ControllerInputReplay::GetMetadata),
          ForcedMetadata("Replay::DynamicsReplay", &Replay::g_pDynamicsReplayMetadata, &Replay::DynamicsReplay::GetMetadata),
          ForcedMetadata("Replay::GraphicsReplay", &Replay::g_pGraphicsReplayMetadata, &Replay::GraphicsReplay::GetMetadata),
          ForcedMetadata("Replay::HighlightReplayElementProperties", &Replay::g_pHighlightReplayElementPropertiesMetadata, &Replay::HighlightReplayElementProperties::GetMetadata),
          ForcedMetadata("Replay::ObjectsReplay", &Replay::g_pObjectsReplayMetadata, &Replay::ObjectsReplay::GetMetadata),
          ForcedMetadata("Replay::OnChangePolicy", &Replay::g_pOnChangePolicyMetadata, &Replay::OnChangePolicy::GetMetadata),
          ForcedMetadata("Replay::OnImpulsePolicy", &Replay::g_pOnImpulsePolicyMetadata, &Replay::OnImpulsePolicy::GetMetadata),
          ForcedMetadata("Replay::PolicyAnd", &Replay::g_pPolicyAndMetadata, &Replay::PolicyAnd::GetMetadata),
          ForcedMetadata("Replay::PolicyOperator", &Replay::g_pPolicyOperatorMetadata, &Replay::PolicyOperator::GetMetadata),
          ForcedMetadata("Replay::PolicyOr", &Replay::g_pPolicyOrMetadata, &Replay::PolicyOr::GetMetadata),
          ForcedMetadata("Replay::RaceEventPolicy", &Replay::g_pRaceEventPolicyMetadata, &Replay::RaceEventPolicy::GetMetadata),
          ForcedMetadata("Replay::RaceStateReplay", &Replay::g_pRaceStateReplayMetadata, &Replay::RaceStateReplay::GetMetadata),
          ForcedMetadata("Replay::RawDataReplay", &Replay::g_pRawDataReplayMetadata, &Replay::RawDataReplay::GetMetadata),
          ForcedMetadata("Replay::RawDataStateBuffer", &Replay::g_pRawDataStateBufferMetadata, &Replay::RawDataStateBuffer::GetMetadata),
          ForcedMetadata("Replay::RealismSettingsReplay", &Replay::g_pRealismSettingsReplayMetadata, &Replay::RealismSettingsReplay::GetMetadata),
          ForcedMetadata("Replay::Recordable", &Replay::g_pRecordableMetadata, &Replay::Recordable::GetMetadata),
          ForcedMetadata("Replay::RecordingPolicy", &Replay::g_pRecordingPolicyMetadata, &Replay::RecordingPolicy::GetMetadata),
          ForcedMetadata("Replay::ReplayControllerProperties", &Replay::g_pReplayControllerPropertiesMetadata, &Replay::ReplayControllerProperties::GetMetadata),
          ForcedMetadata("Replay::ReplayElement", &Replay::g_pReplayElementMetadata, &Replay::ReplayElement::GetMetadata),
          ForcedMetadata("Replay::ReplayElementProperties", &Replay::g_pReplayElementPropertiesMetadata, &Replay::ReplayElementProperties::GetMetadata),
          ForcedMetadata("ReplaySettings", &Replay::g_pReplaySettingsMetadata, &Replay::ReplaySettings::GetMetadata),
          ForcedMetadata("Replay::RunLengthReplayElementProperties", &Replay::g_pRunLengthReplayElementPropertiesMetadata, &Replay::RunLengthReplayElementProperties::GetMetadata),
          ForcedMetadata("Replay::StateBuffer", &Replay::g_pStateBufferMetadata, &Replay::StateBuffer::GetMetadata),
          ForcedMetadata("Replay::VariableFrameRateElementProperties", &Replay::g_pVariableFrameRateElementPropertiesMetadata, &Replay::VariableFrameRateElementProperties::GetMetadata),
      },
  };
  // After the event parameter, the rows run in alphabetical order of the class names, so the order
  // says nothing about inheritance or about which class has to be built first. "ReplaySettings" is
  // the one row of a Replay class whose text has no "Replay::" in front, although its pointer and
  // getter have it.
  return table;
}

// Combines two kinds of evidence for the world renderer: entries that must be found in the
// render-function and plug-in registries, and metadata of the classes that hold its settings. The
// registry rows are looked up by number through the two views above, the metadata rows by pointer
// and getter.
const Table& RenderingTable() {
  // Render functions go through FunctionRow and get their numbers from their names. The three
  // plug-in rows spell out a number instead and give it twice, so correcting one means changing
  // both copies. Editing the text of a plug-in row does not alter which entry it refers to,
  // whereas editing the text of a function row does.
  static const Table table{
      "rendering",
      {
          FunctionRow("InvalidateAllTextureBlits"),
          FunctionRow("LastBeforeAfterFX"),
          FunctionRow("ParticleToTexturePrerender"),
          FunctionRow("ParticleToTexturePostRender"),
          FunctionRow("PreStaticRender"),
          FunctionRow("PostStaticRender"),
          FunctionRow("PreWholeRender"),
          FunctionRow("PostWholeRender"),
          FunctionRow("FillAlphaMask"),
          Registration(&PlugInView(), "Presort", 0xd6ac0f59u, 0xd6ac0f59u),
          Registration(&PlugInView(), "Sort", 0x2633c9f0u, 0x2633c9f0u),
          Registration(&PlugInView(), "RealtimePresort", 0x9c36841bu, 0x9c36841bu),
          ForcedMetadata("RenderLib::CubeEnvMappingPerformanceData", &RenderLib::g_pCubeEnvMappingPerformanceDataMetadata,
                         &RenderLib::CubeEnvMappingPerformanceData::GetMetadata, nullptr, "CubeEnvMappingPerformanceData"),
          ForcedMetadata("RenderLib::SFramerateRecovery", &RenderLib::g_pFramerateRecoveryMetadata,
                         &RenderLib::SFramerateRecovery::GetMetadata, nullptr, "SFramerateRecovery"),
          ForcedMetadata("RenderLib::GrassPerformanceSettings", &RenderLib::g_pGrassPerformanceSettingsMetadata,
                         &RenderLib::GrassPerformanceSettings::GetMetadata, nullptr, "GrassPerformanceSettings"),
          ForcedMetadata("RenderLib::LODPerformanceSettings", &RenderLib::g_pLODPerformanceSettingsMetadata,
                         &RenderLib::LODPerformanceSettings::GetMetadata, nullptr, "LODPerformanceSettings"),
          ForcedMetadata("RenderLib::SWaterSimulation", &RenderLib::g_pWaterSimulationMetadata,
                         &RenderLib::SWaterSimulation::GetMetadata),
          ForcedMetadata("RenderLib::Env_PerformanceData", &RenderLib::g_pEnvPerformanceDataMetadata,
                         &RenderLib::Env_PerformanceData::GetMetadata, nullptr, "Env_PerformanceData"),
          ForcedMetadata("RenderLib::sRenderStateXML", &RenderLib::g_pRenderStateXMLMetadata,
                         &RenderLib::sRenderStateXML::GetMetadata, nullptr, "RenderState"),
          ForcedMetadata("RenderLib::sGlobalMipmapBiasXML", &RenderLib::g_pGlobalMipmapBiasXMLMetadata,
                         &RenderLib::sGlobalMipmapBiasXML::GetMetadata, nullptr, "GlobalMipmapBias"),
          ForcedMetadata("RenderLib::sWorldRenderSectionXML", &RenderLib::g_pWorldRenderSectionXMLMetadata,
                         &RenderLib::sWorldRenderSectionXML::GetMetadata, nullptr, "WorldRenderSection"),
          ForcedMetadata("RenderLib::sRenderSectionNameXML", &RenderLib::g_pRenderSectionNameXMLMetadata,
                         &RenderLib::sRenderSectionNameXML::GetMetadata, nullptr, "WorldRenderSectionName"),
          ForcedMetadata("RenderLib::sWorldSceneXML", &RenderLib::g_pWorldSceneXMLMetadata,
                         &RenderLib::sWorldSceneXML::GetMetadata, nullptr, "Scene"),
          ForcedMetadata("RenderLib::sWorldXmlConfigXML", &RenderLib::g_pWorldXmlConfigXMLMetadata,
                         &RenderLib::sWorldXmlConfigXML::GetMetadata, nullptr, "WorldXmlConfig"),
          ForcedMetadata("RenderLib::DirtTransferFunction", &RenderLib::g_pDirtTransferFunctionMetadata,
                         &RenderLib::DirtTransferFunction::GetMetadata, nullptr, "DirtTransferFunction"),
          ForcedMetadata("RenderLib::MorphParam", &RenderLib::g_pMorphParamMetadata,
                         &RenderLib::MorphParam::GetMetadata, nullptr, "MorphParam"),
          ForcedMetadata("RenderLib::DirtParameters", &RenderLib::g_pDirtParametersMetadata,
                         &RenderLib::DirtParameters::GetMetadata, nullptr, "DirtParameters"),
          ForcedMetadata("RenderLib::CrewDirtParam", &RenderLib::g_pCrewDirtParamMetadata,
                         &RenderLib::CrewDirtParam::GetMetadata, nullptr, "CrewDirtParam"),
          ForcedMetadata("RenderLib::SceneEnvSettings::SCamera", &RenderLib::g_pEnvCameraMetadata,
                         &RenderLib::SceneEnvSettings::SCamera::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings::SSky", &RenderLib::g_pEnvSkyMetadata,
                         &RenderLib::SceneEnvSettings::SSky::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings::SDynamicSky", &RenderLib::g_pEnvDynamicSkyMetadata,
                         &RenderLib::SceneEnvSettings::SDynamicSky::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings::SOutline", &RenderLib::g_pEnvOutlineMetadata,
                         &RenderLib::SceneEnvSettings::SOutline::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings::SShadowParams", &RenderLib::g_pEnvShadowParamsMetadata,
                         &RenderLib::SceneEnvSettings::SShadowParams::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings::SAfxSettings", &RenderLib::g_pEnvAfxSettingsMetadata,
                         &RenderLib::SceneEnvSettings::SAfxSettings::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings::SDynamicReflection", &RenderLib::g_pEnvDynamicReflectionMetadata,
                         &RenderLib::SceneEnvSettings::SDynamicReflection::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings::SWindSettings", &RenderLib::g_pEnvWindSettingsMetadata,
                         &RenderLib::SceneEnvSettings::SWindSettings::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings::SPerVertexFogSettings", &RenderLib::g_pEnvPerVertexFogMetadata,
                         &RenderLib::SceneEnvSettings::SPerVertexFogSettings::GetMetadata),
          ForcedMetadata("RenderLib::SceneEnvSettings", &RenderLib::g_pSceneEnvSettingsMetadata,
                         &RenderLib::SceneEnvSettings::GetMetadata),
          ForcedMetadata("RenderLib::VegetationParam", &RenderLib::g_pVegetationParamMetadata,
                         &RenderLib::VegetationParam::GetMetadata, nullptr, "Vegetation"),
          ForcedMetadata("RenderLib::VegetationParam::TreeModelParam", &RenderLib::g_pTreeModelParamMetadata,
                         &RenderLib::VegetationParam::TreeModelParam::GetMetadata, nullptr, "TreeModelParam"),
          ForcedMetadata("RenderLib::AmbientDiffuseSettings", &RenderLib::g_pAmbientDiffuseSettingsMetadata,
                         &RenderLib::AmbientDiffuseSettings::GetMetadata, nullptr, "AmbientDiffuseSettings"),
          ForcedMetadata("RenderLib::MaterialWorldSetting", &RenderLib::g_pMaterialWorldSettingMetadata,
                         &RenderLib::MaterialWorldSetting::GetMetadata, nullptr, "MaterialWorldSetting"),
          ForcedMetadata("RenderLib::SHeightmapDeformationSettings", &RenderLib::g_pHeightmapDeformationSettingsMetadata,
                         &RenderLib::SHeightmapDeformationSettings::GetMetadata, nullptr, "RenderLib::Deformation"),
          ForcedMetadata("RenderLib::WorldHeightmapSettings", &RenderLib::g_pWorldHeightmapSettingsMetadata,
                         &RenderLib::WorldHeightmapSettings::GetMetadata),
          ForcedMetadata("RenderLib::WorldLighSettings", &RenderLib::g_pWorldLighSettingsMetadata,
                         &RenderLib::WorldLighSettings::GetMetadata, nullptr, "WorldLighSettings"),
          ForcedMetadata("RenderLib::WorldSetting", &RenderLib::g_pWorldSettingMetadata,
                         &RenderLib::WorldSetting::GetMetadata, nullptr, "WorldSetting"),
          ForcedMetadata("RenderLib::WorldSettingContainer", &RenderLib::g_pWorldSettingContainerMetadata,
                         &RenderLib::WorldSettingContainer::GetMetadata, nullptr, "WorldSettingContainer"),
        }};
  // Where a metadata row has a fifth argument, it is a second name for the class, and the nullptr
  // before it merely fills the fourth place. For most classes here it is the name without
  // "RenderLib::". Rows with only three arguments, such as those for SWaterSimulation,
  // SceneEnvSettings and WorldHeightmapSettings, give no second name.
  return table;
}

// The camera library's unit: the base behaviour record and the reference record of the camera
// files, and its log context.
const Table& CamerasTable() {
  // The second names in these rows follow several patterns, so each has to be copied and not
  // derived. CZL_BehavSmorzer gives "cameralib::CZL_BehavSmorzerSZL_Params", CZL_Input gives
  // "cameralib::CZL_Input::SZL_Params", CZL_FunctionalDependency gives
  // "CZL_FunctionalDependency::SZL_Params", and CZL_BehavAnimZoom gives just "AnimZoom". Tidying
  // these strings into one form would change the names the rows stand for.
  static const Table table{
      "cameras",
      {
          ForcedMetadata("cameralib::CZL_Behaviour::SZL_Params", &g_pBehaviourParamsMetadata,
                         &cameralib::CZL_Behaviour::SZL_Params::GetMetadata, nullptr, "Behaviour"),
          ForcedMetadata("cameralib::CZL_CameraReferenceSet::SZL_Reference", &g_pCameraReferenceMetadata,
                         &cameralib::CZL_CameraReferenceSet::SZL_Reference::GetMetadata, nullptr, "CameraReference"),
          ForcedMetadata("cameralib::CZL_BehaviourManagerParams", &g_pBehaviourManagerParamsMetadata,
                         &cameralib::CZL_BehaviourManagerParams::GetMetadata, nullptr, "CZL_BehaviourManagerParams"),
          ForcedMetadata("cameralib::CZL_BehavSmorzer::SZL_Params", &g_pBehavSmorzerParamsMetadata,
                         &cameralib::CZL_BehavSmorzer::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_BehavSmorzerSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavScreenSpaceSmorzer::SZL_Params", &g_pBehavScreenSpaceSmorzerParamsMetadata,
                         &cameralib::CZL_BehavScreenSpaceSmorzer::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_BehavScreenSpaceSmorzerSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavAngularSmorzer::SZL_Params", &g_pBehavAngularSmorzerParamsMetadata,
                         &cameralib::CZL_BehavAngularSmorzer::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_BehavAngularSmorzerSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavLinearSmorzer::SZL_Params", &g_pBehavLinearSmorzerParamsMetadata,
                         &cameralib::CZL_BehavLinearSmorzer::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_BehavLinearSmorzerSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavInterestSmorzer::SZL_Params", &g_pBehavInterestSmorzerParamsMetadata,
                         &cameralib::CZL_BehavInterestSmorzer::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_BehavInterestSmorzerSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavAnticipation::SZL_Params", &g_pBehavAnticipationParamsMetadata,
                         &cameralib::CZL_BehavAnticipation::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_BehavAnticipationSZL_Params"),
          ForcedMetadata("cameralib::CZL_RealTvBehaviour::SZL_Params", &g_pRealTvBehaviourParamsMetadata,
                         &cameralib::CZL_RealTvBehaviour::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_RealTvBehaviourSZL_Params"),
          ForcedMetadata("cameralib::CZL_RealTvBehaviour::TargetInfo", &g_pRealTvBehaviourTargetInfoMetadata,
                         &cameralib::CZL_RealTvBehaviour::TargetInfo::GetMetadata, nullptr, "RealTvBehaviourTargetInfo"),
          ForcedMetadata("cameralib::CZL_TargetProvider::SZL_Params", &g_pTargetProviderParamsMetadata,
                         &cameralib::CZL_TargetProvider::SZL_Params::GetMetadata, nullptr, "TargetProvider"),
          ForcedMetadata("cameralib::CZL_TargetProviderZe::SZL_Params", &g_pTargetProviderZeParamsMetadata,
                         &cameralib::CZL_TargetProviderZe::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_TargetProviderZeSZL_Params"),
          ForcedMetadata("cameralib::CZL_MatrixTargetProvider::SZL_Params", &g_pMatrixTargetProviderParamsMetadata,
                         &cameralib::CZL_MatrixTargetProvider::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_MatrixTargetProviderSZL_Params"),
          ForcedMetadata("cameralib::CZL_Camera::SZL_Params", &g_pCameraRecordMetadata,
                         &cameralib::CZL_Camera::SZL_Params::GetMetadata, nullptr, "Camera"),
          ForcedMetadata("cameralib::CZL_CameraSet::SZL_Params", &g_pCameraSetRecordMetadata,
                         &cameralib::CZL_CameraSet::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_CameraSetSZL_Params"),
          ForcedMetadata("cameralib::CZL_CameraReferenceSet::SZL_Params", &g_pCameraReferenceSetRecordMetadata,
                         &cameralib::CZL_CameraReferenceSet::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_CameraReferenceSetSZL_Params"),
          ForcedMetadata("cameralib::CZL_CameraSet::FileList", &g_pCameraFileListMetadata,
                         &cameralib::CZL_CameraSet::FileList::GetMetadata, nullptr, "FileList"),
          ForcedMetadata("cameralib::CZL_CameraSet::FileCamera", &g_pFileCameraMetadata,
                         &cameralib::CZL_CameraSet::FileCamera::GetMetadata, nullptr, "FileCamera"),
          ForcedMetadata("cameralib::CZL_TimedCameraSet::SZL_Params", &g_pTimedCameraSetRecordMetadata,
                         &cameralib::CZL_TimedCameraSet::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_TimedCameraSetSZL_Params"),
          ForcedMetadata("cameralib::CZL_PlaylistSet::SZL_Params", &g_pPlaylistSetRecordMetadata,
                         &cameralib::CZL_PlaylistSet::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_PlaylistSetSZL_Params"),
          ForcedMetadata("cameralib::CZL_SplineCameraSet::SZL_Params", &g_pSplineCameraSetRecordMetadata,
                         &cameralib::CZL_SplineCameraSet::SZL_Params::GetMetadata, nullptr, "SplineCameraSet"),
          ForcedMetadata("cameralib::CZL_TimedCamera::SZL_Params", &g_pTimedCameraRecordMetadata,
                         &cameralib::CZL_TimedCamera::SZL_Params::GetMetadata, nullptr, "TimedCamera"),
          ForcedMetadata("cameralib::CZL_VcrPlayerCamera::SZL_Params", &g_pVcrPlayerCameraRecordMetadata,
                         &cameralib::CZL_VcrPlayerCamera::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_VcrPlayerCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_SplineAttachedCamera::SZL_Params", &g_pSplineAttachedCameraRecordMetadata,
                         &cameralib::CZL_SplineAttachedCamera::SZL_Params::GetMetadata, nullptr, "SplineAttachedCamera"),
          ForcedMetadata("cameralib::CZL_AfxCorrectionBehaviour::SZL_Params::Parameter",
                         &g_pAfxCorrectionParameterMetadata,
                         &cameralib::CZL_AfxCorrectionBehaviour::SZL_Params::Parameter::GetMetadata, nullptr,
                         "AfxCorrectionBehaviourParameter"),
          ForcedMetadata("cameralib::CZL_AfxCorrectionBehaviour::SZL_Params", &g_pAfxCorrectionBehaviourParamsMetadata,
                         &cameralib::CZL_AfxCorrectionBehaviour::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_AfxCorrectionBehaviourSZL_Params"),
          ForcedMetadata("cameralib::CZL_AfxModifier::SZL_Params", &g_pAfxModifierParamsMetadata,
                         &cameralib::CZL_AfxModifier::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_AfxModifierSZL_Params"),
          ForcedMetadata("cameralib::CZL_OldTvCamera::SZL_Params", &g_pOldTvCameraRecordMetadata,
                         &cameralib::CZL_OldTvCamera::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_OldTvCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_OldTvCameraSet::SZL_Params", &g_pOldTvCameraSetRecordMetadata,
                         &cameralib::CZL_OldTvCameraSet::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_OldTvCameraSetSZL_Params"),
          ForcedMetadata("cameralib::CZL_CameraMng::SZL_Params", &g_pCameraManagerRecordMetadata,
                         &cameralib::CZL_CameraMng::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_CameraMngSZL_Params"),
          ForcedMetadata("cameralib::CZL_CameraMng::SZL_Params::Entry", &g_pCameraManagerEntryMetadata,
                         &cameralib::CZL_CameraMng::SZL_Params::Entry::GetMetadata, nullptr,
                         "CZL_CameraMngSZL_ParamsEntry"),
          ForcedMetadata("cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet", &g_pSmoothTransitionRulesMetadata,
                         &cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata, nullptr,
                         "SZL_SmoothTransitionRuleSet"),
          ForcedMetadata("cameralib::CZL_CameraMng::SZL_SmoothTransitionRule", &g_pSmoothTransitionRuleMetadata,
                         &cameralib::CZL_CameraMng::SZL_SmoothTransitionRule::GetMetadata, nullptr,
                         "SZL_SmoothTransitionRule"),
          ForcedMetadata("cameralib::CZL_CameraMng::SZL_SmoothTransition", &g_pSmoothTransitionMetadata,
                         &cameralib::CZL_CameraMng::SZL_SmoothTransition::GetMetadata, nullptr, "SZL_SmoothTransition"),
          ForcedMetadata("cameralib::CZL_CameraMng::CameraSwitchParams", &g_pCameraSwitchParamsMetadata,
                         &cameralib::CZL_CameraMng::CameraSwitchParams::GetMetadata, nullptr,
                         "cameralibCameraSwitchParams"),
          ForcedMetadata("cameralib::SZL_CameraData", &g_pCameraDataMetadata, &cameralib::SZL_CameraData::GetMetadata,
                         nullptr, "CameraData"),
          ForcedMetadata("cameralib::CZL_BehavWaveEffect::Wave", &g_pBehavWaveEffectWaveMetadata,
                         &cameralib::CZL_BehavWaveEffect::Wave::GetMetadata, nullptr, "CZL_BehavWaveEffectWave"),
          ForcedMetadata("cameralib::CZL_InternalCamera::SZL_Params::SZL_Vibration", &g_pInternalCameraVibrationMetadata,
                         &cameralib::InternalCameraVibration::GetMetadata, nullptr, "Vibration"),
          ForcedMetadata("cameralib::CZL_Plx2001Camera::PositionData", &g_pPlx2001PositionDataMetadata,
                         &cameralib::Plx2001CameraPositionData::GetMetadata, nullptr, "CZL_Plx2001CameraPositionData"),
          ForcedMetadata("cameralib::CZL_GameCamera::SZL_Params", &g_pGameCameraRecordMetadata,
                         &cameralib::CZL_GameCamera::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_GameCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_GameCamera::SZL_ModelParams", &g_pGameCameraModelParamsMetadata,
                         &cameralib::CZL_GameCamera::SZL_ModelParams::GetMetadata, nullptr,
                         "cameralib::CZL_GameCamera::SZL_ModelParams"),
          ForcedMetadata("cameralib::CZL_Plx2001Camera::SZL_Params", &g_pPlx2001CameraRecordMetadata,
                         &cameralib::CZL_Plx2001Camera::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_Plx2001CameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_InternalCamera::SZL_Params", &g_pInternalCameraRecordMetadata,
                         &cameralib::CZL_InternalCamera::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_InternalCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_PhysicCockpitCamera::SZL_Params", &g_pPhysicCockpitCameraRecordMetadata,
                         &cameralib::CZL_PhysicCockpitCamera::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_PhysicCockpitCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_RearCamera::SZL_Params", &g_pRearCameraRecordMetadata,
                         &cameralib::CZL_RearCamera::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_RearCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_FunctionalDependency::SZL_Params", &g_pFunctionalDependencyParamsMetadata,
                         &cameralib::CZL_FunctionalDependency::SZL_Params::GetMetadata, nullptr, "CZL_FunctionalDependency::SZL_Params"),
          ForcedMetadata("cameralib::CZL_Input::SZL_Params", &g_pCameraInputParamsMetadata,
                         &cameralib::CZL_Input::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_Input::SZL_Params"),
          ForcedMetadata("cameralib::CZL_ExtendedInput::SZL_Params", &g_pCameraExtendedInputParamsMetadata,
                         &cameralib::CZL_ExtendedInput::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_ExtendedInput::SZL_Params"),
          ForcedMetadata("cameralib::CZL_ToogleInput::SZL_Params", &g_pCameraToggleInputParamsMetadata,
                         &cameralib::CZL_ToogleInput::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_ToogleInput::SZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavLandingShake::SZL_Params", &g_pBehavLandingShakeParamsMetadata,
                         &cameralib::CZL_BehavLandingShake::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavLandingShakeSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavTargetNoise::SZL_Params", &g_pBehavTargetNoiseParamsMetadata,
                         &cameralib::CZL_BehavTargetNoise::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavTargetNoiseSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavVibration::SZL_Params", &g_pBehavVibrationParamsMetadata,
                         &cameralib::CZL_BehavVibration::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavVibrationSZL_Params"),
          ForcedMetadata("cameralib::CZL_SplineTVCamera::FocalSequence", &g_pFocalSequenceMetadata,
                         &cameralib::SplineTVCameraFocalSequence::GetMetadata, nullptr, "FocalSequence"),
          ForcedMetadata("cameralib::CZL_SplineTVCamera::ExportParams", &g_pSplineTVExportParamsMetadata,
                         &cameralib::SplineTVCameraExportParams::GetMetadata, nullptr,
                         "CZL_SplineTVCamera::ExportParams"),
          ForcedMetadata("cameralib::SplineParameterSpecializer::SpecialCollisionRange",
                         &g_pSpecialCollisionRangeMetadata,
                         &cameralib::SplineParameterSpecializer::SpecialCollisionRange::GetMetadata, nullptr,
                         "CamSpecialCollisionRange"),
          ForcedMetadata("cameralib::SplineParameterSpecializer", &g_pSplineParameterSpecializerMetadata,
                         &cameralib::SplineParameterSpecializer::GetMetadata, nullptr, "SplineParameterSpecializer"),
          ForcedMetadata("cameralib::CZL_PlaylistCamera::SZL_TrackParams", &g_pPlaylistTrackParamsMetadata,
                         &cameralib::PlaylistCameraTrackParams::GetMetadata, nullptr, "PlaylistCameraTrackParams"),
          ForcedMetadata("cameralib::CZL_OldTvCamera::SZL_Params::SZL_KeyFrame", &g_pTvCameraKeyFrameMetadata,
                         &cameralib::TvCameraKeyFrame::GetMetadata, nullptr, "TvCameraKeyFrame"),
          ForcedMetadata("cameralib::CZL_PanCamera::PanCameraItem", &g_pPanCameraItemMetadata,
                         &cameralib::PanCameraItem::GetMetadata, nullptr, "PanCameraItem"),
          ForcedMetadata("cameralib::CZL_NoiseFunction::SZL_Params", &g_pNoiseFunctionParamsMetadata,
                         &cameralib::CZL_NoiseFunction::SZL_Params::GetMetadata, nullptr, "CZL_NoiseFunction::SZL_Params"),
          ForcedMetadata("cameralib::KeyFramedFunction_GVector3::KeyFrame", &g_pKeyFramedVectorKeyMetadata,
                         &cameralib::KeyFramedFunction_GVector3::KeyFrame::GetMetadata, nullptr, "KeyFramedFunction_GVector3_KeyFrame"),
          ForcedMetadata("cameralib::KeyFramedFunction_GReal::KeyFrame", &g_pKeyFramedRealKeyMetadata,
                         &cameralib::KeyFramedFunction_GReal::KeyFrame::GetMetadata, nullptr, "KeyFramedFunction_GReal_KeyFrame"),
          ForcedMetadata("cameralib::CZL_BehavProximityShaker::SZL_Params", &g_pBehavProximityShakerParamsMetadata,
                         &cameralib::CZL_BehavProximityShaker::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavProximityShakerSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavWaveEffect::SZL_Params", &g_pBehavWaveEffectParamsMetadata,
                         &cameralib::CZL_BehavWaveEffect::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavWaveEffectSZL_Params"),
          ForcedMetadata("cameralib::CZL_GlobalSettings::Settings", &g_pCamGlobalSettingsMetadata,
                         &cameralib::CZL_GlobalSettings::Settings::GetMetadata, nullptr, "CamGlobalSettings"),
          ForcedMetadata("cameralib::CompoundDependencyParams", &g_pCompoundDependencyParamsMetadata,
                         &cameralib::CompoundDependencyParams::GetMetadata, nullptr, "CompoundDependencyParams"),
          ForcedMetadata("cameralib::CZL_BehavShake::SZL_Params", &g_pBehavShakeParamsMetadata,
                         &cameralib::CZL_BehavShake::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavShakeSZL_Params"),
          ForcedMetadata("cameralib::KeyFramedFunction_GVector3", &g_pKeyFramedVectorMetadata,
                         &cameralib::KeyFramedFunction_GVector3::GetMetadata, nullptr, "KeyFramedFunction_GVector3"),
          ForcedMetadata("cameralib::KeyFramedFunction_GReal", &g_pKeyFramedRealMetadata,
                         &cameralib::KeyFramedFunction_GReal::GetMetadata, nullptr, "KeyFramedFunction_GReal"),
          ForcedMetadata("cameralib::CZL_BehavCollision::SZL_Params", &g_pBehavCollisionParamsMetadata,
                         &cameralib::CZL_BehavCollision::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavCollisionSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavNearRectCollision::SZL_Params", &g_pBehavNearRectCollisionParamsMetadata,
                         &cameralib::CZL_BehavNearRectCollision::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavNearRectCollisionSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavPhotoModeCollision::SZL_Params", &g_pBehavPhotoModeCollisionParamsMetadata,
                         &cameralib::CZL_BehavPhotoModeCollision::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavPhotoModeCollisionSZL_Params"),
          ForcedMetadata("cameralib::CZL_BellEdgeEllipseCollision::SZL_Params", &g_pBellEdgeEllipseCollisionParamsMetadata,
                         &cameralib::CZL_BellEdgeEllipseCollision::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BellEdgeEllipseCollisionSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavObstacleReactor::SZL_Params", &g_pBehavObstacleReactorParamsMetadata,
                         &cameralib::CZL_BehavObstacleReactor::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavObstacleReactorSZL_Params"),
          ForcedMetadata("cameralib::CZL_NearplaneAdjuster::SZL_Params", &g_pNearplaneAdjusterParamsMetadata,
                         &cameralib::CZL_NearplaneAdjuster::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_NearplaneAdjusterSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavAutoFocal::SZL_Params", &g_pBehavAutoFocalParamsMetadata,
                         &cameralib::CZL_BehavAutoFocal::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavAutoFocalSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavSpeedToFocal::SZL_Params", &g_pBehavSpeedToFocalParamsMetadata,
                         &cameralib::CZL_BehavSpeedToFocal::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavSpeedToFocalSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavQuickWatch::SZL_Params", &g_pBehavQuickWatchParamsMetadata,
                         &cameralib::CZL_BehavQuickWatch::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavQuickWatchSZL_Params"),
          ForcedMetadata("cameralib::CZL_Behav2DQuickWatch::SZL_Params", &g_pBehav2DQuickWatchParamsMetadata,
                         &cameralib::CZL_Behav2DQuickWatch::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_Behav2DQuickWatchSZL_Params"),
          ForcedMetadata("cameralib::CZL_DirAlignCamBehav::SZL_Params", &g_pDirAlignCamBehavParamsMetadata,
                         &cameralib::CZL_DirAlignCamBehav::SZL_Params::GetMetadata, nullptr, "CZL_DirAlignCamBehav"),
          ForcedMetadata("cameralib::CZL_BehavConstantRotation::SZL_Params", &g_pBehavConstantRotationParamsMetadata,
                         &cameralib::CZL_BehavConstantRotation::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavConstantRotationSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavExtraFocal::SZL_Params", &g_pBehavExtraFocalParamsMetadata,
                         &cameralib::CZL_BehavExtraFocal::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavExtraFocalSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavZoom::SZL_Params", &g_pBehavZoomParamsMetadata,
                         &cameralib::CZL_BehavZoom::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavZoomSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavReplayZoom::SZL_Params", &g_pBehavReplayZoomParamsMetadata,
                         &cameralib::CZL_BehavReplayZoom::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavReplayZoomSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavRotation::SZL_Params", &g_pBehavRotationParamsMetadata,
                         &cameralib::CZL_BehavRotation::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavRotationSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavRoll::SZL_Params", &g_pBehavRollParamsMetadata,
                         &cameralib::CZL_BehavRoll::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavRollSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavMover::SZL_Params", &g_pBehavMoverParamsMetadata,
                         &cameralib::CZL_BehavMover::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavMoverSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavCameraModifier::SZL_Params", &g_pBehavCameraModifierParamsMetadata,
                         &cameralib::CZL_BehavCameraModifier::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavCameraModifierSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavAnimOffset::SZL_Params", &g_pBehavAnimOffsetParamsMetadata,
                         &cameralib::CZL_BehavAnimOffset::SZL_Params::GetMetadata, nullptr, "AnimOffset"),
          ForcedMetadata("cameralib::CZL_BehavAnimPosition::SZL_Params", &g_pBehavAnimPositionParamsMetadata,
                         &cameralib::CZL_BehavAnimPosition::SZL_Params::GetMetadata, nullptr, "AnimPosition"),
          ForcedMetadata("cameralib::CZL_BehavAnimZoom::SZL_Params", &g_pBehavAnimZoomParamsMetadata,
                         &cameralib::CZL_BehavAnimZoom::SZL_Params::GetMetadata, nullptr, "AnimZoom"),
          ForcedMetadata("cameralib::CZL_BehavVcrPlayer::SZL_Params", &g_pBehavVcrPlayerParamsMetadata,
                         &cameralib::CZL_BehavVcrPlayer::SZL_Params::GetMetadata, nullptr, "BehavVcrPlayer"),
          ForcedMetadata("cameralib::CZL_ExternalSetBehav::SZL_Params", &g_pExternalSetBehavParamsMetadata,
                         &cameralib::CZL_ExternalSetBehav::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_ExternalSetBehavSZL_Params"),
          ForcedMetadata("cameralib::CZL_CamReferencerBehav::SZL_Params", &g_pCamReferencerBehavParamsMetadata,
                         &cameralib::CZL_CamReferencerBehav::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_CamReferencerBehavSZL_Params"),
          ForcedMetadata("cameralib::CZL_TimedCamBehaviour::SZL_Params", &g_pTimedCamBehaviourParamsMetadata,
                         &cameralib::CZL_TimedCamBehaviour::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_TimedCamBehaviourSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavCameraSwitch::SZL_Params", &g_pBehavCameraSwitchParamsMetadata,
                         &cameralib::CZL_BehavCameraSwitch::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavCameraSwitchSZL_Params"),
          ForcedMetadata("cameralib::CZL_BehavRecorder::SZL_Params", &g_pBehavRecorderParamsMetadata,
                         &cameralib::CZL_BehavRecorder::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_BehavRecorderSZL_Params"),
          ForcedMetadata("cameralib::SemaphoreCamera::SZL_Params", &g_pSemaphoreCameraRecordMetadata,
                         &cameralib::SemaphoreCamera::SZL_Params::GetMetadata, nullptr, "SemaphoreCamera"),
          ForcedMetadata("cameralib::FinishlineCamera::SZL_Params::State", &g_pFinishlineCameraStateMetadata,
                         &cameralib::FinishlineCamera::SZL_Params::State::GetMetadata, nullptr, "FinishlineCameraState"),
          ForcedMetadata("cameralib::FinishlineCamera::SZL_Params", &g_pFinishlineCameraRecordMetadata,
                         &cameralib::FinishlineCamera::SZL_Params::GetMetadata, nullptr, "FinishlineCamera"),
          ForcedMetadata("cameralib::RiderHeadCamera::SZL_Params", &g_pRiderHeadCameraRecordMetadata,
                         &cameralib::RiderHeadCamera::SZL_Params::GetMetadata, nullptr, "RiderHeadCamera"),
          ForcedMetadata("cameralib::CZL_HelmetCamBehav::SZL_Params", &g_pHelmetCamBehavParamsMetadata,
                         &cameralib::CZL_HelmetCamBehav::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_HelmetCamBehavSZL_Params"),
          ForcedMetadata("cameralib::CZL_HelmetCamBehav", &g_pHelmetCamBehavMetadata,
                         &cameralib::CZL_HelmetCamBehav::GetMetadata, nullptr, "HelmetCamBehav"),
          ForcedMetadata("MultipleTargetsCamBehaviour::SZL_Params", &g_pMultipleTargetsParamsMetadata,
                         &cameralib::MultipleTargetsCamBehaviour::SZL_Params::GetMetadata, nullptr,
                         "MultipleTargetsCamBehaviour"),
          ForcedMetadata("CrashEffectBehaviour::SZL_Params", &g_pCrashEffectParamsMetadata,
                         &cameralib::CrashEffectBehaviour::SZL_Params::GetMetadata, nullptr, "CrashEffectBehaviour"),
          ForcedMetadata("cameralib::CZL_ObjectFocuserCamBehav::SZL_Params", &g_pObjectFocuserCamBehavParamsMetadata,
                         &cameralib::CZL_ObjectFocuserCamBehav::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_ObjectFocuserCamBehavSZL_Params"),
          ForcedMetadata("PhotoModeExtraEffectBehaviour::SZL_Params", &g_pPhotoModeExtraEffectParamsMetadata,
                         &cameralib::PhotoModeExtraEffectBehaviour::SZL_Params::GetMetadata, nullptr,
                         "PhotoModeExtraEffectBehaviour"),
          ForcedMetadata("cameralib::CZL_RealTvBehaviour", &g_pRealTvBehaviourMetadata,
                         &cameralib::CZL_RealTvBehaviour::GetMetadata, nullptr, "RealTvBehaviour"),
          ForcedMetadata("cameralib::CZL_FallCamera::SZL_Params", &g_pFallCameraRecordMetadata,
                         &cameralib::CZL_FallCamera::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_FallCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_Plx2001FallCamera::SZL_Params", &g_pPlx2001FallCameraRecordMetadata,
                         &cameralib::CZL_Plx2001FallCamera::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_Plx2001FallCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_CelebrationCamera::SZL_Params", &g_pCelebrationCameraRecordMetadata,
                         &cameralib::CZL_CelebrationCamera::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_CelebrationCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_StillCamera::SZL_Params", &g_pStillCameraRecordMetadata,
                         &cameralib::CZL_StillCamera::SZL_Params::GetMetadata, nullptr, "cameralib::CZL_StillCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_PanCamera::SZL_Params", &g_pPanCameraRecordMetadata,
                         &cameralib::CZL_PanCamera::SZL_Params::GetMetadata, nullptr, "PanCamera"),
          ForcedMetadata("cameralib::CZL_PlaylistCamera::SZL_Params", &g_pPlaylistCameraRecordMetadata,
                         &cameralib::CZL_PlaylistCamera::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_PlaylistCameraSZL_Params"),
          ForcedMetadata("cameralib::CZL_SimpleAnimatedCamera::SZL_Params", &g_pSimpleAnimatedCameraRecordMetadata,
                         &cameralib::CZL_SimpleAnimatedCamera::SZL_Params::GetMetadata, nullptr,
                         "cameralib::CZL_SimpleAnimatedCameraSZL_Params"),
          Singleton("camera factory", cameralib::CZL_CameraFactory::Instance()),
          Singleton("camera behaviour factory", cameralib::CZL_BehaviourFactory::Instance()),
          Singleton("camera target factory", cameralib::CZL_TargetProviderFactory::Instance()),
          LogContext("/CAMERALIB", &CameraLibLog()),
      }};
  // The three factory rows take the result of Instance(), so those calls are made while the table
  // is being built, at the first call of this function. The log row likewise calls CameraLibLog()
  // and keeps the address of the object it refers to. The metadata rows above them call nothing
  // from the camera classes at that point.
  return table;
}

// The UI library's page layer: every reflected class, built before the entry in the layer's order.
const Table& UiTable() {
  // Class rows give the direct parent, and longer chains come from following the rows. VideoPlayer
  // points at Bitmap, Bitmap at Widget, Widget at FastWidget, FastWidget at UIElementCommon, and
  // that at UIElement, whose parent is null. View joins the chain lower down, at UIElementCommon,
  // so it is no Widget. On the plug-in side RangeRealValueBehaviour leads through
  // RangeValueBehaviour and Behaviour to Plugin.
  static const Table table{
      "ui",
      {
          ForcedMetadata("UI::Widget", &UI::g_pWidgetMetadata, &UI::Widget::GetMetadata, nullptr, "Widget"),
          ForcedMetadata("UI::Container", &UI::g_pContainerMetadata, &UI::Container::GetMetadata, nullptr, "Container"),
          ForcedMetadata("UI::MetaContainer", &UI::g_pMetaContainerMetadata, &UI::MetaContainer::GetMetadata, nullptr, "MetaContainer"),
          ForcedMetadata("UI::TextWidget", &UI::g_pTextWidgetMetadata, &UI::TextWidget::GetMetadata, nullptr, "TextWidget"),
          ForcedMetadata("UI::LocalizedTextWidget", &UI::g_pLocalizedTextWidgetMetadata, &UI::LocalizedTextWidget::GetMetadata, nullptr, "LocalizedTextWidget"),
          ForcedMetadata("UI::ComboWidget", &UI::g_pComboWidgetMetadata, &UI::ComboWidget::GetMetadata, nullptr, "ComboWidget"),
          ForcedMetadata("UI::BitmapWidget", &UI::g_pBitmapWidgetMetadata, &UI::BitmapWidget::GetMetadata, nullptr, "BitmapWidget"),
          ForcedMetadata("UI::SplineHelperWidget::SplineHelperData", &UI::g_pSplineHelperDataMetadata, &UI::SplineHelperWidget::SplineHelperData::GetMetadata, nullptr, "SplineHelperData"),
          ForcedMetadata("UI::SplineHelperWidget", &UI::g_pSplineHelperWidgetMetadata, &UI::SplineHelperWidget::GetMetadata, nullptr, "SplineHelperWidget"),
          ForcedMetadata("UI::DebugShapeWidget::ShapeData", &UI::g_pDebugShapeWidgetShapeDataMetadata, &UI::DebugShapeWidget::ShapeData::GetMetadata, nullptr, "DebugShapeWidgetShapeData"),
          ForcedMetadata("UI::DebugShapeWidget::Triangle", &UI::g_pDebugShapeWidgetTriangleMetadata, &UI::DebugShapeWidget::Triangle::GetMetadata, nullptr, "DebugShapeWidgetTriangle"),
          ForcedMetadata("UI::DebugShapeWidget", &UI::g_pDebugShapeWidgetMetadata, &UI::DebugShapeWidget::GetMetadata, nullptr, "DebugShapeWidget"),
          ForcedMetadata("UI::GaugeWidget", &UI::g_pGaugeWidgetMetadata, &UI::GaugeWidget::GetMetadata, nullptr, "GaugeWidget"),
          ForcedMetadata("UI::DiscGaugeWidget", &UI::g_pDiscGaugeWidgetMetadata, &UI::DiscGaugeWidget::GetMetadata, nullptr, "DiscGaugeWidget"),
          ForcedMetadata("UI::TransformWidget", &UI::g_pTransformWidgetMetadata, &UI::TransformWidget::GetMetadata, nullptr, "TransformWidget"),
          ForcedMetadata("UI::MatrixAnchorWidget", &UI::g_pMatrixAnchorWidgetMetadata, &UI::MatrixAnchorWidget::GetMetadata, nullptr, "MatrixAnchorWidget"),
          ForcedMetadata("UI::Layout", &UI::g_pLayoutMetadata, &UI::Layout::GetMetadata, nullptr, "Layout"),
          ForcedMetadata("UI::StreamLayout", &UI::g_pStreamLayoutMetadata, &UI::StreamLayout::GetMetadata, nullptr, "StreamLayout"),
          ForcedMetadata("UI::HorizontalStreamLayout", &UI::g_pHorizontalStreamLayoutMetadata, &UI::HorizontalStreamLayout::GetMetadata, nullptr, "HorizontalStreamLayout"),
          ForcedMetadata("UI::VerticalStreamLayout", &UI::g_pVerticalStreamLayoutMetadata, &UI::VerticalStreamLayout::GetMetadata, nullptr, "VerticalStreamLayout"),
          ForcedMetadata("UI::VerticalSortedStreamLayout", &UI::g_pVerticalSortedStreamLayoutMetadata, &UI::VerticalSortedStreamLayout::GetMetadata, nullptr, "VerticalSortedStreamLayout"),
          ForcedMetadata("UI::Page", &UI::g_pPageMetadata, &UI::Page::GetMetadata, nullptr, "Page"),
          ForcedMetadata("UI::PageManger::PageEntry", &UI::g_pPageEntryMetadata, &UI::PageManger::PageEntry::GetMetadata, nullptr, "PageEntry"),
          ForcedMetadata("UI::PageManger::PageList", &UI::g_pPageListMetadata, &UI::PageManger::PageList::GetMetadata, nullptr, "PageList"),
          ForcedMetadata("UI::PageManger::PageListCollection", &UI::g_pPageListCollectionMetadata, &UI::PageManger::PageListCollection::GetMetadata, nullptr, "PageListCollection"),
          ForcedMetadata("UI::WidgetBehaviour", &UI::g_pWidgetBehaviourMetadata, &UI::WidgetBehaviour::GetMetadata, nullptr, "WidgetBehaviour"),
          ForcedMetadata("UI::WidgetParameterBehaviour", &UI::g_pWidgetParameterBehaviourMetadata, &UI::WidgetParameterBehaviour::GetMetadata, nullptr, "WidgetParameterBehaviour"),
          ForcedMetadata("UI::WidgetBoolParameterBehaviour", &UI::g_pWidgetBoolParameterBehaviourMetadata, &UI::WidgetBoolParameterBehaviour::GetMetadata, nullptr, "WidgetBoolParameterBehaviour"),
          ForcedMetadata("UI::WidgetVisibleBehaviour", &UI::g_pWidgetVisibleBehaviourMetadata, &UI::WidgetVisibleBehaviour::GetMetadata, nullptr, "WidgetVisibleBehaviour"),
          ForcedMetadata("UI::PageBehaviour", &UI::g_pPageBehaviourMetadata, &UI::PageBehaviour::GetMetadata, nullptr, "PageBehaviour"),
          ForcedMetadata("UI::EnablePageBehaviour", &UI::g_pEnablePageBehaviourMetadata, &UI::EnablePageBehaviour::GetMetadata, nullptr, "EnablePageBehaviour"),
          ForcedMetadata("UI::ResourceDictionary", &UI::g_pResourceDictionaryMetadata, &UI::ResourceDictionary::GetMetadata, nullptr, "ResourceDictionary"),
          ForcedMetadata("UI::ResourceDictionary::Resource", &UI::g_pResourceDictionaryFileMetadata, &UI::ResourceDictionary::Resource::GetMetadata, nullptr, "ResourceDictionaryFile"),
          ForcedMetadata("UI::EffectTransformBehaviour", &UI::g_pEffectTransformBehaviourMetadata, &UI::EffectTransformBehaviour::GetMetadata, nullptr, "EffectTransformBehaviour"),
          ForcedMetadata("UI::ShakeEffectBehaviour", &UI::g_pShakeEffectBehaviourMetadata, &UI::ShakeEffectBehaviour::GetMetadata, nullptr, "ShakeEffectBehaviour"),
          ForcedMetadata("UI::PulseEffectBehaviour", &UI::g_pPulseEffectBehaviourMetadata, &UI::PulseEffectBehaviour::GetMetadata, nullptr, "PulseEffectBehaviour"),
          ForcedMetadata("UI::SplineWidget::SplineData", &UI::g_pSplineDataMetadata, &UI::SplineWidget::SplineData::GetMetadata, nullptr, "SplineData"),
          ForcedMetadata("UI::SplineWidget", &UI::g_pSplineWidgetMetadata, &UI::SplineWidget::GetMetadata, nullptr, "SplineWidget"),
          // The 3D overprint of the race HUD.
          ForcedMetadata("ColorInterpolationBehaviour", &g_pColorInterpolationBehaviourMetadata, &ColorInterpolationBehaviour::GetMetadata),
          ForcedMetadata("OverprintIndicatorBehaviour", &g_pOverprintIndicatorBehaviourMetadata, &OverprintIndicatorBehaviour::GetMetadata),
          ForcedMetadata("SplineBehaviour", &g_pSplineBehaviourMetadata, &SplineBehaviour::GetMetadata),
          ForcedMetadata("GaugeNeedleWidgetBehaviour", &g_pGaugeNeedleWidgetBehaviourMetadata, &GaugeNeedleWidgetBehaviour::GetMetadata),
          ForcedMetadata("OverprintDataSource::NearVehicleInfo", &g_pNearVehicleInfoMetadata, &OverprintDataSource::NearVehicleInfo::GetMetadata),
          ForcedMetadata("OverprintDataSource", &g_pOverprintDataSourceMetadata, &OverprintDataSource::GetMetadata),
          ForcedMetadata("RaceOverprintPageBehaviour", &g_pRaceOverprintPageBehaviourMetadata, &RaceOverprintPageBehaviour::GetMetadata),
          ForcedMetadata("RaceOverprintWidgetBehaviour", &g_pRaceOverprintWidgetBehaviourMetadata, &RaceOverprintWidgetBehaviour::GetMetadata),
          ForcedMetadata("VisibleMatrixAnchorWidget", &g_pVisibleMatrixAnchorWidgetMetadata, &VisibleMatrixAnchorWidget::GetMetadata),
          ForcedMetadata("DriverNamesWidgetBehaviour::DriverNamesInfo", &g_pDriverNamesInfoMetadata, &DriverNamesWidgetBehaviour::DriverNamesInfo::GetMetadata),
          ForcedMetadata("DriverNamesWidgetBehaviour", &g_pDriverNamesWidgetBehaviourMetadata, &DriverNamesWidgetBehaviour::GetMetadata),
          ForcedMetadata("Vehicle3DOverprint", &g_pVehicle3DOverprintMetadata, &Vehicle3DOverprint::GetMetadata),
          ForcedMetadata("MatrixAnchorPageBehaviour", &g_pMatrixAnchorPageBehaviourMetadata, &MatrixAnchorPageBehaviour::GetMetadata),
          ForcedMetadata("VeihicleAnchorPageBehaviour", &g_pVeihicleAnchorPageBehaviourMetadata, &VeihicleAnchorPageBehaviour::GetMetadata),
          // The game's overprint data source of the race screens.
          ForcedMetadata("ZE_OverprintDataSource::GateSelectionData", &g_pGateSelectionDataMetadata,
                         &ZE_OverprintDataSource::GateSelectionData::GetMetadata, nullptr, "GateSelectionData"),
          ForcedMetadata("ZE_OverprintDataSource", &g_pZE_OverprintDataSourceMetadata, &ZE_OverprintDataSource::GetMetadata),
          // The race screens' widget behaviours.
          ForcedMetadata("ScreenMudBehaviour", &g_pScreenMudBehaviourMetadata, &ScreenMudBehaviour::GetMetadata),
          ForcedMetadata("ZESelectedBehaviour", &g_pZESelectedBehaviourMetadata, &ZESelectedBehaviour::GetMetadata),
          ForcedMetadata("ZEPulseBehaviour", &g_pZEPulseBehaviourMetadata, &ZEPulseBehaviour::GetMetadata),
          ForcedMetadata("ScrubOverprintBehaviour", &g_pScrubOverprintBehaviourMetadata, &ScrubOverprintBehaviour::GetMetadata),
          ForcedMetadata("ScrubResultBehaviour", &g_pScrubResultBehaviourMetadata, &ScrubResultBehaviour::GetMetadata),
          ForcedMetadata("UI::VertexManager::VertexBufferConfig", &UI::g_pVertexBufferConfigMetadata,
                         &UI::VertexManager::VertexBufferConfig::GetMetadata, nullptr, "VertexBufferConfig"),
          ForcedMetadata("UI::VertexManager::Config", &UI::g_pVertexManagerConfigMetadata,
                         &UI::VertexManager::Config::GetMetadata, nullptr, "VertexManagerConfig"),
          // The movie player's 2D world: its renderer keys and the placed objects' enable events.
          Identifier("BKG_RENDER_SECTION", &CZL_Z2dManager::kBackgroundRenderer),
          Identifier("FRONT_RENDER_SECTION", &CZL_Z2dManager::kFrontRenderer),
          Identifier("DEFAULT_2D_RENDERER", &CZL_Z2dManager::kDefaultRenderer),
          Identifier("RenderToTextureRenderSection", &CZL_Z2dManager::kTextureRenderer),
          Identifier("FlinxActionPlacedObjEnabled", &CZL_ZPlacedObj::kEnabledEvent),
          Identifier("FlinxActionPlacedObjDisabled", &CZL_ZPlacedObj::kDisabledEvent),
          // The widgets framework's plug-ins.
          ClassIdentifier("Plugin", &Widgets::PluginClassId(), {nullptr}),
          ClassIdentifier("Behaviour", &Widgets::BehaviourClassId(), {&Widgets::PluginClassId()}),
          Identifier("INIT", &Widgets::BehaviourInitId()),
          Identifier("SORT_BEHAVIOURS_PRIORITY", &Widgets::SortBehavioursPriorityId()),
          ClassIdentifier("RangeValueBehaviour", &Widgets::RangeValueBehaviourClassId(), {&Widgets::BehaviourClassId()}),
          ClassIdentifier("RangeRealValueBehaviour", &Widgets::RangeRealValueBehaviourClassId(),
                          {&Widgets::RangeValueBehaviourClassId()}),
          ClassIdentifier("RangeVec2YValueBehaviour", &Widgets::RangeVec2YValueBehaviourClassId(),
                          {&Widgets::RangeValueBehaviourClassId()}),
          ClassIdentifier("RangeIntValueBehaviour", &Widgets::RangeIntValueBehaviourClassId(),
                          {&Widgets::RangeValueBehaviourClassId()}),
          ClassIdentifier("RangeUIntValueBehaviour", &Widgets::RangeUIntValueBehaviourClassId(),
                          {&Widgets::RangeValueBehaviourClassId()}),
          ClassIdentifier("ActionsTransformationBehaviour", &Widgets::ActionsTransformationBehaviourClassId(),
                          {&Widgets::BehaviourClassId()}),
          ClassIdentifier("NavigationBehaviour", &Widgets::NavigationBehaviourClassId(), {&Widgets::BehaviourClassId()}),
          ClassIdentifier("GridNavigationBehaviour", &Widgets::GridNavigationBehaviourClassId(),
                          {&Widgets::BehaviourClassId()}),
          ClassIdentifier("NavFocusBehaviour", &Widgets::NavFocusBehaviourClassId(), {&Widgets::BehaviourClassId()}),
          ClassIdentifier("SetPropertyBehaviour", &Widgets::SetPropertyBehaviourClassId(), {&Widgets::BehaviourClassId()}),
          ClassIdentifier("TooltipValuesBehaviour", &Widgets::TooltipValuesBehaviourClassId(),
                          {&Widgets::BehaviourClassId()}),
          ClassIdentifier("TextEntryResolver", &Widgets::TextEntryResolverClassId(), {&Widgets::BehaviourClassId()}),
          // The online race HUD's behaviours.
          ClassIdentifier("OL_CheckpointBehaviour", &Widgets::OL_CheckpointBehaviourClassId(),
                          {&Widgets::BehaviourClassId()}),
          ClassIdentifier("OL_FlagsBehaviour", &Widgets::OL_FlagsBehaviourClassId(), {&Widgets::BehaviourClassId()}),
          // The widget elements and the text, time and image controls.
          ClassIdentifier("UIElement", &Widgets::UIElementClassId(), {nullptr}),
          ClassIdentifier("UIElementCommon", &Widgets::UIElementCommonClassId(), {&Widgets::UIElementClassId()}),
          ClassIdentifier("FastWidget", &Widgets::FastWidgetClassId(), {&Widgets::UIElementCommonClassId()}),
          ClassIdentifier("Widget", &Widgets::WidgetClassId(), {&Widgets::FastWidgetClassId()}),
          ClassIdentifier("Label", &Widgets::LabelClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("Time", &Widgets::TimeClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("Image", &Widgets::ImageClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("ClippedImage", &Widgets::ClippedImageClassId(), {&Widgets::ImageClassId()}),
          ClassIdentifier("Bitmap", &Widgets::BitmapClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("VideoPlayer", &Widgets::VideoPlayerClassId(), {&Widgets::BitmapClassId()}),
          ClassIdentifier("Box", &Widgets::BoxClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("Balloon", &Widgets::BalloonClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("TextureLoader", &Widgets::TextureLoaderClassId(), {&Widgets::PluginClassId()}),
          Identifier("TextChanged", &Widgets::TextChangedId()),
          Identifier("TextureChanged", &Widgets::TextureChangedId()),
          Identifier("VideoEnd", &Widgets::VideoEndId()),
          // The buttons, lists and bars, and the interpolation behaviour.
          ClassIdentifier("Button", &Widgets::ButtonClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("FrameButton", &Widgets::FrameButtonClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("OldButton", &Widgets::OldButtonClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("FillBar", &Widgets::FillBarClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("ButtonControlBehaviour", &Widgets::ButtonControlBehaviourClassId(), {&Widgets::BehaviourClassId()}),
          ClassIdentifier("List", &Widgets::ListClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("Progress", &Widgets::ProgressClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("CircularProgressBar", &Widgets::CircularProgressBarClassId(), {&Widgets::WidgetClassId()}),
          ClassIdentifier("Interpolation", &Widgets::InterpolationClassId(), {&Widgets::BehaviourClassId()}),
          Identifier("BUTTON_TO_STATE_UP", &Widgets::ButtonToStateUpId()),
          Identifier("BUTTON_TO_STATE_DOWN", &Widgets::ButtonToStateDownId()),
          Identifier("BUTTON_TO_STATE_OVER", &Widgets::ButtonToStateOverId()),
          // The widgets framework's views: their class, the events they send and hear, the debugger's
          // record and the named actions every view offers.
          ClassIdentifier("View", &Widgets::ViewClassId(), {&Widgets::UIElementCommonClassId()}),
          Identifier("FRAME_LABEL_REACHED", &Widgets::FrameLabelReachedId()),
          Identifier("INPUT_PRESSED", &Widgets::InputPressedEventId()),
          Identifier("INPUT_RELEASED", &Widgets::InputReleasedEventId()),
          Identifier("EVENT_OBJECT_FOCUS_CHANGED", &Widgets::ObjectFocusChangedEventId()),
          Identifier("FocusActivation", &Widgets::FocusActivationId()),
          Identifier("VIEW_DISPLAYED", &Widgets::ViewDisplayedId()),
          Identifier("VIEW_EXITING", &Widgets::ViewExitingId()),
          ForcedMetadata("Widgets::ViewDebugger", &Widgets::g_pViewDebuggerMetadata, &Widgets::ViewDebugger::GetMetadata,
                         nullptr, "ViewDebugger"),
          Identifier("SetInputEnabledAction", &Widgets::ViewActionId(Widgets::kSetInputEnabledAction)),
          Identifier("SetResetAllAction", &Widgets::ViewActionId(Widgets::kSetResetAllAction)),
          Identifier("SetVisibleAction", &Widgets::ViewActionId(Widgets::kSetVisibleAction)),
          Identifier("DisableFocusAction", &Widgets::ViewActionId(Widgets::kDisableFocusAction)),
          Identifier("EnableFocusAction", &Widgets::ViewActionId(Widgets::kEnableFocusAction)),
          Identifier("SetFocusOnWidgetAction", &Widgets::ViewActionId(Widgets::kSetFocusOnWidgetAction)),
          Identifier("PlayAction", &Widgets::ViewActionId(Widgets::kPlayAction)),
          Identifier("StopAction", &Widgets::ViewActionId(Widgets::kStopAction)),
          Identifier("GoToLabelAction", &Widgets::ViewActionId(Widgets::kGoToLabelAction)),
          Identifier("GoToFrameAction", &Widgets::ViewActionId(Widgets::kGoToFrameAction)),
          Identifier("DirectLoadTextureLib", &Widgets::ViewActionId(Widgets::kDirectLoadTextureLib)),
          Identifier("DirectLoadTexture", &Widgets::ViewActionId(Widgets::kDirectLoadTexture)),
          Identifier("DirectUnloadTexture", &Widgets::ViewActionId(Widgets::kDirectUnloadTexture)),
          Identifier("EnableCyclicFocusAction", &Widgets::ViewActionId(Widgets::kEnableCyclicFocusAction)),
          Identifier("SetExitAnimationAction", &Widgets::ViewActionId(Widgets::kSetExitAnimationAction)),
          Identifier("PressButtonAction", &Widgets::ViewActionId(Widgets::kPressButtonAction)),
          Identifier("SendBehaviourAction", &Widgets::ViewActionId(Widgets::kSendBehaviourAction)),
          Identifier("EnableProfileInput", &Widgets::ViewActionId(Widgets::kEnableProfileInput)),
          // The page factory: its descriptor vocabulary, its reflected class and its log.
          Identifier("Widget", &Widgets::Descriptors::WidgetKindId()),
          Identifier("Plugin", &Widgets::Descriptors::PluginKindId()),
          Identifier("View", &Widgets::Descriptors::ViewKindId()),
          Identifier("DataView", &Widgets::Descriptors::DataViewKindId()),
          Identifier("Prototype", &Widgets::Descriptors::PrototypeKindId()),
          Identifier("CONSTANT_VALUE", &Widgets::Descriptors::ConstantValueId()),
          Identifier("DynamicTemplate", &Widgets::Descriptors::DynamicTemplateId()),
          Identifier("DynamicWrapper", &Widgets::Descriptors::DynamicWrapperId()),
          Identifier("AddDynamicProperty", &Widgets::Descriptors::AddDynamicPropertyId()),
          ForcedMetadata("Widgets::Descriptors::CPageFactory", &Widgets::Descriptors::g_pPageFactoryMetadata,
                         &Widgets::Descriptors::CPageFactory::GetMetadata, nullptr, "PageFactory"),
          LogContext("/UI/WIDGETS/PAGEFACTORY", &Widgets::Descriptors::PageFactoryLog()),
          ClassIdentifier("DataFiller", &Widgets::DataFillerClassId(), {&Widgets::PluginClassId()}),
      }};
  // A name alone does not pick out a row in this table. "Widget" is the class identifier of the
  // framework's widget, the descriptor kind used by the page factory and the second name of
  // UI::Widget; "Plugin" and "View" are likewise both a class and a kind. A search has to take the
  // sort of row into account. The view actions share one accessor, ViewActionId, and differ in the
  // constant passed to it, so text and constant must be kept in step.
  return table;
}

}  // namespace Registrations

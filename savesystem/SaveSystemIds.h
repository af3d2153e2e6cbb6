#pragma once
// The fixed names of the save system: the responses of the save-item selection screen and its
// dialogs, the dialogs and operations the save behaviours request, the answers they offer, the name
// a save instance takes when its request gives none, and the log contexts. Built before the entry.
#include "genericlib/CObjectId.h"
#include "kiv/core/LogContext.h"

namespace SaveSystem {
namespace Ids {

extern const CObjectId ITEMSELECTED_RESPONSE;
extern const CObjectId BACK_RESPONSE;
extern const CObjectId WAITING_RESPONSE;
extern const CObjectId CLOSING_RESPONSE;
extern const CObjectId CLOSED_RESPONSE;

extern const CObjectId SAVEGAME_FILE_NOT_FOUND_ERROR;
extern const CObjectId SAVEGAME_CORRUPTED_FILE_ERROR;
extern const CObjectId SAVEGAME_NOT_ENOUGH_SPACE_ERROR;
extern const CObjectId SAVEGAME_NOT_ENOUGH_SPACE_ERROR_NO_DISABLE;
extern const CObjectId SAVEGAME_FILE_DELETE_CONFIRM;
extern const CObjectId SAVEGAME_BKG_DIALOG;
extern const CObjectId SAVEGAME_LOAD_OPERATION;
extern const CObjectId FCO_OPERATION;
extern const CObjectId All_Slots_Empty;

extern const CObjectId Abort;
extern const CObjectId Confirm;
extern const CObjectId SelectDevice;
extern const CObjectId DeleteAndSave;
extern const CObjectId DeleteFromAList;
extern const CObjectId Ok;

// The outcomes of a batch of save operations: "SUCCESS", "DELETED", "DISABLED", "SKIPPED", "ABORTED",
// "BACK", "EMPTY".
extern const CObjectId kOutcomeSuccess;
extern const CObjectId kOutcomeDeleted;
extern const CObjectId kOutcomeDisabled;
extern const CObjectId kOutcomeSkipped;
extern const CObjectId kOutcomeAborted;
extern const CObjectId kOutcomeBack;
extern const CObjectId kOutcomeEmpty;

// The instance name of a request that gives none (at most 31 characters).
extern const char kNewSaveInstance[32];

}  // namespace Ids

const KIV::LogContext& SaveSystemLog();
const KIV::LogContext& SaveSystemEvolutionLog();
const KIV::LogContext& SaveCoreLog();
const KIV::LogContext& SaveCoreEvolutionLog();
const KIV::LogContext& SaveSizeLog();

}  // namespace SaveSystem

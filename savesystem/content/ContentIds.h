#pragma once
// The fixed names of the content browser: the result words its sources hand to an operation, the
// class identifiers of the browsing operations that menus implement, and its log contexts. Built
// before the entry point runs.
#include "genericlib/ClassID.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/LogContext.h"

namespace ContentBrowserIds {

// Results of a source operation.
extern const CObjectId RESULT_SOURCE_INVALID;
extern const CObjectId RESULT_DELETED;
extern const CObjectId RESULT_PROCEED;
extern const CObjectId RESULT_STOP;

// The operation classes of the menus that browse content.
extern const ClassID BrowserOperation;
extern const ClassID CountAndCreateOperation;
extern const ClassID CustomOperation;
extern const ClassID EnumerationOperation;

}  // namespace ContentBrowserIds

// "/LIBS/CONTENT_BROWSER": the browser and its configuration; the sources' work.
const KIV::LogContext& ContentBrowserLog();
const KIV::LogContext& ContentSourceLog();
// "/DLC": the downloadable-content folders.
const KIV::LogContext& DlcLog();

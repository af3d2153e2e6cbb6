#pragma once
// Official QA mode: an installation for quality assurance holds the marker settings file
// "data/OfficQA.qaf". Its presence switches the QA and debug features on; the file itself is an INI
// file whose section "CONFIG" holds the QA switches that other subsystems read.
#include "genericlib/ini/ZL_IniFile.h"

inline constexpr const char* kOfficialQAMarkerFile = "data/OfficQA.qaf";

// Receives the marker file's contents (empty outside QA mode).
extern CZL_IniFile QASettingsIni;
// The debug settings ("Var.ini", or the file named after "-ini"), filled by the application in QA
// mode only.
extern CZL_IniFile DebugIni;

// The first call with `check` set looks for the marker once (loading it into QASettingsIni); every
// call answers what that look found, and a call without `check` before it answers false without
// looking.
bool IsOfficialQAMode(bool check = true);

// Forgets the answer and empties QASettingsIni (tests only: the mode is otherwise decided once).
void ResetOfficialQAModeForTests();

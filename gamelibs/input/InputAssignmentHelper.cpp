/*
 * Reads raw control values relative to a rest value kept for each button, and describes that table
 * to reflection.
 */
#include "gamelibs/input/InputAssignmentHelper.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

KIV::int32 InputAssignmentHelper::GetRelativeValue(int button, KIV::int32 raw) const {
  if (button < 0 || button >= m_aButtons.Count()) return raw;
  const KIV::int32 rest = m_aButtons[button].m_iRestValue;
  // The sign is chosen so that leaving the rest position counts up: rest 0 and raw 90 give 90,
  // rest 255 and raw 200 give 55. Nothing is clamped, so rest 20 and raw 10 give -10.
  return rest <= 100 ? raw - rest : rest - raw;
}

KIV::Metadata::Class* InputAssignmentHelper::ButtonConfig::GetMetadata() {
  using R = InputAssignmentHelper::ButtonConfig;
  return DescribeClass<R, 1>({"InputAssignmentHelperButtonConfig"}, [](ClassProperties& p) {
    p.Add<GInt>("m_iRestValue", offsetof(R, m_iRestValue), sizeof(GInt));
  });
}

KIV::Metadata::Class* InputAssignmentHelper::GetMetadata() {
  using R = InputAssignmentHelper;
  return DescribeClass<R, 1>({"InputAssignmentHelper"}, [](ClassProperties& p) {
    p.AddArray<ButtonConfig>("m_aButtons", offsetof(R, m_aButtons), sizeof(KIV::CGrowableArray<ButtonConfig>));
  });
}

KIV::Metadata::Class* g_pInputAssignmentHelperMetadata = InputAssignmentHelper::GetMetadata();
KIV::Metadata::Class* g_pInputAssignmentHelperButtonConfigMetadata = InputAssignmentHelper::ButtonConfig::GetMetadata();

/*
 * Maps merge codes to service names; the unset 0 yields "_putMax".
 */
#include "net/CWriteStatField.h"

namespace NET {

const char* CWriteStatField::GetMergeOperationName() const {
  switch (m_merge) {
    case kPutLast: return "_putLast";
    case kPutMin: return "_putMin";
    default: return "_putMax";
  }
}

}  // namespace NET

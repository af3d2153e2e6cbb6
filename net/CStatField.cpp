/*
 * Builds a column value from a copied attribute and its column number.
 */
#include "net/CStatField.h"

namespace NET {

CStatField::CStatField(const NetAttribute& value, int32_t column) : NetAttribute(value), m_column(column) {}

}  // namespace NET

#pragma once
// What the after-effect records' metadata builders share.
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

#define AFX_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

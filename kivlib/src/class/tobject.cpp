// SPDX-License-Identifier: Zlib
// The root class of the containers.
#include "kivlib/class/tobject.h"

namespace kivlib {

// Out of line so that the class has one home for its virtual table.
TObject::~TObject() = default;

}  // namespace kivlib

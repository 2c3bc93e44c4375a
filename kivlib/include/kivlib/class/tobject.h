// SPDX-License-Identifier: Zlib
// The root class of the containers.
#pragma once

#include <cstdint>

namespace kivlib {

// Every object held by a container derives from TObject, so that an owning container can
// destroy it through the virtual destructor.
class TObject {
 public:
  // Virtual, so that a container's delete reaches the object's own destructor.
  virtual ~TObject();

  int16_t Class_ID = 0;  // a class tag for the user; the library never sets or reads it
};

}  // namespace kivlib

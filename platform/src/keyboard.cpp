// SPDX-License-Identifier: Zlib
#include "platform/keyboard.h"

namespace platform {

bool Keyboard::push(uint16_t key) {
  // A full buffer refuses the new key and keeps the older ones.
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

// Callers check for a key first, as count_ is not tested here.
uint16_t Keyboard::take() {
  const uint16_t key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace platform

// SPDX-License-Identifier: Zlib
// A singly linked stack of untyped items.
//
// The stack owns its nodes and its items: Pop, Destroy and destruction release items through
// ClearItem, which Stack answers with a raw release (::operator delete, no destructor runs).
// A subclass that overrides ClearItem calls Destroy() in its own destructor, since the base
// destructor can no longer reach the override.
#pragma once

#include <cstdint>

#include "kivlib/class/tobject.h"

namespace kivlib {

// The stack: Head is the top.
class Stack : public TObject {
 public:
  // One node: the item and the node below it, null at the bottom.
  struct PILA {
    void* Item;
    PILA* Sig;
  };

  // An empty stack.
  Stack() = default;
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;
  // Releases every item still held through Stack's ClearItem.
  ~Stack() override;

  // Releases I as a raw block.
  virtual void ClearItem(void* I);

  // Puts I on top. Without memory for a node the stack stays as it was and I, handed over all
  // the same, is released through ClearItem: Elems tells the caller whether it went on.
  void Push(void* I);
  // Removes the top node and releases its item; the stack must not be empty.
  void Pop();
  // The item on top, left there; the stack must not be empty.
  void* Top() const;
  // 1 when the stack has no node, else 0.
  int16_t Empty() const;
  // Pops until empty.
  void Destroy();

  PILA* Head = nullptr;  // the top node, null when empty
  int32_t Elems = 0;     // the number of nodes
};

}  // namespace kivlib

// SPDX-License-Identifier: Zlib
// A singly linked stack of untyped items.
#include "kivlib/class/stack.h"

#include <new>

#include "kivlib/class/list.h"

namespace kivlib {

Stack::~Stack() { Destroy(); }

void Stack::ClearItem(void* I) { detail::release_item(I); }

void Stack::Push(void* I) {
  PILA* node = new (std::nothrow) PILA{I, Head};
  // Without memory for a node the item is released here, so the stack takes ownership either way;
  // an unchanged Elems shows the failure.
  if (node == nullptr) {
    ClearItem(I);
    return;
  }
  Head = node;
  ++Elems;
}

// Needs a non-empty stack, as Top does: Head is read untested.
void Stack::Pop() {
  PILA* node = Head;
  Head = node->Sig;
  ClearItem(node->Item);
  delete node;
  --Elems;
}

void* Stack::Top() const { return Head->Item; }

int16_t Stack::Empty() const { return Head == nullptr ? 1 : 0; }

void Stack::Destroy() {
  while (!Empty()) Pop();
}

}  // namespace kivlib

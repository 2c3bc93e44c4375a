// SPDX-License-Identifier: Zlib
// Doubly linked lists of untyped items.
//
// Every insertion links a node before its successor (null: after Last) and every removal
// unlinks one node, so the head, tail and middle cases share the same two steps and the
// invariants (Head and Last null together, Head->Ant and Last->Sig null) hold throughout.
// Removed nodes wait on the spare chain, so that refilling a list costs no allocation.
#include "kivlib/class/list.h"

#include <new>
#include <utility>

namespace kivlib {

namespace detail {

void release_item(void* I) { ::operator delete(I); }

}  // namespace detail

BaseList::~BaseList() {
  while (Spare != nullptr) delete std::exchange(Spare, Spare->Sig);
}

// The node pos steps from Head; the caller keeps pos within 0..Elems - 1.
BaseList::LIST* BaseList::NodeAt(int32_t pos) const {
  LIST* node = Head;
  for (int32_t step = 0; step < pos; ++step) node = node->Sig;
  return node;
}

// A spare node, else a new one; null when memory ran out.
BaseList::LIST* BaseList::TakeNode() {
  if (Spare == nullptr) return new (std::nothrow) LIST;
  --Spares;
  return std::exchange(Spare, Spare->Sig);
}

// Links node in front of next, or after Last when next is null.
void BaseList::LinkBefore(LIST* node, LIST* next) {
  node->Sig = next;
  node->Ant = next != nullptr ? next->Ant : Last;
  if (node->Ant != nullptr) {
    node->Ant->Sig = node;
  } else {
    Head = node;
  }
  if (next != nullptr) {
    next->Ant = node;
  } else {
    Last = node;
  }
}

void BaseList::Unlink(LIST* node) {
  if (node->Ant != nullptr) {
    node->Ant->Sig = node->Sig;
  } else {
    Head = node->Sig;
  }
  if (node->Sig != nullptr) {
    node->Sig->Ant = node->Ant;
  } else {
    Last = node->Ant;
  }
}

int16_t BaseList::InsertBefore(LIST* next, void* I) {
  LIST* node = TakeNode();
  if (node == nullptr) return 0;
  node->Item = I;
  LinkBefore(node, next);
  ++Elems;
  return -1;
}

int16_t BaseList::PutAt(int32_t pos, void* I) {
  if (pos < 0) return 0;
  return InsertBefore(pos < Elems ? NodeAt(pos) : nullptr, I);
}

void* BaseList::GetAt(int32_t pos) const {
  if (Head == nullptr || pos < 0 || pos > Elems - 1) return nullptr;
  return NodeAt(pos)->Item;
}

// Unlinks node, releases its item and keeps the node as a spare.
void BaseList::Remove(LIST* node) {
  Unlink(node);
  ClearItem(node->Item);
  node->Sig = std::exchange(Spare, node);
  ++Spares;
  --Elems;
}

void BaseList::DeleteAt(int32_t pos) {
  if (Head == nullptr || pos < 0) return;
  Remove(pos >= Elems - 1 ? Last : NodeAt(pos));
}

void BaseList::Destroy() {
  while (Head != nullptr) Remove(Head);
  Elems = 0;
  Head = Iter = Last = nullptr;
}

int16_t BaseList::Empty() const { return Head == nullptr ? 1 : 0; }

int16_t BaseList::Reserve(int32_t n) {
  for (; Spares < n; ++Spares) {
    LIST* node = new (std::nothrow) LIST;
    if (node == nullptr) return 0;
    node->Sig = std::exchange(Spare, node);
  }
  return -1;
}

void BaseList::DecIterate() {
  if (Iter->Ant != nullptr) Iter = Iter->Ant;
}

int16_t BaseList::LastIterate() const { return Iter->Sig == nullptr ? 1 : 0; }

int16_t BaseList::FirstIterate() const { return Iter->Ant == nullptr ? 1 : 0; }

List::~List() { Destroy(); }

void List::ClearItem(void* I) { detail::release_item(I); }

int16_t List::Insert(void* I) { return InsertAt(0, I); }

int16_t List::InsertAt(int32_t pos, void* I) { return PutAt(pos, I); }

OrderedList::~OrderedList() { Destroy(); }

void OrderedList::ClearItem(void* I) { detail::release_item(I); }

// Links in front of the first node that I is to stand before: the position PutAt would get,
// without a second walk to it.
int16_t OrderedList::Insert(void* I) {
  LIST* next = Head;
  while (next != nullptr && Compare(I, next->Item) == 0) next = next->Sig;
  return InsertBefore(next, I);
}

}  // namespace kivlib

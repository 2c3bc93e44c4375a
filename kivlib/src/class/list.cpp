// Doubly linked lists of untyped items.
//
// Every insertion links a node before its successor (null: after Last) and every removal
// unlinks one node, so the head, tail and middle cases share the same two steps and the
// invariants (Head and Last null together, Head->Ant and Last->Sig null) hold throughout.
#include "kivlib/class/list.h"

#include <new>

namespace kivlib {

namespace detail {

void release_item(void* I) { ::operator delete(I); }

}  // namespace detail

// The node pos steps from Head; the caller keeps pos within 0..Elems - 1.
BaseList::LIST* BaseList::NodeAt(int32_t pos) const {
  LIST* node = Head;
  for (int32_t step = 0; step < pos; ++step) node = node->Sig;
  return node;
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

int16_t BaseList::PutAt(int32_t pos, void* I) {
  if (pos < 0) return 0;
  LIST* node = new (std::nothrow) LIST{I, nullptr, nullptr};
  if (node == nullptr) return 0;
  LinkBefore(node, pos < Elems ? NodeAt(pos) : nullptr);
  ++Elems;
  return -1;
}

void* BaseList::GetAt(int32_t pos) const {
  if (Head == nullptr || pos < 0 || pos > Elems - 1) return nullptr;
  return NodeAt(pos)->Item;
}

void BaseList::DeleteAt(int32_t pos) {
  if (Head == nullptr || pos < 0) return;
  LIST* node = pos >= Elems - 1 ? Last : NodeAt(pos);
  Unlink(node);
  ClearItem(node->Item);
  delete node;
  --Elems;
}

void BaseList::Destroy() {
  while (!Empty()) DeleteAt(0);
  Elems = 0;
  Head = Iter = Last = nullptr;
}

int16_t BaseList::Empty() const { return Head == nullptr ? 1 : 0; }

void BaseList::ResetIterate() { Iter = Head; }

void* BaseList::GetIterate() const { return Iter->Item; }

void BaseList::IncIterate() {
  if (Iter->Sig != nullptr) Iter = Iter->Sig;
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

int16_t OrderedList::Insert(void* I) {
  int32_t pos = 0;
  for (const LIST* node = Head; node != nullptr && Compare(I, node->Item) == 0; node = node->Sig) {
    ++pos;
  }
  return PutAt(pos, I);
}

}  // namespace kivlib

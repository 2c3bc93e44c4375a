// SPDX-License-Identifier: Zlib
// Doubly linked lists of untyped items: the base with positions and an iterator, the plain list
// and the ordered list.
//
// A list owns its nodes and its items. An item leaves the list only through ClearItem, on
// DeleteAt, Destroy or destruction; List and OrderedList release it as a raw block
// (::operator delete, no destructor runs), so their items are single blocks from operator new.
// A removed node is kept as a spare for the list's next insertion and freed with the list, so
// a list that is filled and emptied over and over allocates nodes only while it grows.
//
// A base destructor cannot reach an override, so each class that has its own ClearItem empties
// itself in its own destructor, while the object is still of that class: List and OrderedList
// do. A subclass that overrides ClearItem calls Destroy() in its destructor likewise; one that
// only adds a Compare (or nothing) needs no destructor of its own.
#pragma once

#include <cstdint>

#include "kivlib/class/tobject.h"

namespace kivlib {

// What the lists share: the nodes, positions from 0 at Head, the iterator and the spares.
class BaseList : public TObject {
 public:
  // One node: the item and its neighbours, null at the ends.
  struct LIST {
    void* Item;
    LIST* Ant;
    LIST* Sig;
  };

  // An empty list.
  BaseList() = default;
  BaseList(const BaseList&) = delete;
  BaseList& operator=(const BaseList&) = delete;
  // Frees the spare nodes; the items are the derived class's to release, in its destructor.
  ~BaseList() override;

  // Inserts I so that it stands at position pos (past the end: appended); -1 on success, 0 for
  // a negative pos or no memory for the node, the list unchanged.
  int16_t PutAt(int32_t pos, void* I);
  // The item at position pos; null for an empty list or pos outside 0..Elems - 1.
  void* GetAt(int32_t pos) const;
  // Removes the node at pos (past the end: the last) and releases its item; an empty list or
  // a negative pos is ignored. Iter is not moved.
  void DeleteAt(int32_t pos);
  // Removes every node, releasing every item.
  void Destroy();
  // 1 when the list has no node, else 0.
  int16_t Empty() const;
  // Keeps spare nodes for the next n insertions, so that they need no memory; -1 on success, 0
  // when memory ran out (the spares allocated so far are kept).
  int16_t Reserve(int32_t n);

  // The iterator: ResetIterate on a non-empty list first, then the others. The steps a full
  // pass takes are defined here, so that they cost no call.

  // Puts the iterator on the first node.
  void ResetIterate() { Iter = Head; }
  // The item of the node under the iterator.
  void* GetIterate() const { return Iter->Item; }
  // Steps to the next node; on the last node the iterator stays.
  void IncIterate() {
    if (Iter->Sig != nullptr) Iter = Iter->Sig;
  }
  // Steps to the previous node; on the first node the iterator stays.
  void DecIterate();
  // 1 when the iterator's node is the last, else 0.
  int16_t LastIterate() const;
  // 1 when the iterator's node is the first, else 0.
  int16_t FirstIterate() const;

  // Releases item I, as the list's class owns it.
  virtual void ClearItem(void* I) = 0;

  LIST* Head = nullptr;  // the first node, null when empty
  LIST* Iter = nullptr;  // the iterator's node
  LIST* Last = nullptr;  // the last node, null when empty
  int32_t Elems = 0;     // the number of nodes

 protected:
  // Links a node holding I in front of next (null: after Last); -1 on success, 0 when no node
  // could be had, the list unchanged.
  int16_t InsertBefore(LIST* next, void* I);

 private:
  LIST* NodeAt(int32_t pos) const;
  LIST* TakeNode();
  void LinkBefore(LIST* node, LIST* next);
  void Unlink(LIST* node);
  void Remove(LIST* node);

  LIST* Spare = nullptr;  // removed nodes, chained through Sig
  int32_t Spares = 0;
};

// A list in the order of insertion by position.
class List : public BaseList {
 public:
  // An empty list.
  List() = default;
  // Releases every item still held through List's ClearItem.
  ~List() override;
  // Releases I as a raw block.
  void ClearItem(void* I) override;
  // InsertAt(0, I): I becomes the first item.
  int16_t Insert(void* I);
  // PutAt(pos, I).
  int16_t InsertAt(int32_t pos, void* I);
};

// A list kept in the order given by Compare.
class OrderedList : public BaseList {
 public:
  // An empty list.
  OrderedList() = default;
  // Releases every item still held through OrderedList's ClearItem.
  ~OrderedList() override;
  // Releases I as a raw block.
  void ClearItem(void* I) override;
  // Non-zero when item I is to stand before item L.
  virtual int16_t Compare(void* I, void* L) = 0;
  // Inserts I before the first item L with Compare(I, L) non-zero, else at the end; the result
  // of PutAt.
  int16_t Insert(void* I);
};

namespace detail {
// Releases a container item as a raw block: the ClearItem of the owning containers.
void release_item(void* I);
}  // namespace detail

}  // namespace kivlib

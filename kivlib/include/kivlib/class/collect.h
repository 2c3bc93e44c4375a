// SPDX-License-Identifier: Zlib
// Growable and sorted collections of objects.
//
// A collection is a table of TObject pointers that grows by a fixed step when full. An owning
// collection (ClearItems non-zero) destroys its objects with delete when it frees, replaces,
// resets or is destroyed, so its objects must each come from a single `new`.
//
// The table's byte size is a 16-bit unsigned value of 4 bytes per slot, so a table holds at most
// kMaxCollectionSlots slots. A table that would be larger, or that cannot be allocated, is not
// made: the collection keeps what it had and a full collection refuses the insertion (the object
// stays the caller's, the collection is unchanged; compare `count` to see it).
#pragma once

#include <cstdint>

#include "kivlib/class/tobject.h"

namespace kivlib {

// The most slots whose byte size fits in 16 bits.
constexpr int32_t kMaxCollectionSlots = 0xFFFF / 4;

// Storage, growth, removal and ownership shared by the collections.
class TBaseCollection : public TObject {
 public:
  // A table of Items null slots (none when Items is negative or too large), growing by Grow.
  TBaseCollection(int16_t Items, int16_t Grow, int16_t ClearItems);
  // Destroy().
  ~TBaseCollection() override;
  TBaseCollection(const TBaseCollection&) = delete;
  TBaseCollection& operator=(const TBaseCollection&) = delete;

  // The pointer in slot Pos, unchecked: the caller keeps 0 <= Pos < count.
  TObject* At(int16_t Pos);
  // Takes the object out of slot Pos without destroying it; ignores Pos outside 0..count-1.
  void AtRemove(int32_t Pos);
  // Removes the object at Pos and, when owning, destroys it; ignores Pos outside 0..count-1.
  void AtFree(int32_t Pos);
  // Destroys the objects when owning, then empties the collection back to initSize slots.
  void Reset();
  // Destroys the objects when owning and releases the table, leaving no slots.
  void Destroy();
  // Destroys every held object and nulls its slot; count is unchanged.
  void DeleteObjects();
  // Forgets every pointer and replaces the table by initSize null slots.
  void DeleteItems();
  // Adds sizeGrow null slots, unless the table would be too large or cannot be allocated.
  void GrowBuffer();
  // The number of objects held.
  uint16_t Size() const;

  int32_t size;          // slots in the table
  int32_t initSize;      // slots made by the constructor, and by Reset and DeleteItems
  int32_t count;         // objects held, in slots 0 to count - 1
  uint16_t sizeGrow;     // slots added when the table is full
  int16_t Delete_Items;  // non-zero: the collection owns its objects
  TObject** CItems;      // the table; null when there is none

 protected:
  // Moves slots index..count-1 up and puts item at index; refused for index outside 0..count
  // or when the table is full and cannot grow.
  void InsertSlot(int32_t index, TObject* item);
};

// A collection with insertion and replacement by position.
class TCollection : public TBaseCollection {
 public:
  // As TBaseCollection.
  TCollection(int16_t Items, int16_t Grow, int16_t ClearItems);

  // Inserts item at index, moving the following objects up; see InsertSlot for refusals.
  void AtInsert(int32_t index, TObject* item);
  // Replaces slot index (destroying its object when owning); ignores index outside 0..count-1.
  void AtPut(int32_t index, TObject* T);
};

// A collection kept in the order given by Compare.
class TSortedCollection : public TBaseCollection {
 public:
  // As TBaseCollection.
  TSortedCollection(int16_t Items, int16_t Grow, int16_t ClearItems);

  // Non-zero when a is to stand before b; supplied by the ordering class.
  virtual int16_t Compare(TObject* a, TObject* b) = 0;
  // Inserts item at index, as TCollection::AtInsert.
  void _Insert(int32_t index, TObject* item);
  // Inserts T before the first object that Compare puts after it, or at the end, so equal keys
  // keep their order of insertion.
  void Insert(TObject* T);
};

}  // namespace kivlib

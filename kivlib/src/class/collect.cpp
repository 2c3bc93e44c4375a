// SPDX-License-Identifier: Zlib
// Growable and sorted collections of objects.
#include "kivlib/class/collect.h"

#include <algorithm>
#include <new>

namespace kivlib {

namespace {

// A table of n null slots, or null when n slots would not fit the 16-bit byte size or the
// allocation fails. A wrapped byte size would give a table too small for its slots.
TObject** NewTable(int32_t n) {
  if (n < 0 || n > kMaxCollectionSlots) return nullptr;
  return new (std::nothrow) TObject* [static_cast<size_t>(n)] {};
}

}  // namespace

TBaseCollection::TBaseCollection(int16_t Items, int16_t Grow, int16_t ClearItems)
    : size(Items),
      initSize(Items),
      count(0),
      sizeGrow(static_cast<uint16_t>(Grow)),
      Delete_Items(ClearItems),
      CItems(NewTable(Items)) {
  // Without a table the collection starts with no slots and gets them by growing.
  if (CItems == nullptr) size = initSize = 0;
}

TBaseCollection::~TBaseCollection() { Destroy(); }

TObject* TBaseCollection::At(int16_t Pos) { return CItems[Pos]; }

void TBaseCollection::AtRemove(int32_t Pos) {
  if (Pos < 0 || Pos >= count) return;
  --count;
  std::copy(CItems + Pos + 1, CItems + count + 1, CItems + Pos);
  CItems[count] = nullptr;
}

void TBaseCollection::AtFree(int32_t Pos) {
  if (Pos < 0 || Pos >= count) return;
  TObject* item = CItems[Pos];
  AtRemove(Pos);
  if (Delete_Items != 0) delete item;
}

void TBaseCollection::Reset() {
  if (Delete_Items != 0 && count != 0) DeleteObjects();
  DeleteItems();
}

void TBaseCollection::Destroy() {
  if (Delete_Items != 0 && count != 0) DeleteObjects();
  delete[] CItems;
  CItems = nullptr;
  size = 0;
  count = 0;
}

void TBaseCollection::DeleteObjects() {
  for (int32_t a = 0; a < count; ++a) {
    delete CItems[a];
    CItems[a] = nullptr;
  }
}

void TBaseCollection::DeleteItems() {
  delete[] CItems;
  CItems = NewTable(initSize);
  size = CItems != nullptr ? initSize : 0;
  count = 0;
}

void TBaseCollection::GrowBuffer() {
  TObject** table = NewTable(size + sizeGrow);
  if (table == nullptr) return;
  std::copy(CItems, CItems + count, table);
  delete[] CItems;
  CItems = table;
  size += sizeGrow;
}

uint16_t TBaseCollection::Size() const { return static_cast<uint16_t>(count); }

void TBaseCollection::InsertSlot(int32_t index, TObject* item) {
  if (index < 0 || index > count) return;
  if (count == size) GrowBuffer();
  if (count == size) return;
  std::copy_backward(CItems + index, CItems + count, CItems + count + 1);
  ++count;
  CItems[index] = item;
}

TCollection::TCollection(int16_t Items, int16_t Grow, int16_t ClearItems)
    : TBaseCollection(Items, Grow, ClearItems) {}

void TCollection::AtInsert(int32_t index, TObject* item) { InsertSlot(index, item); }

void TCollection::AtPut(int32_t index, TObject* T) {
  if (index < 0 || index >= count) return;
  if (Delete_Items != 0) delete CItems[index];
  CItems[index] = T;
}

TSortedCollection::TSortedCollection(int16_t Items, int16_t Grow, int16_t ClearItems)
    : TBaseCollection(Items, Grow, ClearItems) {}

void TSortedCollection::_Insert(int32_t index, TObject* item) { InsertSlot(index, item); }

void TSortedCollection::Insert(TObject* T) {
  int32_t a = 0;
  while (a < count && Compare(T, At(static_cast<int16_t>(a))) == 0) ++a;
  _Insert(a, T);
}

}  // namespace kivlib

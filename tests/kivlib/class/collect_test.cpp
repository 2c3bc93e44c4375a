// SPDX-License-Identifier: Zlib
// Collections: growth, positions, ownership, sorted insertion, and the refusals that keep every
// write inside the table.
#include "kivlib/class/collect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

namespace {

// When positive, the table allocation that many calls from now fails. Only the nothrow array
// form is hooked: it is the one the collections allocate their tables with.
int fail_in = 0;

}  // namespace

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (fail_in > 0 && --fail_in == 0) return nullptr;
  try {
    return ::operator new[](n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

using kivlib::TCollection;
using kivlib::TObject;

std::vector<int> destroyed;

// An object that logs its id when destroyed, so a test sees which were destroyed and how often.
struct Item : TObject {
  Item(int16_t k, int i) : key(k), id(i) {}
  ~Item() override { destroyed.push_back(id); }
  int16_t key;
  int id;
};

// Orders by key alone, so objects with equal keys show whether insertion kept their order.
class ByKey : public kivlib::TSortedCollection {
 public:
  using TSortedCollection::TSortedCollection;
  int16_t Compare(TObject* a, TObject* b) override {
    return static_cast<Item*>(a)->key < static_cast<Item*>(b)->key ? 1 : 0;
  }
};

class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    destroyed.clear();
    fail_in = 0;
  }
  void TearDown() override { fail_in = 0; }
};

// The ids in slots 0..count-1.
std::vector<int> ids(kivlib::TBaseCollection& c) {
  std::vector<int> out;
  for (int16_t a = 0; a < c.count; ++a) out.push_back(static_cast<Item*>(c.At(a))->id);
  return out;
}

// Every slot past the held objects is null, as growth and removal must leave them.
bool tail_is_null(const kivlib::TBaseCollection& c) {
  return std::all_of(c.CItems + c.count, c.CItems + c.size, [](TObject* p) { return !p; });
}

// Appends owned objects with ids first..last.
void append(TCollection& c, int first, int last) {
  for (int id = first; id <= last; ++id) c.AtInsert(c.count, new Item(0, id));
}

TEST_F(CollectionTest, ConstructionSetsTheFieldsAndANullTable) {
  TCollection c(5, 3, 1);
  EXPECT_EQ(c.size, 5);
  EXPECT_EQ(c.initSize, 5);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.sizeGrow, 3);
  EXPECT_EQ(c.Delete_Items, 1);
  ASSERT_NE(c.CItems, nullptr);
  EXPECT_TRUE(tail_is_null(c));
}

TEST_F(CollectionTest, GrowsByTheFixedStepWhenFull) {
  TCollection c(4, 2, 1);
  const int expected_size[] = {4, 4, 4, 4, 6, 6, 8, 8, 10};
  for (int n = 1; n <= 9; ++n) {
    c.AtInsert(c.count, new Item(0, n));
    EXPECT_EQ(c.count, n);
    EXPECT_EQ(c.size, expected_size[n - 1]) << "after insertion " << n;
    EXPECT_TRUE(tail_is_null(c));
  }
  EXPECT_EQ(ids(c), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(c.Size(), 9);
}

TEST_F(CollectionTest, AnEmptyTableGrowsAtTheFirstInsertion) {
  // Items 0 gives no slots; a negative count or one whose byte size would not fit 16 bits is
  // taken as 0 too, so the table is never smaller than its slot count says.
  for (int16_t items : {int16_t{0}, int16_t{-1}, int16_t{16384}, int16_t{32767}}) {
    TCollection c(items, 3, 1);
    EXPECT_EQ(c.size, 0) << items;
    EXPECT_EQ(c.initSize, 0) << items;
    append(c, 1, 1);
    EXPECT_EQ(c.size, 3) << items;
    EXPECT_EQ(ids(c), std::vector<int>{1});
  }
}

TEST_F(CollectionTest, AtInsertPutsTheObjectAtItsIndex) {
  struct Case {
    int32_t index;
    std::vector<int> expected;
  };
  // a = 1, b = 2, x = 9; a negative index or one past count is refused.
  const Case cases[] = {{0, {9, 1, 2}}, {1, {1, 9, 2}}, {2, {1, 2, 9}},
                        {-1, {1, 2}},   {3, {1, 2}},    {100000, {1, 2}}};
  for (const Case& k : cases) {
    Item a(0, 1), b(0, 2), x(0, 9);
    TCollection c(2, 2, 0);
    c.AtInsert(0, &a);
    c.AtInsert(1, &b);
    c.AtInsert(k.index, &x);
    EXPECT_EQ(ids(c), k.expected) << "index " << k.index;
    EXPECT_TRUE(tail_is_null(c));
  }
}

TEST_F(CollectionTest, AtRemoveTakesOutWithoutDestroying) {
  TObject* removed = nullptr;
  {
    TCollection c(4, 2, 1);
    append(c, 1, 4);
    removed = c.At(1);
    c.AtRemove(1);
    EXPECT_EQ(ids(c), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(c.CItems[3], nullptr);
    EXPECT_TRUE(destroyed.empty());

    for (int32_t pos : {-1, 3, 5}) c.AtRemove(pos);
    EXPECT_EQ(ids(c), (std::vector<int>{1, 3, 4}));

    c.AtFree(0);
    EXPECT_EQ(ids(c), (std::vector<int>{3, 4}));
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.CItems[2], nullptr);
  }
  // The owning collection destroyed what it still held, never the object taken out.
  EXPECT_EQ(destroyed, (std::vector<int>{1, 3, 4}));
  delete removed;
}

TEST_F(CollectionTest, AtFreeDestroysOnlyWhenOwning) {
  {
    TCollection owning(4, 2, 1);
    append(owning, 1, 3);
    owning.AtFree(1);
    EXPECT_EQ(ids(owning), (std::vector<int>{1, 3}));
    EXPECT_EQ(destroyed, std::vector<int>{2});
    for (int32_t pos : {-1, 2, 40}) owning.AtFree(pos);
    EXPECT_EQ(ids(owning), (std::vector<int>{1, 3}));
    EXPECT_EQ(destroyed, std::vector<int>{2});
  }
  EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 3}));

  destroyed.clear();
  Item a(0, 1), b(0, 2), c3(0, 3);
  TCollection plain(4, 2, 0);
  for (Item* p : {&a, &b, &c3}) plain.AtInsert(plain.count, p);
  plain.AtFree(1);
  EXPECT_EQ(ids(plain), (std::vector<int>{1, 3}));
  EXPECT_TRUE(destroyed.empty());
}

TEST_F(CollectionTest, AtPutReplacesAndDestroysTheOldObjectWhenOwning) {
  TCollection owning(4, 2, 1);
  append(owning, 1, 3);
  owning.AtPut(1, new Item(0, 9));
  EXPECT_EQ(ids(owning), (std::vector<int>{1, 9, 3}));
  EXPECT_EQ(owning.count, 3);
  EXPECT_EQ(destroyed, std::vector<int>{2});

  // An index outside the held objects would write past them or past the table: ignored.
  Item stray(0, 7);
  for (int32_t index : {-1, 3, 4, 70000}) owning.AtPut(index, &stray);
  EXPECT_EQ(ids(owning), (std::vector<int>{1, 9, 3}));
  EXPECT_TRUE(tail_is_null(owning));

  Item a(0, 1), b(0, 2), x(0, 8);
  TCollection plain(2, 2, 0);
  plain.AtInsert(0, &a);
  plain.AtInsert(1, &b);
  plain.AtPut(0, &x);
  EXPECT_EQ(ids(plain), (std::vector<int>{8, 2}));
  EXPECT_EQ(destroyed, std::vector<int>{2});
}

TEST_F(CollectionTest, ResetEmptiesBackToTheInitialCapacity) {
  TCollection owning(2, 3, 1);
  append(owning, 1, 6);
  ASSERT_EQ(owning.size, 8);
  owning.Reset();
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(owning.count, 0);
  EXPECT_EQ(owning.size, 2);
  EXPECT_TRUE(tail_is_null(owning));
  append(owning, 7, 7);
  EXPECT_EQ(ids(owning), std::vector<int>{7});

  destroyed.clear();
  Item a(0, 1), b(0, 2), c3(0, 3);
  TCollection plain(2, 1, 0);
  for (Item* p : {&a, &b, &c3}) plain.AtInsert(plain.count, p);
  plain.Reset();
  EXPECT_EQ(plain.count, 0);
  EXPECT_EQ(plain.size, 2);
  EXPECT_TRUE(destroyed.empty());
}

TEST_F(CollectionTest, EachOwnedObjectIsDestroyedExactlyOnce) {
  {
    TCollection c(2, 2, 1);
    append(c, 1, 5);
    c.Destroy();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(c.CItems, nullptr);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.size, 0);
    destroyed.clear();
    append(c, 6, 6);  // a destroyed collection can be used again
  }
  // The destructor destroys only what came after the explicit Destroy.
  EXPECT_EQ(destroyed, std::vector<int>{6});
}

TEST_F(CollectionTest, DeleteObjectsNullsTheSlotsButKeepsTheCount) {
  TCollection c(4, 2, 1);
  append(c, 1, 3);
  c.DeleteObjects();
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c.count, 3);
  for (int16_t a = 0; a < 3; ++a) EXPECT_EQ(c.At(a), nullptr);
  c.Reset();  // the null slots are skipped: nothing is destroyed twice
  EXPECT_EQ(destroyed.size(), 3u);
}

TEST_F(CollectionTest, SortedInsertionKeepsEqualKeysInInsertionOrder) {
  ByKey c(2, 2, 1);
  const int16_t keys[] = {4, 2, 4, 9};
  for (int n = 0; n < 4; ++n) c.Insert(new Item(keys[n], n));
  // Keys 2, 4 (the first, id 0), 4 (the second, id 2), 9.
  EXPECT_EQ(ids(c), (std::vector<int>{1, 0, 2, 3}));
}

TEST_F(CollectionTest, SortedInsertionMatchesAStableSort) {
  const int16_t keys[] = {5, -3, 5, 0, 7, -3, 7, 7, 1, 0, -32768, 32767, 5, 1, 0, 2, 2, -3};
  ByKey c(3, 4, 1);
  std::vector<std::pair<int16_t, int>> expected;
  for (int n = 0; n < static_cast<int>(std::size(keys)); ++n) {
    c.Insert(new Item(keys[n], n));
    expected.emplace_back(keys[n], n);
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& l, const auto& r) { return l.first < r.first; });
  std::vector<int> want;
  for (const auto& e : expected) want.push_back(e.second);
  EXPECT_EQ(ids(c), want);
}

TEST_F(CollectionTest, SortedUnderscoreInsertPlacesByIndexLikeAtInsert) {
  ByKey c(1, 1, 1);
  c._Insert(0, new Item(9, 1));
  c._Insert(0, new Item(1, 2));  // no ordering: the index alone decides
  Item refused(5, 3);
  c._Insert(-1, &refused);
  c._Insert(3, &refused);
  EXPECT_EQ(ids(c), (std::vector<int>{2, 1}));
}

TEST_F(CollectionTest, AFullCollectionThatCannotGrowRefusesTheInsertion) {
  // Growth step 0: the table never gets another slot.
  Item a(1, 1), b(2, 2), x(0, 9);
  TCollection c(2, 0, 0);
  c.AtInsert(0, &a);
  c.AtInsert(1, &b);
  c.AtInsert(0, &x);
  EXPECT_EQ(ids(c), (std::vector<int>{1, 2}));
  EXPECT_EQ(c.size, 2);

  // The same for sorted insertion, with an owning collection: the refused object is not taken.
  ByKey s(1, 0, 1);
  s.Insert(new Item(5, 5));
  Item refused(1, 6);
  s.Insert(&refused);
  EXPECT_EQ(ids(s), std::vector<int>{5});
  EXPECT_TRUE(destroyed.empty());
}

TEST_F(CollectionTest, GrowthStopsAtTheLargestTableA16BitSizeCanHold) {
  // 16383 slots are 65532 bytes; one more would wrap the byte size.
  TCollection c(16380, 3, 0);
  Item x(0, 1);
  for (int n = 0; n < 16383; ++n) c.AtInsert(c.count, &x);
  EXPECT_EQ(c.size, 16383);
  EXPECT_EQ(c.count, 16383);
  Item y(0, 2);
  c.AtInsert(0, &y);
  EXPECT_EQ(c.count, 16383);
  EXPECT_EQ(c.size, 16383);
  EXPECT_EQ(c.At(0), &x);

  // A step that is negative as a 16-bit int is a huge unsigned step: refused too.
  TCollection huge(0, -1, 0);
  EXPECT_EQ(huge.sizeGrow, 65535);
  huge.AtInsert(0, &x);
  EXPECT_EQ(huge.count, 0);
}

TEST_F(CollectionTest, AFailedAllocationLeavesTheCollectionAsItWas) {
  Item a(0, 1), b(0, 2), x(0, 9);
  TCollection c(2, 2, 0);
  c.AtInsert(0, &a);
  c.AtInsert(1, &b);
  TObject** table = c.CItems;
  fail_in = 1;
  c.AtInsert(1, &x);
  EXPECT_EQ(fail_in, 0) << "the growth should have asked for a table";
  EXPECT_EQ(c.CItems, table);
  EXPECT_EQ(c.size, 2);
  EXPECT_EQ(ids(c), (std::vector<int>{1, 2}));
  c.AtInsert(1, &x);  // memory back: the insertion goes through
  EXPECT_EQ(ids(c), (std::vector<int>{1, 9, 2}));

  // A failed table at Reset leaves no slots; the next insertion grows them.
  fail_in = 1;
  c.Reset();
  EXPECT_EQ(c.CItems, nullptr);
  EXPECT_EQ(c.size, 0);
  EXPECT_EQ(c.count, 0);
  c.AtInsert(0, &x);
  EXPECT_EQ(ids(c), std::vector<int>{9});

  // A failed table at construction leaves no slots either.
  fail_in = 1;
  TCollection d(4, 2, 0);
  EXPECT_EQ(d.size, 0);
  d.AtInsert(0, &a);
  EXPECT_EQ(ids(d), std::vector<int>{1});
}

}  // namespace

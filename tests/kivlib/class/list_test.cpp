// SPDX-License-Identifier: Zlib
// Lists: positions at both ends and past them, the iterator, ordered insertion, and that every
// item reaches the ClearItem of the list's own class exactly once.
#include "kivlib/class/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "support/allocation_hooks.h"

namespace {

using kivlib::BaseList;
using kivlib::List;
using kivlib::OrderedList;

// An item with a key to sort on and a tag to tell equal keys apart.
struct Item {
  // Tests identify items by this value; tag matters only where two keys are equal.
  int16_t key;
  int16_t tag;
};

// Each item is allocated on its own, and a list that accepts it takes over its release.
void* NewItem(int16_t key, int16_t tag = 0) { return new Item{key, tag}; }
int16_t Key(const void* item) { return static_cast<const Item*>(item)->key; }

// The keys from Head to Last, after checking the links both ways against Elems.
std::vector<int16_t> Keys(const BaseList& list) {
  std::vector<int16_t> forward;
  const BaseList::LIST* previous = nullptr;
  for (const BaseList::LIST* node = list.Head; node != nullptr; node = node->Sig) {
    // Every backward link must name the node just visited, so one forward walk proves both
    // directions.
    EXPECT_EQ(node->Ant, previous);
    forward.push_back(Key(node->Item));
    previous = node;
  }
  EXPECT_EQ(list.Last, previous);
  EXPECT_EQ(list.Elems, static_cast<int32_t>(forward.size()));
  // Head and Last must be null together; an empty list with one of them still set would be half
  // unlinked.
  EXPECT_EQ(list.Head == nullptr, list.Last == nullptr);
  return forward;
}

// A list of the given keys in that order, tags 0.
void Fill(List& list, std::initializer_list<int16_t> keys) {
  // Elems as the position is one past the last node, which appends. A failed assertion returns
  // from this helper only, not from the calling test.
  for (int16_t key : keys) ASSERT_EQ(list.InsertAt(list.Elems, NewItem(key)), -1);
}

// Records the key of each item it releases, then releases it as List does. Its destructor
// empties it, so destruction reaches this ClearItem.
class LoggingList : public List {
 public:
  // The log is held by reference and written to during destruction, so it has to be declared
  // before the list.
  explicit LoggingList(std::vector<int16_t>& log) : log_(log) {}
  // By the time a base destructor runs, virtual calls no longer reach this class. Without Destroy
  // here, the items left would bypass the log.
  ~LoggingList() override { Destroy(); }
  void ClearItem(void* I) override {
    log_.push_back(Key(I));
    List::ClearItem(I);
  }

 private:
  std::vector<int16_t>& log_;
};

// Items stand before the first item of a greater key.
class ByKey : public OrderedList {
 public:
  int16_t Compare(void* I, void* L) override { return Key(I) < Key(L) ? 1 : 0; }
};

class LoggingByKey : public ByKey {
 public:
  explicit LoggingByKey(std::vector<int16_t>& log) : log_(log) {}
  ~LoggingByKey() override { Destroy(); }
  void ClearItem(void* I) override {
    log_.push_back(Key(I));
    ByKey::ClearItem(I);
  }

 private:
  std::vector<int16_t>& log_;
};

TEST(ListTest, PutAtPlacesTheItemAtItsPositionOrAppends) {
  struct Case {
    int32_t pos;
    std::vector<int16_t> expected;
  };
  // Position 2 is the end of a two-item list; 7 and the largest int32_t are past it and append as
  // well.
  const Case cases[] = {
      {0, {9, 1, 2}}, {1, {1, 9, 2}}, {2, {1, 2, 9}}, {7, {1, 2, 9}}, {2147483647, {1, 2, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    List list;
    Fill(list, {1, 2});
    EXPECT_EQ(list.PutAt(c.pos, NewItem(9)), -1);
    EXPECT_EQ(Keys(list), c.expected);
  }
}

TEST(ListTest, PutAtOnAnEmptyListMakesTheOnlyNode) {
  // With no nodes, position 3 is past the end just as it would be in a longer list, and the item
  // becomes both Head and Last.
  for (int32_t pos : {0, 3}) {
    List list;
    EXPECT_EQ(list.PutAt(pos, NewItem(4)), -1);
    EXPECT_EQ(list.Head, list.Last);
    EXPECT_EQ(Keys(list), std::vector<int16_t>{4});
  }
}

TEST(ListTest, PutAtRefusesANegativePositionAndAMissingNode) {
  std::vector<int16_t> released;
  LoggingList list(released);
  Fill(list, {1, 2});
  // Lives on the stack, which is possible only because both calls refuse it; a list that kept it
  // would later try to release it.
  Item item{9, 0};
  EXPECT_EQ(list.PutAt(-1, &item), 0);
  // 0 makes the next nothrow allocation fail, the one for the node. The answer is stored and the
  // hook set back to -1 before any check runs, so only PutAt meets the failure.
  kivtest::alloc::nothrow_left = 0;
  const int16_t refused = list.PutAt(1, &item);
  kivtest::alloc::nothrow_left = -1;
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(Keys(list), (std::vector<int16_t>{1, 2}));
  EXPECT_TRUE(released.empty());  // a refused item stays the caller's
}

TEST(ListTest, InsertPutsEachNewItemFirstAndInsertAtWhereAsked) {
  List list;
  for (int16_t key : {1, 2, 3}) EXPECT_EQ(list.Insert(NewItem(key)), -1);
  EXPECT_EQ(Keys(list), (std::vector<int16_t>{3, 2, 1}));
  // Position 1 counts from the current Head, so 7 goes between 3 and 2, the order Insert left and
  // not the order of arrival.
  EXPECT_EQ(list.InsertAt(1, NewItem(7)), -1);
  Item refused{8, 0};
  EXPECT_EQ(list.InsertAt(-2, &refused), 0);
  EXPECT_EQ(Keys(list), (std::vector<int16_t>{3, 7, 2, 1}));
}

TEST(ListTest, GetAtAnswersInsideTheListAndNullOutside) {
  List list;
  EXPECT_EQ(list.GetAt(0), nullptr);
  Fill(list, {5, 6, 7});
  EXPECT_EQ(Key(list.GetAt(0)), 5);
  EXPECT_EQ(Key(list.GetAt(1)), 6);
  EXPECT_EQ(Key(list.GetAt(2)), 7);
  EXPECT_EQ(list.GetAt(3), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(Keys(list), (std::vector<int16_t>{5, 6, 7}));  // reading keeps the items
}

TEST(ListTest, DeleteAtReleasesTheItemAtThePositionOrTheLast) {
  struct Case {
    int32_t pos;
    std::vector<int16_t> left;
    std::vector<int16_t> released;
  };
  // Unlike GetAt, a position past the end isn't refused: 100 removes the last item. Only a
  // negative one does nothing.
  const Case cases[] = {
      {0, {2, 3}, {1}}, {1, {1, 3}, {2}}, {2, {1, 2}, {3}}, {100, {1, 2}, {3}}, {-1, {1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    std::vector<int16_t> released;
    LoggingList list(released);
    Fill(list, {1, 2, 3});
    list.DeleteAt(c.pos);
    EXPECT_EQ(Keys(list), c.left);
    // Compared while the list is still alive; its destructor will add the remaining keys to the
    // same log.
    EXPECT_EQ(released, c.released);
  }
}

TEST(ListTest, DeleteAtOfTheOnlyNodeEmptiesTheList) {
  // Position 5 takes the path that falls back to the last node, which here is also the first, so
  // both ends must be cleared either way.
  for (int32_t pos : {0, 5}) {
    SCOPED_TRACE(pos);
    List list;
    Fill(list, {1});
    list.DeleteAt(pos);
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(list.Last, nullptr);
    EXPECT_EQ(list.Elems, 0);
    EXPECT_EQ(list.Empty(), 1);
    list.DeleteAt(0);  // an empty list is left alone
    EXPECT_EQ(list.Elems, 0);
  }
}

TEST(ListTest, RandomEditsKeepTheLinksAndMatchAPlainSequence) {
  List list;
  std::vector<int16_t> model;
  // A fixed start value makes each run repeat the same edits, so a failure can be reproduced.
  uint32_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    // The high bits are used because the low bits of such a generator repeat after very few steps.
    return (state >> 16) % n;
  };
  for (int16_t step = 0; step < 400; ++step) {
    // Positions run from -1 to size + 2, so refusals, both ends and places past the end all come
    // up. With an empty list that is -1 to 2.
    const auto pos = static_cast<int32_t>(next(static_cast<uint32_t>(model.size()) + 4)) - 1;
    if (next(3) != 0) {
      Item* item = new Item{step, 0};
      EXPECT_EQ(list.PutAt(pos, item), pos < 0 ? 0 : -1);
      if (pos < 0) {
        delete item;  // refused: still ours
      } else {
        // Clamping to size mirrors PutAt, which appends when the position is too large.
        model.insert(model.begin() + std::min<size_t>(static_cast<size_t>(pos), model.size()),
                     step);
      }
    } else {
      list.DeleteAt(pos);
      if (pos >= 0 && !model.empty()) {
        // Clamping to size - 1 mirrors DeleteAt, which takes the last item when the position is
        // too large.
        model.erase(model.begin() + std::min<size_t>(static_cast<size_t>(pos), model.size() - 1));
      }
    }
    // Checked after every edit, and fatal, so a failure stops at the step that broke the list.
    ASSERT_EQ(Keys(list), model);
  }
}

TEST(ListTest, IteratorWalksBothWaysAndStopsAtTheEnds) {
  List list;
  Fill(list, {1, 2, 3});
  list.ResetIterate();
  EXPECT_EQ(list.FirstIterate(), 1);
  std::vector<int16_t> seen;
  // Counts nodes instead of testing for an end, because IncIterate never leaves the list; the
  // third call here already stays on the last node.
  for (int32_t k = 0; k < list.Elems; ++k) {
    seen.push_back(Key(list.GetIterate()));
    list.IncIterate();
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(list.LastIterate(), 1);
  EXPECT_EQ(list.FirstIterate(), 0);
  list.IncIterate();  // stays on the last node
  EXPECT_EQ(Key(list.GetIterate()), 3);
  seen.clear();
  while (list.FirstIterate() == 0) {
    seen.push_back(Key(list.GetIterate()));
    list.DecIterate();
  }
  // The loop stops on reaching the first node without recording it, so its key is added here.
  seen.push_back(Key(list.GetIterate()));
  EXPECT_EQ(seen, (std::vector<int16_t>{3, 2, 1}));
  list.DecIterate();  // stays on the first node
  EXPECT_EQ(Key(list.GetIterate()), 1);
  EXPECT_EQ(list.LastIterate(), 0);
}

TEST(ListTest, IteratorOnOneNodeIsFirstAndLastAndDoesNotMove) {
  List list;
  Fill(list, {4});
  list.ResetIterate();
  EXPECT_EQ(list.FirstIterate(), 1);
  EXPECT_EQ(list.LastIterate(), 1);
  list.IncIterate();
  list.DecIterate();
  // Both calls have to leave the iterator where it was: a null Iter would make a later GetIterate
  // unusable.
  EXPECT_EQ(list.Iter, list.Head);
}

TEST(ListTest, AfterDeletingTheHeadTheResetIteratorIsFirst) {
  List list;
  Fill(list, {1, 2, 3});
  list.DeleteAt(0);
  // Needed after the deletion so that the iterator starts from the new Head, the node with key 2.
  list.ResetIterate();
  EXPECT_EQ(list.FirstIterate(), 1);
  EXPECT_EQ(Key(list.GetIterate()), 2);
}

TEST(ListTest, OrderedInsertKeepsKeysAscendingAndEqualKeysInArrivalOrder) {
  ByKey list;
  int16_t tag = 0;
  // Arrival gives the tags 5/1, 3/2, 5/3 and 1/4, so the two items with key 5 carry tags 1 and 3.
  for (int16_t key : {5, 3, 5, 1}) EXPECT_EQ(list.Insert(NewItem(key, ++tag)), -1);
  EXPECT_EQ(Keys(list), (std::vector<int16_t>{1, 3, 5, 5}));
  EXPECT_EQ(static_cast<const Item*>(list.GetAt(2))->tag, 1);  // the first 5
  EXPECT_EQ(static_cast<const Item*>(list.GetAt(3))->tag, 3);  // the second 5
}

TEST(ListTest, DestroyReleasesEveryItemOnceFromTheHeadAndLeavesAUsableList) {
  std::vector<int16_t> released;
  LoggingList list(released);
  Fill(list, {1, 2, 3});
  list.ResetIterate();
  list.Destroy();
  EXPECT_EQ(released, (std::vector<int16_t>{1, 2, 3}));
  // Destroy must also drop the iterator, which was set to a node that has since been released.
  EXPECT_EQ(list.Iter, nullptr);
  EXPECT_EQ(Keys(list), std::vector<int16_t>{});
  Fill(list, {4});
  EXPECT_EQ(Keys(list), std::vector<int16_t>{4});
}

TEST(ListTest, DestructionReachesTheOwnClearItemOfADerivedClass) {
  std::vector<int16_t> released;
  {
    LoggingList list(released);
    Fill(list, {1, 2, 3});
    list.DeleteAt(1);
  }
  // 2 comes first because DeleteAt released it inside the block; the destructor then releases 1
  // and 3 from the head.
  EXPECT_EQ(released, (std::vector<int16_t>{2, 1, 3}));

  released.clear();
  {
    LoggingByKey ordered(released);
    for (int16_t key : {8, 6}) ordered.Insert(NewItem(key));
  }
  // The items were inserted as 8, 6 but are released in list order, which is sorted.
  EXPECT_EQ(released, (std::vector<int16_t>{6, 8}));
}

TEST(ListTest, DestructionReleasesTheItemsOfAPlainAndAnOrderedListRaw) {
  kivtest::alloc::deleted.clear();
  // Room is taken in advance so that recording up to 32 addresses doesn't reallocate the vector
  // while deletes are being watched.
  kivtest::alloc::deleted.reserve(32);
  std::vector<void*> items;
  for (int16_t key = 0; key < 4; ++key) items.push_back(NewItem(key));
  auto* list = new List;
  auto* ordered = new ByKey;
  list->Insert(items[0]);
  list->Insert(items[1]);
  ordered->Insert(items[2]);
  ordered->Insert(items[3]);
  // Watching covers just the two deletes, so the setup above and the checks below leave no
  // addresses behind.
  kivtest::alloc::watch_deletes = true;
  delete list;
  delete ordered;
  kivtest::alloc::watch_deletes = false;
  for (void* item : items) {
    // 0 would be an item never released and 2 one released twice. Other addresses, such as those
    // of nodes, may be recorded too and are ignored.
    EXPECT_EQ(std::count(kivtest::alloc::deleted.begin(), kivtest::alloc::deleted.end(), item), 1);
  }
}

}  // namespace

// SPDX-License-Identifier: Zlib
// The stack: last in, first out; Pop releases; every item reaches the ClearItem of the stack's
// own class exactly once; a Push without memory for its node.
#include "kivlib/class/stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "support/allocation_hooks.h"

namespace {

using kivlib::Stack;

// The tests never delete an item themselves: Push hands it over, and from then on the stack has to
// release it.
void* NewItem(int16_t value) { return new int16_t{value}; }
int16_t Value(const void* item) { return *static_cast<const int16_t*>(item); }

// Records the value of each item it releases, then releases it as Stack does.
class LoggingStack : public Stack {
 public:
  explicit LoggingStack(std::vector<int16_t>& log) : log_(log) {}
  // Destroy has to run here, while the object is still a LoggingStack. Once the base destructor
  // runs, virtual calls no longer reach this ClearItem, and items still held would go unlogged.
  ~LoggingStack() override { Destroy(); }
  void ClearItem(void* I) override {
    // The value must be read first, because the base call releases the memory it lies in.
    log_.push_back(Value(I));
    Stack::ClearItem(I);
  }

 private:
  // Held by reference, so the log must outlive the stack; each test declares the vector first.
  std::vector<int16_t>& log_;
};

TEST(StackTest, TopIsTheLastPushAndPopReleasesIt) {
  std::vector<int16_t> released;
  LoggingStack stack(released);
  EXPECT_EQ(stack.Empty(), 1);
  stack.Push(NewItem(1));
  stack.Push(NewItem(2));
  EXPECT_EQ(stack.Elems, 2);
  EXPECT_EQ(stack.Empty(), 0);
  EXPECT_EQ(Value(stack.Top()), 2);
  EXPECT_EQ(Value(stack.Top()), 2);  // reading leaves it there
  stack.Pop();
  EXPECT_EQ(released, std::vector<int16_t>{2});
  EXPECT_EQ(Value(stack.Top()), 1);
  stack.Pop();
  EXPECT_EQ(released, (std::vector<int16_t>{2, 1}));
  EXPECT_EQ(stack.Empty(), 1);
  EXPECT_EQ(stack.Elems, 0);
  EXPECT_EQ(stack.Head, nullptr);
}

TEST(StackTest, DestroyAndDestructionReleaseEveryItemOnceFromTheTop) {
  std::vector<int16_t> released;
  {
    LoggingStack stack(released);
    for (int16_t v : {1, 2, 3}) stack.Push(NewItem(v));
    stack.Destroy();
    EXPECT_EQ(released, (std::vector<int16_t>{3, 2, 1}));
    EXPECT_EQ(stack.Elems, 0);
    // The stack stays usable after Destroy. Leaving the scope must add just 5 and 4, without
    // releasing 1 to 3 again.
    stack.Push(NewItem(4));
    stack.Push(NewItem(5));
  }
  EXPECT_EQ(released, (std::vector<int16_t>{3, 2, 1, 5, 4}));
}

TEST(StackTest, DestructionOfAPlainStackReleasesItsItemsRaw) {
  kivtest::alloc::deleted.clear();
  kivtest::alloc::deleted.reserve(16);
  std::vector<void*> items = {NewItem(1), NewItem(2), NewItem(3)};
  auto* stack = new Stack;
  for (void* item : items) stack->Push(item);
  kivtest::alloc::watch_deletes = true;
  delete stack;
  kivtest::alloc::watch_deletes = false;
  for (void* item : items) {
    // The pointers are only compared, since their memory is gone. A count of 0 would be a leak, 2
    // a double release.
    EXPECT_EQ(std::count(kivtest::alloc::deleted.begin(), kivtest::alloc::deleted.end(), item), 1);
  }
}

TEST(StackTest, PushWithoutMemoryKeepsTheStackAndReleasesTheItem) {
  std::vector<int16_t> released;
  LoggingStack stack(released);
  stack.Push(NewItem(1));
  // The item comes from plain new, so the limit on nothrow allocations is meant for the stack's
  // node alone.
  kivtest::alloc::nothrow_left = 0;
  stack.Push(NewItem(2));
  kivtest::alloc::nothrow_left = -1;
  EXPECT_EQ(released, std::vector<int16_t>{2});
  EXPECT_EQ(stack.Elems, 1);
  EXPECT_EQ(Value(stack.Top()), 1);
}

}  // namespace

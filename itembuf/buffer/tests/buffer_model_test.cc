// The buffer driven by random operations beside a std::deque model, compared after every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "itembuf/buffer/buffer.h"
#include "testing/buffer_invariants.h"
#include "testing/tracked_item.h"

namespace itembuf {
namespace {

using test_kit::TTrackedItem;

TEST(BufferModel, RandomOperationsMatchADeque) {
  std::vector<TItem*> pool;
  for (std::int32_t value = 0; value < 40; ++value) pool.push_back(TTrackedItem::Create(value));
  TBuffer* buffer = TBuffer::Create();
  std::deque<TItem*> model;
  std::mt19937 random(20261222);
  auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };

  for (int step = 0; step < 20000; ++step) {
    const int operation = pick(9);
    switch (operation) {
      case 0: {
        TItem* item = pool[static_cast<std::size_t>(pick(40))];
        buffer->Put(item);
        model.push_back(item);
        break;
      }
      case 1: {
        TItem* item = pool[static_cast<std::size_t>(pick(40))];
        buffer->Push(item);
        model.push_front(item);
        break;
      }
      case 2:
      case 3: {
        TItem* expected = model.empty() ? nullptr : model.front();
        ASSERT_EQ(operation == 2 ? buffer->Get() : buffer->Pop(), expected) << "step " << step;
        if (!model.empty()) model.pop_front();
        break;
      }
      case 4: {
        const int n = pick(static_cast<int>(model.size()) + 5) - 2;
        const bool inside = n >= 1 && n <= static_cast<int>(model.size());
        ASSERT_EQ(buffer->ItemAt(n), inside ? model[static_cast<std::size_t>(n - 1)] : nullptr)
            << "step " << step << ", ItemAt(" << n << ")";
        break;
      }
      case 5:
        buffer->Reverse();
        model = std::deque<TItem*>(model.rbegin(), model.rend());
        break;
      case 6: {
        TBuffer* copy = buffer->Clone();
        ASSERT_TRUE(test_kit::BufferInvariants(*copy));
        ASSERT_EQ(test_kit::Contents(*copy), std::vector<const TItem*>(model.begin(), model.end()));
        TItem::Free(copy);
        break;
      }
      case 7:
        for (int k = pick(4); k > 0 && !model.empty(); --k) {
          buffer->Put(buffer->Get());
          model.push_back(model.front());
          model.pop_front();
        }
        break;
      case 8:
        if (pick(20) == 0) {
          buffer->DetachAll();
          model.clear();
        }
        break;
    }
    ASSERT_TRUE(test_kit::BufferInvariants(*buffer)) << "step " << step;
    ASSERT_EQ(buffer->Count(), static_cast<std::int32_t>(model.size())) << "step " << step;
    ASSERT_EQ(test_kit::Contents(*buffer), std::vector<const TItem*>(model.begin(), model.end()))
        << "step " << step;
  }
  TItem::Free(buffer);
  EXPECT_EQ(TTrackedItem::Alive().size(), pool.size()) << "the buffer released an item";
  for (TItem* item : pool) TItem::Free(item);
}

}  // namespace
}  // namespace itembuf

// SPDX-License-Identifier: MIT
// TTrackedItem: a number item that knows how many of its kind are alive and fails the test
// if one is destroyed twice. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "itembuf/items/item_num.h"

namespace itembuf::test_kit {

class TTrackedItem final : public TItemNum {
 public:
  static TTrackedItem* Create(std::int32_t AValue) { return new TTrackedItem(AValue); }
  ~TTrackedItem() override {
    EXPECT_EQ(Alive().erase(this), 1u) << "item " << Value << " destroyed twice";
  }
  static std::set<const TTrackedItem*>& Alive() {
    static std::set<const TTrackedItem*> alive;
    return alive;
  }
  static bool IsAlive(const TItem* item) {
    return Alive().count(dynamic_cast<const TTrackedItem*>(item)) == 1;
  }

 private:
  explicit TTrackedItem(std::int32_t AValue) : TItemNum(AValue) { Alive().insert(this); }
};

}  // namespace itembuf::test_kit

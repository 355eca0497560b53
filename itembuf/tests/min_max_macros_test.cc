// SPDX-License-Identifier: MIT
// A Windows program that includes <windows.h> without NOMINMAX, as MSVC programs commonly do,
// has function-like min and max macros when it includes the library: every public header must
// compile after them. The standard headers come first, as they would in such a program (they
// are not written against these macros), and so does GoogleTest.
#include <gtest/gtest.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iosfwd>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <version>
#if __has_include(<format>)
#include <format>
#endif

#define min(a, b) ((a) < (b) ? (a) : (b))
#define max(a, b) ((a) > (b) ? (a) : (b))

#include "itembuf/format.h"
#include "itembuf/itembuf.h"

namespace itembuf {
namespace {

TEST(MinMaxMacros, EveryPublicHeaderCompilesAfterThem) {
  EXPECT_EQ(max(1, 2), 2);  // the macros are in force here
  const TOwned<TBuffer> buffer(TBuffer::Create());
  const TOwned<> seven(TItemNum::Create(7));
  ASSERT_TRUE(buffer->Put(seven.get()));
  EXPECT_EQ(ToString(*buffer), "(\r\n 7) BufCount= 1\r\n");
  buffer->DetachAll();
}

}  // namespace
}  // namespace itembuf

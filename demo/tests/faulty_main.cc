// SPDX-License-Identifier: MIT
// itembuf-demo-faulty: the demonstration with one heap allocation made to fail, for the
// allocation-failure sweep. ITEMBUF_FAIL_ALLOCATION=k fails the k-th allocation of the script
// (k >= 1); without it the run is the ordinary one. It replaces the library's heap primitives
// (heap.h). Never installed.
#include <cstdint>
#include <cstdlib>

#include "demo/script.h"
#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/heap.h"

namespace {
// Allocations left before the one that fails; 0 for none to fail.
std::int64_t gLeft = 0;
}  // namespace

namespace itembuf {
void* AllocateBlock(std::size_t size) noexcept {
  return gLeft != 0 && --gLeft == 0 ? nullptr : std::malloc(size);
}

void ReleaseBlock(void* block) noexcept { std::free(block); }
}  // namespace itembuf

int main() {
  if (const char* k = std::getenv("ITEMBUF_FAIL_ALLOCATION")) gLeft = std::strtoll(k, nullptr, 10);
  return itembuf::RunProgram(itembuf::demo::RunScript);
}

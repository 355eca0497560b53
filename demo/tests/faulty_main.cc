// itembuf-demo-faulty: the demonstration with one heap allocation made to fail, for the
// allocation-failure sweep. ITEMBUF_FAIL_ALLOCATION=k fails the k-th allocation of the script
// (k >= 1); without it the run is the ordinary one. Never installed.
#include <cstdint>
#include <cstdlib>

#include "demo/script.h"
#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/heap.h"

namespace {
class TFailOne final : public itembuf::THeapObserver {
 public:
  explicit TFailOne(std::int64_t k) : FLeft(k) {}
  bool AllowAllocation(std::size_t) noexcept override { return --FLeft != 0; }

 private:
  std::int64_t FLeft;
};
}  // namespace

int main() {
  const char* k = std::getenv("ITEMBUF_FAIL_ALLOCATION");
  static TFailOne failOne(k != nullptr ? std::strtoll(k, nullptr, 10) : 0);
  if (k != nullptr) itembuf::SetHeapObserver(&failOne);
  return itembuf::RunProgram(itembuf::demo::RunScript);
}

// SPDX-License-Identifier: MIT
// Fuzzes the failure report's formatter: arbitrary codes, kinds, messages, addresses and
// buffer sizes, against a model of the layout
//   "Exception KIND in module PROGRAM at ADDRESS.\r\nMESSAGE.\r\n\r\n"
// cut to the buffer (always NUL-terminated), and of the I/O error message table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/fatal.h"
#include "testing/fuzz_check.h"
#include "testing/io_messages.h"

namespace {
// A failure of any kind and message, as the library's own are made.
class TAnyFailure final : public itembuf::Exception {
 public:
  TAnyFailure(const char* kind, const char* message) : Exception(kind, message, nullptr) {}
};

std::string ModelReport(const std::string& kind, const std::string& message,
                        const std::string& module) {
  const bool stop = !message.empty() && message.back() != '.';
  return "Exception " + kind + " in module " + module + " at 00000000.\r\n" + message +
         (stop ? "." : "") + "\r\n\r\n";
}

// The program name as the report gives it: whatever the formatter wrote between the fixed
// words, for a failure that is known to format.
std::string ModuleName() {
  char out[512];
  itembuf::FormatFailureReport(TAnyFailure("K", "m"), out, sizeof out);
  const std::string report(out);
  const std::size_t from = std::strlen("Exception K in module ");
  return report.substr(from, report.find(" at ") - from);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  static const std::string module = ModuleName();
  std::int32_t code = 0;
  std::memcpy(&code, data, sizeof code);
  const std::size_t outSize = 1 + data[4] * 3u;  // 1 to 766 bytes
  const std::string bytes(reinterpret_cast<const char*>(data) + 5, size - 5);
  const std::string kind = bytes.substr(0, bytes.find('\0') == std::string::npos
                                               ? bytes.size() / 3
                                               : std::min(bytes.find('\0'), bytes.size() / 3));
  std::string message = bytes.substr(kind.size());
  message = message.substr(0, message.find('\0'));

  // The table of I/O messages, for every code.
  char text[48];
  itembuf::FormatIOErrorMessage(code, text, sizeof text);
  FUZZ_CHECK(text == itembuf::test_kit::ExpectedIOMessage(code).substr(0, sizeof text - 1));

  // Any kind and message: the message is kept to what the failure holds (47 bytes).
  const TAnyFailure failure(kind.c_str(), message.c_str());
  const std::string kept = message.substr(0, 47);
  FUZZ_CHECK(failure.what() == kept);
  std::string out(outSize, '\xAA');
  const std::size_t length = itembuf::FormatFailureReport(failure, out.data(), out.size());
  const std::string expected = ModelReport(kind, kept, module).substr(0, outSize - 1);
  FUZZ_CHECK(length == expected.size());
  FUZZ_CHECK(out.compare(0, length, expected) == 0);
  FUZZ_CHECK(out[length] == '\0');
  return 0;
}

// SPDX-License-Identifier: MIT
// Files the tests write and read back: a fresh path in a temporary folder, and a whole file's
// bytes. Test-only.
#pragma once

#include <filesystem>
#include <string>

namespace itembuf::test_kit {

// The system's null device, a character device.
#ifdef _WIN32
inline constexpr const char* kNullDevice = "NUL";
#else
inline constexpr const char* kNullDevice = "/dev/null";
#endif

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A fresh path in a folder of its own under the system's temporary folder, both removed with
// the object.
class TTempPath {
 public:
  explicit TTempPath(const std::string& name);
  ~TTempPath();
  TTempPath(const TTempPath&) = delete;
  TTempPath& operator=(const TTempPath&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::filesystem::path FDir;
  std::string FPath;
};

}  // namespace itembuf::test_kit

// SPDX-License-Identifier: MIT
#include "testing/files.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace itembuf::test_kit {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// create_directory fails on a name that exists, so a folder that it makes is the test's own.
TTempPath::TTempPath(const std::string& name) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("itembuf-test-" + std::to_string(random() % 1000000000u));
    if (std::filesystem::create_directory(dir)) {
      FDir = dir;
      FPath = (dir / name).string();
      return;
    }
  }
  throw std::runtime_error("no fresh temporary folder");
}

TTempPath::~TTempPath() {
  std::error_code ignored;
  std::filesystem::remove_all(FDir, ignored);
}

}  // namespace itembuf::test_kit

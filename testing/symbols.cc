// SPDX-License-Identifier: MIT
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/report.h"

namespace itembuf::test_kit {

// Turns a report's hexadecimal address into source text by running addr2line as a child process
// and parsing its stdout; the sources must be readable at the paths it prints.
std::string SymbolizedFrames(const std::string& addr2line, const std::string& file,
                             const std::string& address) {
  TChildSetup setup;
  setup.Program = addr2line;
  setup.Args = {"-f", "-i", "-C", "-e", file, "0x" + address};
  return RunChild(setup).Out;
}

namespace {
// The source file addr2line names, opened in this source tree: a build names its sources by a
// fixed prefix, not by the folder they were built in, so the longest tail of the path that is
// a file here is the one.
std::ifstream OpenSource(const std::string& named) {
  for (std::size_t from = 0; from != std::string::npos; from = named.find('/', from + 1)) {
    std::ifstream here(std::string(ITEMBUF_TEST_SOURCE_ROOT) + named.substr(from));
    if (here) return here;
  }
  return std::ifstream(named);
}
}  // namespace

std::string NamedStatement(const std::string& addr2line, const std::string& file,
                           const std::string& address) {
  const std::string frames = SymbolizedFrames(addr2line, file, address);
  std::istringstream lines(frames);
  std::string function, location;
  while (std::getline(lines, function) && std::getline(lines, location)) {
    if (function == "itembuf::CheckIO()") continue;
    const auto colon = location.rfind(':');
    std::ifstream source = OpenSource(location.substr(0, colon));
    std::vector<std::string> text;
    for (std::string each; std::getline(source, each);) text.push_back(each);
    const auto line = static_cast<std::size_t>(std::stoul(location.substr(colon + 1)));
    if (line < 2 || line > text.size()) break;
    return function + "\n" + text[line - 2] + "\n" + text[line - 1];
  }
  return frames;
}

}  // namespace itembuf::test_kit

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

std::string NamedStatement(const std::string& addr2line, const std::string& file,
                           const std::string& address) {
  const std::string frames = SymbolizedFrames(addr2line, file, address);
  std::istringstream lines(frames);
  std::string function, location;
  // Each frame is two lines, function then file:line, so skipping the check moves on to the frame
  // it was inlined into.
  while (std::getline(lines, function) && std::getline(lines, location)) {
    if (function == "itembuf::CheckIO()") continue;
    const auto colon = location.rfind(':');
    std::ifstream source(location.substr(0, colon));
    std::vector<std::string> text;
    for (std::string each; std::getline(source, each);) text.push_back(each);
    const auto line = static_cast<std::size_t>(std::stoul(location.substr(colon + 1)));
    if (line < 2 || line > text.size()) break;
    return function + "\n" + text[line - 2] + "\n" + text[line - 1];
  }
  return frames;
}

}  // namespace itembuf::test_kit

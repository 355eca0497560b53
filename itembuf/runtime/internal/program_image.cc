// SPDX-License-Identifier: MIT
#include "itembuf/runtime/internal/program_image.h"

#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace itembuf {

namespace {
struct TSearch {
  std::uintptr_t Address;
  std::uintptr_t Relative;
  bool Found;
};

int FindSegment(dl_phdr_info* info, std::size_t, void* data) noexcept {
  auto* search = static_cast<TSearch*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->Address >= start && search->Address < start + segment.p_memsz) {
      search->Relative = search->Address - info->dlpi_addr;
      search->Found = true;
      return 1;
    }
  }
  return 0;
}

constexpr std::string_view kDeletedMark = " (deleted)";

bool SameFile(const char* path, const char* other) noexcept {
  struct stat a {};
  struct stat b {};
  return ::stat(path, &a) == 0 && ::stat(other, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The link of a program file removed since it started ends in the kernel's mark; the mark is
// part of the name only when a file of the whole name is the running program itself.
std::size_t WithoutDeletedMark(char* path, std::size_t length) noexcept {
  if (!std::string_view(path, length).ends_with(kDeletedMark)) return length;
  if (SameFile(path, "/proc/self/exe")) return length;
  return length - kDeletedMark.size();
}

// The running file's path, read into `out`; 0 when it cannot be read or does not fit.
std::size_t RunningFilePath(char* out, std::size_t size) noexcept {
  if (size < 2) return 0;
  const ssize_t length = ::readlink("/proc/self/exe", out, size - 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= size - 1) return 0;
  out[length] = '\0';
  return WithoutDeletedMark(out, static_cast<std::size_t>(length));
}

std::string_view BaseName(std::string_view path) noexcept {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Copies `name` to `out`, which it may overlap from above, with control bytes as '?'.
std::size_t CopyPrintable(std::string_view name, char* out, std::size_t size) noexcept {
  const std::size_t count = std::min(name.size(), size - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    out[i] = byte < 32 || byte == 127 ? '?' : name[i];
  }
  out[count] = '\0';
  return count;
}
}  // namespace

std::uintptr_t RelativeCodeAddress(const void* address) noexcept {
  TSearch search{reinterpret_cast<std::uintptr_t>(address), 0, false};
  ::dl_iterate_phdr(FindSegment, &search);
  return search.Found ? search.Relative : search.Address;
}

std::size_t ProgramFileName(char* out, std::size_t size) noexcept {
  if (const std::size_t length = RunningFilePath(out, size); length > 0) {
    return CopyPrintable(BaseName(std::string_view(out, length)), out, size);
  }
  // getauxval gives the string's address as an integer.
  const auto* given =
      reinterpret_cast<const char*>(::getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
  return CopyPrintable(BaseName(given != nullptr ? given : ""), out, size);
}

}  // namespace itembuf

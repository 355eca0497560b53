#include "itembuf/runtime/internal/program_image.h"

#include <errno.h>
#include <link.h>
#include <unistd.h>

#include <cstring>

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

// The kernel marks the link of a program file deleted since it started; the file's own name
// is what comes before the mark, unless a file of the whole name is there.
void DropDeletedMark(char* path, std::size_t length) noexcept {
  static constexpr char kMark[] = " (deleted)";
  constexpr std::size_t kMarkLength = sizeof kMark - 1;
  if (length <= kMarkLength || std::strcmp(path + length - kMarkLength, kMark) != 0) return;
  if (::access(path, F_OK) == 0) return;
  path[length - kMarkLength] = '\0';
}

const char* BaseName(const char* path) noexcept {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}
}  // namespace

std::uintptr_t RelativeCodeAddress(const void* address) noexcept {
  TSearch search{reinterpret_cast<std::uintptr_t>(address), 0, false};
  ::dl_iterate_phdr(FindSegment, &search);
  return search.Found ? search.Relative : search.Address;
}

const char* ProgramFileName(char* out, std::size_t size) noexcept {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const char* name = program_invocation_short_name;
  if (length > 0) {
    path[length] = '\0';
    DropDeletedMark(path, static_cast<std::size_t>(length));
    name = BaseName(path);
  }
  std::strncpy(out, name, size - 1);
  out[size - 1] = '\0';
  return out;
}

}  // namespace itembuf

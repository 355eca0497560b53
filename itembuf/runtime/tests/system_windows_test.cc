// SPDX-License-Identifier: MIT
// The channels over Windows devices, and the program entry's dispositions there: the codes
// a report shows on Windows, where POSIX gives others.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/internal/system.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_in.h"
#include "itembuf/runtime/text_out.h"
#include "testing/files.h"
#include "testing/pipe.h"

namespace itembuf {
namespace {

using test_kit::TNoPendingError;
using test_kit::TPipe;

TEST(WindowsDevices, APipeWithoutReaderFailsWithTheSystemsCode) {
  TNoPendingError cleanup;
  TPipe pipe;
  pipe.CloseRead();
  TTextOut out(pipe.Write);
  out.WriteStr("x").Flush();
  // Windows gives ERROR_NO_DATA (232), wine ERROR_PIPE_NOT_CONNECTED (233).
  const int code = PendingIOError();
  EXPECT_TRUE(code == 232 || code == 233) << code;
}

TEST(WindowsDevices, APipeWhoseWriterHasGoneIsAtItsEndWithoutAnError) {
  TPipe pipe;
  ASSERT_TRUE(pipe.Send("line"));
  pipe.CloseWrite();
  TTextIn in(pipe.Read);
  in.ReadLn();
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(PendingIOError(), 0);
}

TEST(WindowsDevices, ADescriptorWithoutAHandleIsUnusable) {
  for (const int fd : {-1, 1000}) {
    TNoPendingError cleanup;
    TTextOut out(fd);
    out.WriteChar('x');
    EXPECT_EQ(PendingIOError(), 105) << fd;
    ClearIOError();
    TTextIn in(fd);
    in.ReadLn();
    EXPECT_EQ(PendingIOError(), 104) << fd;
  }
}

// Windows does not tell cheaply which way a handle was opened: the write itself fails.
TEST(WindowsDevices, AHandleOpenOnlyForReadingFailsAtItsFirstWrite) {
  TNoPendingError cleanup;
  test_kit::TTempPath path("read-only.txt");
  {
    TTextOut create;
    create.Open(path.Path().c_str());
  }
  const int fd = ::_open(path.Path().c_str(), _O_RDONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  {
    TTextOut out(fd);
    out.WriteStr("x").Flush();
    EXPECT_EQ(PendingIOError(), 5);
  }
  ::_close(fd);
}

TEST(WindowsDevices, AFailedOpenRecordsTheWindowsCode) {
  test_kit::TTempPath folder("folder");
  std::filesystem::create_directory(folder.Path());
  const std::string missing = folder.Path() + "\\missing\\x.txt";
  const struct {
    const char* name;
    std::string path;
    int code;
  } cases[] = {
      {"a missing folder", missing, 3},                                     // ERROR_PATH_NOT_FOUND
      {"a folder", folder.Path(), 5},                                       // ERROR_ACCESS_DENIED
      {"an invalid name", folder.Path() + "\\a<b", 123},                    // ERROR_INVALID_NAME
      {"bytes that are not UTF-8", folder.Path() + "\\caf\xE9.txt", 1113},  // no translation
      {"a path too long", folder.Path() + "\\" + std::string(5000, 'x'), 206},
  };
  for (const auto& c : cases) {
    TNoPendingError cleanup;
    TTextOut out;
    out.Open(c.path.c_str());
    EXPECT_EQ(PendingIOError(), c.code) << c.name;
    EXPECT_FALSE(out.IsOpen()) << c.name;
  }
}

// A path is UTF-8, as on every platform, whatever the ANSI code page.
TEST(WindowsDevices, APathIsUtf8) {
  test_kit::TTempPath folder("utf8");
  std::filesystem::create_directory(folder.Path());
  const struct {
    const char* utf8;
    const wchar_t* utf16;
  } names[] = {{"caf\xC3\xA9.txt", L"caf\u00E9.txt"},
               {"\xE6\x97\xA5\xE6\x9C\xAC.txt", L"\u65E5\u672C.txt"}};
  for (const auto& name : names) {
    TNoPendingError cleanup;
    TTextOut out;
    out.Open((folder.Path() + "\\" + name.utf8).c_str());
    EXPECT_EQ(PendingIOError(), 0) << name.utf8;
    out.Close();
    const std::filesystem::path created = std::filesystem::path(folder.Path()) / name.utf16;
    EXPECT_TRUE(std::filesystem::exists(created)) << name.utf8;
  }
}

// On a disk file the line read leaves the offset, which the descriptor shares, just after the
// line.
TEST(WindowsDevices, ReadLnGivesBackWhatItReadAheadOfADiskFile) {
  test_kit::TTempPath path("lines.txt");
  {
    TTextOut out;
    out.Open(path.Path().c_str());
    out.WriteStr("first\r\nsecond\n");
  }
  const int fd = ::_open(path.Path().c_str(), _O_RDONLY | _O_BINARY);
  ASSERT_GE(fd, 0);
  {
    TTextIn in(fd);
    in.ReadLn();
    EXPECT_EQ(PendingIOError(), 0);
  }
  EXPECT_EQ(::_lseek(fd, 0, SEEK_CUR), 7);
  ::_close(fd);
}

// The mapped header's image base, which the loader rewrites to the load address when it
// relocates an image (wine does not: so the test rewrites it as Windows would).
class TRelocatedHeader {
 public:
  explicit TRelocatedHeader(HMODULE module) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    auto* headers =
        reinterpret_cast<IMAGE_NT_HEADERS*>(reinterpret_cast<char*>(module) + dos->e_lfanew);
    FField = &headers->OptionalHeader.ImageBase;
    FLinked = *FField;
    ::VirtualProtect(FField, sizeof *FField, PAGE_READWRITE, &FProtection);
    *FField = 0x7FF600000000;  // a load address as ASLR gives
  }
  ~TRelocatedHeader() {
    *FField = FLinked;
    DWORD ignored = 0;
    ::VirtualProtect(FField, sizeof *FField, FProtection, &ignored);
  }
  TRelocatedHeader(const TRelocatedHeader&) = delete;
  TRelocatedHeader& operator=(const TRelocatedHeader&) = delete;
  ULONGLONG Linked() const { return FLinked; }

 private:
  ULONGLONG* FField = nullptr;
  ULONGLONG FLinked = 0;
  DWORD FProtection = 0;
};

[[gnu::noinline]] void SomeCode() { asm volatile(""); }

// A report's address is the address as linked in the file that holds it, also in an image the
// loader relocated: the base comes from the module's file, not from its mapped header.
TEST(WindowsReport, TheAddressIsAsLinkedInARelocatedImage) {
  const auto* code = reinterpret_cast<const char*>(&SomeCode) + 4;
  HMODULE module = ::GetModuleHandleW(nullptr);
  const auto offset = static_cast<std::uintptr_t>(code - reinterpret_cast<const char*>(module));
  const TRelocatedHeader relocated(module);
  EXPECT_EQ(sys::ReportedCodeAddress(code), relocated.Linked() + offset);
}

UINT gModeInside = 0;

void RecordErrorMode() { gModeInside = ::GetErrorMode(); }

TEST(WindowsEntry, RunProgramShowsNoDialogAndPutsTheErrorModeBack) {
  const UINT before = ::GetErrorMode();
  EXPECT_EQ(RunProgram(RecordErrorMode), 0);
  constexpr UINT kNoDialogs =
      SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
  EXPECT_EQ(gModeInside & kNoDialogs, kNoDialogs);
  EXPECT_EQ(::GetErrorMode(), before);
}

}  // namespace
}  // namespace itembuf

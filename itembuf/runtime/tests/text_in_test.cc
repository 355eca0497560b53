// SPDX-License-Identifier: MIT
#include "itembuf/runtime/text_in.h"

#include <gtest/gtest.h>

#include <string>

#include "itembuf/runtime/io_error.h"
#include "testing/pipe.h"

namespace itembuf {
namespace {

using test_kit::TNoPendingError;

// Feeds `input` through a pipe and counts the ReadLn calls until the channel is at its end.
int LinesIn(const std::string& input) {
  test_kit::TPipe pipe;
  EXPECT_TRUE(pipe.Send(input));
  pipe.CloseWrite();
  TTextIn in(pipe.Read);
  int lines = 0;
  while (!in.Eof() && lines < 100) {
    in.ReadLn();
    ++lines;
  }
  // At the end, a further ReadLn neither fails nor moves past a byte 26.
  in.ReadLn();
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(PendingIOError(), 0) << "input: " << input;
  return lines;
}

TEST(TextInReadLn, EndsLinesByTheLineBreakRules) {
  const struct {
    std::string input;
    int lines;
  } cases[] = {
      {"", 0},
      {"\n", 1},
      {"text\n", 1},
      {"text\r\n", 1},
      {"a\r\n\n", 2},  // CR LF is consumed whole
      {"\n\n", 2},
      {"a\rb\n", 1},  // a CR before another byte does not end the line
      {"a\rb\nc", 2},
      {"\r\r\n", 1},    // the first CR is dropped, the second pairs with LF
      {"a\r", 1},       // end of input after a CR
      {"no break", 1},  // end of input ends the line
      {"a\x1A"
       "b\n",
       1},  // byte 26 is end of input, and stays unread
      {"\x1A\n", 0},
      {"a\r\x1A\n", 1},
      {"a\r\x1A\nb\n", 1},  // the byte after a lone CR is read, not skipped
      {"a\r\nb\n", 2},
      {std::string(4095, 'x') + "\r\nb\n", 2},  // CR and LF in two reads
      {std::string(4095, 'x') + "\r\x1A\nb\n", 1},
      {std::string(10000, 'x') + "\nrest", 2},  // longer than the channel's buffer
  };
  for (const auto& c : cases) EXPECT_EQ(LinesIn(c.input), c.lines) << "input: " << c.input;
}

TEST(TextInErrors, APendingErrorMakesReadLnDoNothing) {
  TNoPendingError cleanup;
  test_kit::TPipe pipe;
  ASSERT_TRUE(pipe.Send("a\nb\n"));
  pipe.CloseWrite();
  TTextIn in(pipe.Read);
  SetIOError(5);
  in.ReadLn();
  EXPECT_EQ(PendingIOError(), 5);
  ClearIOError();
  in.ReadLn();
  EXPECT_FALSE(in.Eof()) << "the refused ReadLn consumed a line";
  in.ReadLn();
  EXPECT_TRUE(in.Eof());
}

}  // namespace
}  // namespace itembuf

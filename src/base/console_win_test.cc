#include "base/console_win.h"

#include <gtest/gtest.h>

namespace nimbo {
namespace {

// A console to test with is one the program was started on: one that Wine makes for a program
// with no terminal takes no mode. The test console_terminal_test runs these on a terminal.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!GetConsoleMode(out_, &mode_)) GTEST_SKIP() << "standard output is not a console";
  }
  void TearDown() override {
    if (mode_ != 0) SetConsoleMode(out_, mode_);
  }

  HANDLE out_ = nullptr;
  DWORD mode_ = 0;
};

TEST_F(ConsoleTest, VirtualTerminalTurnsOnForAConsoleOnly) {
  ASSERT_TRUE(SetConsoleMode(out_, mode_ & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING}));

  EXPECT_TRUE(EnableVirtualTerminal(out_));
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(out_, &mode));
  EXPECT_NE(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0U);
  EXPECT_TRUE(EnableVirtualTerminal(out_));  // already on

  // Redirected streams get the bytes unchanged.
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  EXPECT_FALSE(EnableVirtualTerminal(write));
  CloseHandle(read);
  CloseHandle(write);
  EXPECT_FALSE(EnableVirtualTerminal(INVALID_HANDLE_VALUE));
}

TEST_F(ConsoleTest, StandardStreamsOnAConsoleGetSequencesAndUtf8) {
  ASSERT_TRUE(SetConsoleMode(out_, mode_ & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING}));

  PrepareConsoles();

  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(out_, &mode));
  EXPECT_NE(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0U);
  EXPECT_EQ(StandardErrorIsConsole(), GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0);
  EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
}

}  // namespace
}  // namespace nimbo

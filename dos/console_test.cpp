#include "dos/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos/dos_error.h"
#include "dos/machine.h"
#include "dos/testing/failing_host.h"
#include "dos/testing/memory_host.h"
#include "tests/support/sandbox.h"

#ifndef _WIN32
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dos {
namespace {

// The console works on the process's own standard streams and its end of
// input lasts for the whole run, so each case runs console_child, which plays
// one dialogue in a process of its own.
test_support::RunResult run_dialogue(const std::string& dialogue, const std::string& input = "") {
  test_support::RunOptions options;
  options.input = input;
  return test_support::run_program(VANTREL_CONSOLE_CHILD, {dialogue}, options);
}

struct LineCase {
  std::string input;
  std::string echoed;
};

TEST(ConsoleTest, ReadsAnswersByTheDosTextRules) {
  const LineCase cases[] = {
      {"", "end"},
      {"yes\n", "[yes]end"},
      {"c:\\nav\r\nY\r\n", "[c:\\nav][Y]end"},
      {"\r\n\n", "[][]end"},
      {"no line end", "[no line end]end"},
      {"lone\rcr\n", "[lone\rcr]end"},
      {"a\n\x1a"
       "b\n",
       "[a]end"},
      {"a\x1a", "[a]end"},
  };
  for (const LineCase& c : cases) {
    test_support::RunResult result = run_dialogue("echo", c.input);
    EXPECT_EQ(result.out, c.echoed) << c.input;
    EXPECT_EQ(result.status, 0) << c.input;
  }
}

#ifdef _WIN32
// Windows console programs end their lines with CR LF.
#define LINE_END "\r\n"
#else
#define LINE_END "\n"
#endif

TEST(ConsoleTest, OutputEndsItsLinesAsTheHostsConsoleProgramsDo) {
  // Each newline becomes the host's line end, a CR before it included, and
  // nothing else changes: a Ctrl-Z does not stop the output.
  test_support::RunOptions options;
  options.console_bytes = true;
  test_support::RunResult result =
      test_support::run_program(VANTREL_CONSOLE_CHILD, {"bytes"}, options);
  EXPECT_EQ(result.out, "one" LINE_END "two\r" LINE_END "\x1athree" LINE_END LINE_END);
  EXPECT_EQ(result.status, 0);
  result = test_support::run_program(VANTREL_CONSOLE_CHILD, {"order"}, options);
  EXPECT_EQ(result.out, "out first" LINE_END);
  EXPECT_EQ(result.err, "then err" LINE_END "on two lines" LINE_END);
}

TEST(ConsoleTest, ErrorStreamStaysInOrderWithTheOutput) {
  test_support::RunResult result = run_dialogue("order");
  EXPECT_EQ(result.out, "out first\n");
  EXPECT_EQ(result.err, "then err\non two lines\n");
}

TEST(ConsoleTest, AClosedOutputStreamIsNoFailure) {
  // Started with its output closed, the program writes into nothing; the
  // error stream still works, and no file it opens takes the output's place.
  test_support::RunOptions options;
  options.close_stdout = true;
  test_support::RunResult result =
      test_support::run_program(VANTREL_CONSOLE_CHILD, {"order"}, options);
  EXPECT_EQ(result.err, "then err\non two lines\n");
  EXPECT_EQ(result.status, 0);
}

TEST(ConsoleTest, AFlushTellsWhetherTheOutputWasWritten) {
  // A closed output fails only what is written to it: a program that writes
  // nothing there has lost nothing.
  struct Case {
    const char* dialogue;
    bool closed;
    bool full;
    std::string out;
    std::string err;
    int status;
  };
  const std::string full = test_support::full_device();
  const Case cases[] = {
      {"flush", false, false, "listing\n", "", 0},
      {"flush", true, false, "", "not written: Bad file descriptor\n", 1},
      {"flush", false, true, "", "not written: No space left on device\n", 1},
      {"silent", true, false, "", "", 0},
  };
  for (const Case& c : cases) {
    if (c.full && full.empty()) continue;  // no always-full device on this host
    test_support::RunOptions options;
    options.close_stdout = c.closed;
    options.stdout_path = c.full ? full : "";
    test_support::RunResult result =
        test_support::run_program(VANTREL_CONSOLE_CHILD, {c.dialogue}, options);
    std::string where = std::string(c.dialogue) + (c.closed ? ", closed" : c.full ? ", full" : "");
    EXPECT_EQ(result.out, c.out) << where;
    EXPECT_EQ(result.err, c.err) << where;
    EXPECT_EQ(result.status, c.status) << where;
  }
}

TEST(ConsoleTest, OutputWrittenOnTheWayLeavesTheLastErrorToTheProgramsFlush) {
  // The output is also written before an error line, before a read and when
  // the buffer fills; a failure there is kept for the flush the program asks
  // for, and the last error of what the program did meanwhile stays.
  struct Case {
    const char* what;
    void (*write_on_the_way)();
  };
  const Case cases[] = {
      {"an error line", [] { console_error("a reason\n"); }},
      {"a read",
       [] {
         std::string line;
         console_read_line(&line);
       }},
      {"a full buffer", [] { console_write(std::string(4096, 'x')); }},
  };
  for (const Case& c : cases) {
    MemoryHost memory;
    // Call 1 looks at the standard output, call 2 writes it.
    FailingHost host(memory, 2, ENOSPC);
    Machine machine(host);
    console_write("listing\n");
    set_last_error(EACCES);
    c.write_on_the_way();
    EXPECT_EQ(host.failed_call(), "write_file(1)") << c.what;
    EXPECT_EQ(last_error(), EACCES) << c.what;
    EXPECT_FALSE(console_flush()) << c.what;
    EXPECT_EQ(last_error(), ENOSPC) << c.what;
  }
}

TEST(ConsoleTest, AnInputThatCannotBeReadIsNoEndAndStaysSo) {
  test_support::Sandbox sandbox;
  sandbox.make_dir("answers");
  test_support::RunOptions options;
  options.stdin_path = sandbox.path("answers");
  test_support::RunResult result =
      test_support::run_program(VANTREL_CONSOLE_CHILD, {"echo"}, options);
  EXPECT_EQ(result.out, "failed: " + test_support::folder_read_reason());
  EXPECT_EQ(result.status, 0);
}

#ifndef _WIN32

std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

TEST(ConsoleTest, PromptIsInThePipeBeforeTheProgramWaits) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    execl(VANTREL_CONSOLE_CHILD, VANTREL_CONSOLE_CHILD, "prompt", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // Nothing is typed until the prompt has arrived; a prompt left in a buffer
  // would make this wait fail.
  pollfd ready{out[0], POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 10000), 1) << "the prompt never came";
  char buffer[64];
  ssize_t got = read(out[0], buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(got > 0 ? got : 0)),
            "(The default is c:\\vtr)? ");
  ASSERT_EQ(write(in[1], "d:\\nav\r\n", 8), 8);
  close(in[1]);
  EXPECT_EQ(read_all(out[0]), "got d:\\nav\n");
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

#else

TEST(ConsoleTest, PromptIsInThePipeBeforeTheProgramWaits) {
  GTEST_SKIP() << "watching a pipe while the program waits needs poll() and fork(); the flush "
                  "before a read is the same code on every host";
}

#endif

}  // namespace
}  // namespace dos

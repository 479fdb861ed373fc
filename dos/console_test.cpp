#include "dos/console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace dos {
namespace {

// The console works on the process's own standard streams and its end of
// input lasts for the whole run, so each case runs in a child process whose
// streams are pipes.
struct Child {
  pid_t pid;
  int input;   // write end of the child's standard input
  int output;  // read end of the child's standard output
};

template <typename Body>
Child start_child(Body body) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    body();
    console_flush();
    _exit(0);
  }
  close(in[0]);
  close(out[1]);
  return Child{pid, in[1], out[0]};
}

std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

void finish(const Child& child) {
  close(child.input);
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Echoes every line the console reads as [line], then "end" when the input is
// over, and asks once more to show that the end lasts.
void echo_lines() {
  std::string line;
  while (console_read_line(&line)) console_write("[" + line + "]");
  console_write(console_read_line(&line) ? "again" : "end");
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
      {"a\n\x1a" "b\n", "[a]end"},
      {"a\x1a", "[a]end"},
  };
  for (const LineCase& c : cases) {
    Child child = start_child(echo_lines);
    ASSERT_EQ(write(child.input, c.input.data(), c.input.size()),
              static_cast<ssize_t>(c.input.size()));
    close(child.input);
    child.input = dup(child.output);  // keep finish() simple
    EXPECT_EQ(read_all(child.output), c.echoed) << c.input;
    finish(child);
  }
}

TEST(ConsoleTest, PromptIsInThePipeBeforeTheProgramWaits) {
  Child child = start_child([] {
    console_write("(The default is c:\\vtr)? ");
    std::string answer;
    console_read_line(&answer);
    console_write("got " + answer + "\n");
  });
  // Nothing is typed until the prompt has arrived; a prompt left in a buffer
  // would make this wait fail.
  pollfd ready{child.output, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 10000), 1) << "the prompt never came";
  char buffer[64];
  ssize_t got = read(child.output, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(got > 0 ? got : 0)), "(The default is c:\\vtr)? ");
  ASSERT_EQ(write(child.input, "d:\\nav\r\n", 8), 8);
  EXPECT_EQ(read_all(child.output), "got d:\\nav\n");
  finish(child);
}

TEST(ConsoleTest, ErrorStreamStaysInOrderWithTheOutput) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  Child child = start_child([&] {
    dup2(err[1], 2);
    console_write("out first\n");
    console_error("then err\n");
  });
  close(err[1]);
  EXPECT_EQ(read_all(child.output), "out first\n");
  EXPECT_EQ(read_all(err[0]), "then err\n");
  close(err[0]);
  finish(child);
}

}  // namespace
}  // namespace dos

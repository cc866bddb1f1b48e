// The Xlib parts of the platform layer against real X servers: private
// Xvfb instances that pick a free display themselves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/linux_services.h"

namespace {

class PrivateX {
 public:
  PrivateX() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~PrivateX() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  bool Up() const { return !display_.empty(); }
  void Use() const { ::setenv("DISPLAY", display_.c_str(), 1); }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(X11, NoXErrorEndsTheProgram) {
  PrivateX x;
  ASSERT_TRUE(x.Up()) << "Xvfb did not start (scripts/install-deps.sh)";
  x.Use();
  platform::InstallX11ErrorHandler();
  const int before = platform::X11ErrorCount();
  // Not an X window (a Wayland surface's id, say): Xlib's own handler would
  // end the process here.
  platform::SetX11WindowClass(0x1fffffff, "TFormMain");
  EXPECT_GT(platform::X11ErrorCount(), before);
}

TEST(X11, TheRunningCopyClaimIsOnePerDisplayAndEndsWithItsHolder) {
  PrivateX a, b;
  ASSERT_TRUE(a.Up() && b.Up()) << "Xvfb did not start (scripts/install-deps.sh)";
  platform::InstallX11ErrorHandler();

  // Another process holds the claim on a, and dies without letting go.
  a.Use();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    auto marks = platform::MakeX11InstanceMarks();
    const char got = marks->ClaimSingleCopy() ? '1' : '0';
    [[maybe_unused]] ssize_t n = ::write(ready[1], &got, 1);
    ::pause();
    ::_exit(0);
  }
  char got = 0;
  ASSERT_EQ(::read(ready[0], &got, 1), 1);
  EXPECT_EQ(got, '1');

  auto second = platform::MakeX11InstanceMarks();
  EXPECT_FALSE(second->ClaimSingleCopy());
  b.Use();
  auto elsewhere = platform::MakeX11InstanceMarks();
  EXPECT_TRUE(elsewhere->ClaimSingleCopy()) << "one claim per display";

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  a.Use();
  auto next = platform::MakeX11InstanceMarks();
  EXPECT_TRUE(next->ClaimSingleCopy()) << "a crashed holder blocks no later start";
  EXPECT_TRUE(next->ClaimSingleCopy()) << "held for the whole run";
  auto another = platform::MakeX11InstanceMarks();
  EXPECT_FALSE(another->ClaimSingleCopy());
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace

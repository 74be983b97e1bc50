// The single-instance lock: taken atomically, found by a second start, and
// asked to bring its windows forward.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/single_instance.h"

namespace {

std::string UniqueName(const char* what) {
  return std::string("KestrelRunTest") + what + std::to_string(getpid());
}

TEST(SingleInstance, TheNameIsHeldUntilGivenUp) {
  std::string name = UniqueName("Hold");
  int first = TakeInstanceName(name.c_str());
  ASSERT_GT(first, 0);
  EXPECT_EQ(TakeInstanceName(name.c_str()), 0);  // held, by this process too
  ReleaseInstanceName(first);
  int again = TakeInstanceName(name.c_str());
  EXPECT_GT(again, 0);
  ReleaseInstanceName(again);
  ReleaseInstanceName(again);  // a second release does nothing
}

TEST(SingleInstance, UnusableNamesAreRefused) {
  EXPECT_EQ(TakeInstanceName(nullptr), -1);
  EXPECT_EQ(TakeInstanceName(""), -1);
  int longest = TakeInstanceName((std::string(106, 'x') + std::to_string(getpid() % 10)).c_str());  // 107 bytes fit
  EXPECT_GT(longest, 0);
  ReleaseInstanceName(longest);
  EXPECT_EQ(TakeInstanceName(std::string(108, 'x').c_str()), -1);
  EXPECT_FALSE(AskInstanceToRaise(""));
}

TEST(SingleInstance, OfManyStartedAtOnceExactlyOneTakesTheName) {
  std::string name = UniqueName("Race");
  constexpr int kStarts = 8;
  int go[2], done[2], results[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  ASSERT_EQ(pipe(results), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kStarts; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      close(done[1]);
      char c;
      (void)!read(go[0], &c, 1);  // all wait here, then race
      int handle = TakeInstanceName(name.c_str());
      char r = handle > 0 ? 'W' : (handle == 0 ? 'L' : 'E');
      (void)!write(results[1], &r, 1);
      (void)!read(done[0], &c, 1);  // the winner holds the name until all have tried
      _exit(0);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);  // everyone goes
  int winners = 0, losers = 0;
  for (int i = 0; i < kStarts; ++i) {
    char r = 0;
    ASSERT_EQ(read(results[0], &r, 1), 1);
    winners += r == 'W';
    losers += r == 'L';
  }
  close(done[1]);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(losers, kStarts - 1);
}

TEST(SingleInstance, ASecondStartAsksTheHolderForwardOnItsPump) {
  std::string name = UniqueName("Raise");
  int handle = TakeInstanceName(name.c_str());
  ASSERT_GT(handle, 0);
  int before = InstanceRaiseRequests();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(TakeInstanceName(name.c_str()) == 0 && AskInstanceToRaise(name.c_str()) ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(InstanceRaiseRequests(), before);  // served on the pump, not before
  for (int i = 0; i < 20 && InstanceRaiseRequests() == before; ++i) PeekAppMessage();
  EXPECT_EQ(InstanceRaiseRequests(), before + 1);
  ReleaseInstanceName(handle);
  // Nobody holds it now: the request cannot be delivered.
  EXPECT_FALSE(AskInstanceToRaise(UniqueName("Nobody").c_str()));
}

}  // namespace

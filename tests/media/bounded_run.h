// Runs one load in a child process and reports how it ended and how much
// memory it took, so that a hostile file that crashes the reader, hangs it or
// makes it reserve gigabytes fails one test instead of the whole suite (or
// the machine). The child's peak address space and peak resident memory are
// measured against what it had when it started; a CPU-time limit stands in
// for a clock, so nothing here depends on how busy the machine is.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace bounded {

constexpr uint64_t kMB = uint64_t(1) << 20;

struct Outcome {
  bool exited = false;      // the child returned from the work and exited
  int signal = 0;           // the signal that ended it, 0 when none
  int result = -1;          // what the work returned
  uint64_t addressGrowth = 0;   // peak address space above the start, bytes
  uint64_t residentGrowth = 0;  // peak resident memory above the start, bytes

  std::string Describe() const {
    char text[160];
    std::snprintf(text, sizeof text, "exited %d, signal %d, result %d, address +%llu MB, resident +%llu MB",
                  int(exited), signal, result, (unsigned long long)(addressGrowth / kMB),
                  (unsigned long long)(residentGrowth / kMB));
    return text;
  }
};

// A field of /proc/self/status in bytes ("VmSize", "VmPeak", "VmRSS",
// "VmHWM"); 0 when missing.
inline uint64_t StatusBytes(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  uint64_t kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      kb = std::strtoull(line + n + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kb * 1024;
}

// Runs work in a forked child. The child may take at most cpuSeconds of
// processor time and at most ceiling bytes of address space beyond what it
// started with (a safety net for the machine; the growth the test bounds is
// reported in the outcome).
inline Outcome Run(const std::function<int()>& work, int cpuSeconds = 60, uint64_t ceiling = 8192 * kMB) {
  Outcome out;
  int fds[2];
  if (pipe(fds) != 0) return out;
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return out;
  }
  if (pid == 0) {
    close(fds[0]);
    const uint64_t startAddress = StatusBytes("VmSize");
    const uint64_t startResident = StatusBytes("VmRSS");
    rlimit cpu = {rlim_t(cpuSeconds), rlim_t(cpuSeconds + 5)};
    setrlimit(RLIMIT_CPU, &cpu);
    rlimit as = {rlim_t(startAddress + ceiling), rlim_t(startAddress + ceiling)};
    setrlimit(RLIMIT_AS, &as);
    uint64_t report[3] = {0, 0, 0};
    report[0] = uint64_t(uint32_t(work()));
    const uint64_t peakAddress = StatusBytes("VmPeak");
    const uint64_t peakResident = StatusBytes("VmHWM");
    report[1] = peakAddress > startAddress ? peakAddress - startAddress : 0;
    report[2] = peakResident > startResident ? peakResident - startResident : 0;
    std::fflush(stdout);
    ssize_t written = write(fds[1], report, sizeof report);
    _exit(written == ssize_t(sizeof report) ? 0 : 3);
  }
  close(fds[1]);
  uint64_t report[3] = {0, 0, 0};
  size_t got = 0;
  while (got < sizeof report) {
    ssize_t n = read(fds[0], reinterpret_cast<char*>(report) + got, sizeof report - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
  out.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == sizeof report;
  if (out.exited) {
    out.result = int(uint32_t(report[0]));
    out.addressGrowth = report[1];
    out.residentGrowth = report[2];
  }
  return out;
}

}  // namespace bounded

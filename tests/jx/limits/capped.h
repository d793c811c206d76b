#ifndef TESTS_JX_LIMITS_CAPPED_H
#define TESTS_JX_LIMITS_CAPPED_H

/* Running a piece of a test in a child process under a cap of one resource
   (RLIMIT_DATA, RLIMIT_AS): what needs more than the cap fails to allocate
   there, or the child dies, and the test process is untouched. */

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>

namespace jxtest {

/* The pages the program has mapped now. */
inline long long mappedBytes() {
  unsigned long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<long long>(pages) * sysconf(_SC_PAGESIZE);
}

/* Runs f() in a child capped at capBytes of resource and gives back what
   it returns, a plain struct copied through a pipe; an exception leaving f
   ends the child with status 4. False, with why, when the child did not
   send it back and exit 0. */
template <class Result, class F>
bool runCapped(int resource, long long capBytes, F f, Result& result, std::string& why) {
  static_assert(std::is_trivially_copyable<Result>::value, "sent through a pipe");
  int fds[2];
  if (pipe(fds) != 0) {
    why = "no pipe";
    return false;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const struct rlimit cap = {static_cast<rlim_t>(capBytes), static_cast<rlim_t>(capBytes)};
    if (setrlimit(resource, &cap) != 0) _exit(2);
    Result got;
    try {
      got = f();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "capped child: %s\n", e.what());
      _exit(4);
    }
    const bool sent = write(fds[1], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
    _exit(sent ? 0 : 3);
  }
  close(fds[1]);
  const bool read_ = pid > 0 && read(fds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (!read_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = WIFSIGNALED(status) ? std::string("killed by signal ") + strsignal(WTERMSIG(status))
                              : "exit status " + std::to_string(WEXITSTATUS(status));
    return false;
  }
  return true;
}

}  // namespace jxtest

#endif

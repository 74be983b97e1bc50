#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinkHops = 40;

bool Fail(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
  return false;
}
bool FailErrno(std::string* reason, int err) { return Fail(reason, std::strerror(err)); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string FollowSymbolicLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : 255) + 2);
    ssize_t n = readlink(current.c_str(), buf.data(), buf.size());
    if (n <= 0 || size_t(n) >= buf.size()) return path;
    std::string target(buf.data(), size_t(n));
    // A relative link is read from the folder the link lies in.
    if (target[0] != '/') {
      size_t slash = current.rfind('/');
      if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
    }
    current = target;
  }
  return path;
}

bool ReplaceFileContents(const std::string& path, const void* bytes, size_t size, std::string* reason) {
  if (path.empty()) return FailErrno(reason, ENOENT);
  const std::string target = FollowSymbolicLinks(path);

  struct stat st;
  bool exists = false;
  if (lstat(target.c_str(), &st) == 0) {
    exists = true;
    if (S_ISLNK(st.st_mode)) return FailErrno(reason, ELOOP);
    if (S_ISDIR(st.st_mode)) return FailErrno(reason, EISDIR);
    if (!S_ISREG(st.st_mode)) return Fail(reason, "not a regular file");
    // The rename would replace even a read-only file; one that may not be
    // written keeps its contents. No write permission for anyone counts as
    // read-only also for the superuser, whom access() lets write anything.
    if (access(target.c_str(), W_OK) != 0) return FailErrno(reason, errno);
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return FailErrno(reason, EACCES);
  } else if (errno != ENOENT) {
    return FailErrno(reason, errno);
  }

  std::string temp = target + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return FailErrno(reason, errno);
  temp = name.data();

  int err = 0;
  // mkstemp makes the file for its owner only: the new file gets the old
  // one's permissions and owner, or those a plain new file would have.
  mode_t mode;
  if (exists) {
    // Only the superuser may give a file away; a plain user's copy stays theirs.
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0) errno = 0;
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) err = errno;

  const char* p = static_cast<const char*>(bytes);
  size_t left = size;
  while (!err && left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    unlink(temp.c_str());
    return FailErrno(reason, err);
  }
  // The rename is on the disk once the folder is.
  int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

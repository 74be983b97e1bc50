#include "media/data_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

#include "media/archive.h"
#include "platform/system.h"

namespace {

std::string& FolderSetting() {
  static std::string folder;
  return folder;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of folder whose name equals name ignoring case, a folder when
// wantFolder is set; the smallest such name when there are several, so that
// the choice does not depend on the order of the directory.
bool FindIgnoringCase(const std::string& folder, const std::string& name, bool wantFolder, std::string* found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
    std::string full = folder.empty() ? std::string(e->d_name) : folder + "/" + e->d_name;
    if (wantFolder ? !IsDirectory(full) : !Exists(full)) continue;
    if (!any || *found > e->d_name) *found = e->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

void SetDataFolder(const std::string& folder) {
  CloseArchive();
  FolderSetting() = folder;
}

const std::string& DataFolder() {
  std::string& folder = FolderSetting();
  if (folder.empty()) folder = ModuleDir();
  return folder;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ResolveDataPath(const char* path) {
  if (!path || !*path) return std::string();
  std::string rest(path);
  for (char& c : rest)
    if (c == '\\') c = '/';
  std::string base;
  if (rest[0] == '/') {
    base = "/";
    rest.erase(0, 1);
  } else {
    base = DataFolder();
  }
  std::string exact = Join(base, rest);
  if (Exists(exact)) return exact;

  // Component by component: the exact name when it is there (a folder
  // where more components follow), else a match ignoring case.
  std::vector<std::string> parts;
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  std::string current = base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    std::string candidate = Join(current, part);
    if (part == "." || part == ".." || (last ? Exists(candidate) : IsDirectory(candidate))) {
      current = candidate;
      continue;
    }
    std::string match;
    if (!FindIgnoringCase(current, part, !last, &match)) return exact;
    current = Join(current, match);
  }
  return current;
}

// The control group's CPU quota: where the process's groups are (/proc/self/cgroup), where their
// hierarchies are mounted (/proc/self/mountinfo), and the quota files from its group up.
#include "platform/cpu_quota.h"

#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos_text.h"

namespace cpus {
namespace {

// A file whole; "" when it cannot be read (a file of the kernel's, a few lines).
std::string ReadAll(const std::string& path) {
  std::string text;
  int err = 0;
  if (!dostext::ReadWholeFile(path, &text, &err)) text.clear();
  return text;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    size_t at = s.find(sep, from);
    parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

bool Names(std::string_view list, std::string_view name) {
  for (std::string_view part : Split(list, ','))
    if (part == name) return true;
  return false;
}

// The mount table writes a blank, TAB, newline or backslash in a path as \040, \011, \012, \134.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct Mount {
  std::string root;   // the part of the hierarchy the mount shows as its top
  std::string point;  // where it is mounted
};

// The mount of the cgroup2 hierarchy, or of the cgroup (v1) one that holds the cpu controller.
bool FindMount(const std::string& mountinfo, bool v2, Mount* m) {
  for (std::string_view line : Split(mountinfo, '\n')) {
    std::vector<std::string_view> f = Split(line, ' ');
    // ID, parent, device, root, mount point, options, optional fields, "-", type, source, options.
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 3 >= f.size()) continue;
    const std::string_view type = f[dash + 1], options = f[dash + 3];
    if (v2 ? type != "cgroup2" : type != "cgroup" || !Names(options, "cpu")) continue;
    m->root = Unescape(f[3]);
    m->point = Unescape(f[4]);
    return true;
  }
  return false;
}

// The process's group in that hierarchy: the "0::" line (v2), or the line naming cpu (v1).
bool GroupPath(const std::string& cgroups, bool v2, std::string* path) {
  for (std::string_view line : Split(cgroups, '\n')) {
    const size_t first = line.find(':');
    const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first),
                           controllers = line.substr(first + 1, second - first - 1);
    if (v2 ? id != "0" || !controllers.empty() : !Names(controllers, "cpu")) continue;
    *path = std::string(line.substr(second + 1));
    return true;
  }
  return false;
}

bool ReadInteger(std::string_view s, long long* v) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return !s.empty() && error == std::errc() && end == s.data() + s.size();
}

// Processors' time one group allows, 0 for no limit.
double GroupLimit(const std::string& dir, bool v2) {
  long long quota = 0, period = 0;
  if (v2) {
    // "max 100000", or the quota and the period: "150000 100000".
    const std::string max = ReadAll(dir + "/cpu.max");
    std::vector<std::string_view> f = Split(max, ' ');
    if (f.size() != 2 || !ReadInteger(f[0], &quota) || !ReadInteger(f[1], &period)) return 0;
  } else if (!ReadInteger(ReadAll(dir + "/cpu.cfs_quota_us"), &quota) ||
             !ReadInteger(ReadAll(dir + "/cpu.cfs_period_us"), &period)) {
    return 0;
  }
  if (quota <= 0 || period <= 0) return 0;  // -1: no quota
  return static_cast<double>(quota) / static_cast<double>(period);
}

// The smallest limit from the process's group up to the top of the mount, 0 for none.
double HierarchyLimit(const std::string& root, bool v2, const std::string& mountinfo,
                      const std::string& cgroups) {
  Mount m;
  std::string path;
  if (!FindMount(mountinfo, v2, &m) || !GroupPath(cgroups, v2, &path)) return 0;
  // The group's directory: its path less the mount's root (a container's mount shows its own
  // group as the top). A group outside the mount's root has only the mount's own limits to go by.
  std::string below;
  if (m.root == "/") below = path;
  else if (path.compare(0, m.root.size(), m.root) == 0 &&
           (path.size() == m.root.size() || path[m.root.size()] == '/'))
    below = path.substr(m.root.size());
  if (below == "/") below.clear();
  const std::string top = root + m.point;
  std::string dir = top + below;
  double limit = 0;
  for (;;) {
    const double own = GroupLimit(dir, v2);
    if (own > 0 && (limit == 0 || own < limit)) limit = own;
    const size_t slash = dir.rfind('/');
    if (dir.size() <= top.size() || slash == std::string::npos || slash < top.size()) break;
    dir.resize(slash);
  }
  return limit;
}

}  // namespace

double QuotaProcessors(const std::string& root) {
  const std::string mountinfo = ReadAll(root + "/proc/self/mountinfo");
  const std::string cgroups = ReadAll(root + "/proc/self/cgroup");
  if (mountinfo.empty() || cgroups.empty()) return 0;
  const double v2 = HierarchyLimit(root, true, mountinfo, cgroups);
  const double v1 = HierarchyLimit(root, false, mountinfo, cgroups);
  if (v1 == 0 || v2 == 0) return v1 > 0 ? v1 : v2;
  return v1 < v2 ? v1 : v2;
}

}  // namespace cpus

// The CPU quota of the process's control group, read from a made-up /proc and cgroup tree.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/cpu_quota.h"

namespace {

// Mount table lines as the kernel writes them.
const char kV2Mount[] =
    "35 24 0:30 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw\n";
const char kV1CpuMount[] =
    "36 24 0:31 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid,nodev,noexec,relatime shared:10 - cgroup cgroup "
    "rw,cpu,cpuacct\n";
// In v1 this mount comes before the cpu one, so taking the first cgroup mount would look in a
// directory without quota files.
const char kV1CpusetMount[] =
    "37 24 0:32 / /sys/fs/cgroup/cpuset rw,nosuid,nodev,noexec,relatime shared:11 - cgroup cgroup "
    "rw,cpuset\n";
const char kRootMount[] = "22 1 253:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n";

struct Case {
  const char* name;
  // An empty string means the file is not made at all, not that it is made empty.
  std::string mountinfo, cgroup;
  // The paths begin with a slash because put appends them straight to the root's path.
  std::vector<std::pair<std::string, std::string>> files;  // path under the root, contents
  // In processors, quota divided by period: 150000 / 100000 is 1.5. 0 stands for no limit found.
  double expected;
};

// A directory standing for the file system's root: /proc/self and the cgroup mounts under it.
class FakeRoot {
 public:
  FakeRoot() {
    char tmpl[] = "/tmp/revuva-quota-XXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
  }
  ~FakeRoot() {
    std::error_code ignored;
    // path_ is empty when mkdtemp failed, and then there is nothing to remove. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would hold the same path, and whichever went first would delete the tree under the
  // other.
  FakeRoot(const FakeRoot&) = delete;
  FakeRoot& operator=(const FakeRoot&) = delete;

  // The quota seen with the case's files in place.
  double quota(const Case& c) {
    if (!c.mountinfo.empty()) put("/proc/self/mountinfo", c.mountinfo);
    if (!c.cgroup.empty()) put("/proc/self/cgroup", c.cgroup);
    for (const auto& [file, text] : c.files) put(file, text);
    return cpus::QuotaProcessors(path_);
  }

 private:
  void put(const std::string& file, const std::string& text) {
    // Joined as strings on purpose: the path operator / would drop path_ before an absolute name
    // and write to the real file system.
    const std::filesystem::path full = path_ + file;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the quota is read.
    std::ofstream(full) << text;
  }
  std::string path_;
};

TEST(CpuQuota, TheSmallestQuotaFromTheGroupUpInProcessors) {
  const std::string v2 = std::string(kRootMount) + kV2Mount;
  const std::string v1 = std::string(kRootMount) + kV1CpusetMount + kV1CpuMount;
  // The mount point in kV2Mount followed by the group named in the 0:: line; c1 is built the same
  // way from kV1CpuMount and /box.
  const std::string g = "/sys/fs/cgroup/user.slice/app.scope";
  const std::string c1 = "/sys/fs/cgroup/cpu,cpuacct/box";
  // With limits on two levels the lower one counts: 400000 / 100000 is 4 in the group, 300000 /
  // 100000 is 3 in its parent, so 3 is expected. A level saying max sets no limit, which leaves
  // the parent's 2.5.
  const Case cases[] = {
      {"v2, a processor and a half",
       v2,
       "0::/user.slice/app.scope\n",
       {{g + "/cpu.max", "150000 100000\n"}},
       1.5},
      {"v2, half a processor", v2, "0::/user.slice/app.scope\n", {{g + "/cpu.max", "50000 100000\n"}}, 0.5},
      {"v2, no limit", v2, "0::/user.slice/app.scope\n", {{g + "/cpu.max", "max 100000\n"}}, 0},
      {"v2, the parent's limit",
       v2,
       "0::/user.slice/app.scope\n",
       {{g + "/cpu.max", "max 100000\n"}, {"/sys/fs/cgroup/user.slice/cpu.max", "250000 100000\n"}},
       2.5},
      {"v2, the smaller of the two",
       v2,
       "0::/user.slice/app.scope\n",
       {{g + "/cpu.max", "400000 100000\n"}, {"/sys/fs/cgroup/user.slice/cpu.max", "300000 100000\n"}},
       3},
      {"v2, no cpu controller in the group",
       v2,
       "0::/user.slice/app.scope\n",
       {{g + "/cgroup.procs", ""}},
       0},
      {"v1, the cpu controller's hierarchy",
       v1,
       "5:cpuset:/\n4:cpu,cpuacct:/box\n0::/\n",
       {{c1 + "/cpu.cfs_quota_us", "300000\n"}, {c1 + "/cpu.cfs_period_us", "100000\n"}},
       3},
      {"v1, no quota",
       v1,
       "4:cpu,cpuacct:/box\n",
       {{c1 + "/cpu.cfs_quota_us", "-1\n"}, {c1 + "/cpu.cfs_period_us", "100000\n"}},
       0},
      {"a container: its own group is the top of the mount",
       std::string(kRootMount) +
           "40 30 0:30 /docker/abc /sys/fs/cgroup ro,nosuid,nodev,noexec,relatime - cgroup2 cgroup rw\n",
       "0::/docker/abc\n",
       {{"/sys/fs/cgroup/cpu.max", "200000 100000\n"}},
       2},
      {"v1 and v2 together: the smaller",
       v1 + kV2Mount,
       "4:cpu,cpuacct:/box\n0::/user.slice/app.scope\n",
       {{c1 + "/cpu.cfs_quota_us", "200000\n"},
        {c1 + "/cpu.cfs_period_us", "100000\n"},
        {g + "/cpu.max", "600000 100000\n"}},
       2},
      {"a mount point with a blank",
       std::string(kRootMount) + "35 24 0:30 / /sys/fs/my\\040cgroup rw - cgroup2 cgroup2 rw\n",
       "0::/box\n",
       {{"/sys/fs/my cgroup/box/cpu.max", "100000 100000\n"}},
       1},
      {"nonsense in the quota file",
       v2,
       "0::/user.slice/app.scope\n",
       {{g + "/cpu.max", "lots 100000\n"}},
       0},
      {"no cgroup mounted", kRootMount, "0::/user.slice/app.scope\n", {}, 0},
      {"nothing to read", "", "", {}, 0},
  };
  for (const Case& c : cases) {
    // A new tree for each case: the parent's cpu.max of 300000 left from an earlier case would
    // turn the expected 0 of the group without a cpu controller into 3.
    FakeRoot root;
    EXPECT_DOUBLE_EQ(root.quota(c), c.expected) << c.name;
  }
}

TEST(CpuQuotaOfThisMachine, AnswersWithoutFailing) {
  // Whatever the machine: some processors' time or none, and the same when asked again.
  const double q = cpus::QuotaProcessors();
  // 0 is a valid answer, given where no quota is set.
  EXPECT_GE(q, 0);
  EXPECT_EQ(q, cpus::QuotaProcessors());
}

}  // namespace

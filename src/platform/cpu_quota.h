// The CPU quota of the control group this process runs in: a container started with `--cpus=1`
// may run on every processor of the machine (its affinity says so) but gets one processor's time,
// and work spread over threads then waits for its share instead of running at once.
#pragma once
#include <string>

namespace cpus {

// Processors' time the process's control groups allow (cgroup v2 `cpu.max`, v1
// `cpu.cfs_quota_us`, over the period: 1.5 for `--cpus=1.5`; the smallest of its own group's and
// its ancestors'); 0 when no quota limits it or none can be read. `root` is put before every path
// read (/proc/self/..., the cgroup mounts), for tests.
double QuotaProcessors(const std::string& root = "");

}  // namespace cpus

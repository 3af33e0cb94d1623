// The logs the analysis read: a handful, or a year of calls' worth, kept to the end.
#include "log/log_files.h"

#include <map>
#include <mutex>
#include <utility>

namespace logfiles {
namespace {

std::mutex g_lock;
// A node map: a log kept never moves.
std::map<std::pair<const char*, int64_t>, LogFile>* g_logs = nullptr;

}  // namespace

const LogFile* Keep(const char* path, int64_t size) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!g_logs) g_logs = new std::map<std::pair<const char*, int64_t>, LogFile>();
  auto it = g_logs->try_emplace({path, size}, LogFile{path, size}).first;
  return &it->second;
}

}  // namespace logfiles

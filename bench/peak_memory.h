/* peak_memory.h -- the benchmarks' reading of this process's resident memory and its peak */
#ifndef VORELK_BENCH_PEAK_MEMORY_H
#define VORELK_BENCH_PEAK_MEMORY_H

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

// Resident memory from /proc/self/status, in bytes: "VmRSS" now, "VmHWM" the peak.
inline std::size_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key + ":") {
      std::size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

// Gives the heap's free memory back and starts the peak again from now;
// returns the resident memory then, which what follows is measured from.
inline std::size_t RestartPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusBytes("VmRSS");
}

#endif

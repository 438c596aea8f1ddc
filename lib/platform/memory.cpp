/*
 * Scans /proc/meminfo for the MemAvailable line and turns its kilobytes into bytes, falling back
 * to 1LL << 40.
 */
#include "lib/platform/memory.h"

#include <cstdio>

long long free_memory() {
  FILE *f = std::fopen("/proc/meminfo", "r");
  if (!f) return 1LL << 40;
  char line[256];
  long long kb = -1;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb < 0 ? 1LL << 40 : kb * 1024;
}

// free_memory(): the memory the system can still give us, in bytes
// (MemAvailable of /proc/meminfo); a large figure when it cannot be read.
#pragma once

long long free_memory();

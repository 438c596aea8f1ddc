// A few threads that share the blocks of one job: the fit's passes over the
// points. The calling thread works too; the threads are made at the first job
// that wants them and wait between jobs. Which thread takes which block is
// left to chance, so a job must give each block a result of its own and
// combine them afterwards in block order: then the answer is the same to the
// last bit whatever the number of threads.
#pragma once
#include <cstddef>
#include <functional>

// The threads to share jobs among from now on, the calling thread counted
// (1: it alone). The default is 1.
void workers_set(int threads);
int workers_count();

// Runs job(block, worker) once for every block of 0 .. blocks - 1 and
// returns when all are done; worker (0 .. workers_count() - 1) tells the
// threads apart, so that each may keep its own room.
void workers_run(size_t blocks, const std::function<void(size_t block, int worker)> &job);

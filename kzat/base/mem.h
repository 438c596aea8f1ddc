// The tagged allocator and the fatal-error path.
//
// Every block carries an 8-byte header (magic 1234, size + 8) so that a release
// of something that is not ours is caught; every release names the kind of
// block (a tag) for that message. Running out of memory first asks the font
// store to give memory back, then ends on the fatal path. The standard
// library's own allocation failures end on the same path (mem_install).
//
// mem_alloc(size) / mem_allocz(size) / mem_allocz(n, size): a block; fatal on
//   failure or a size of 0. mem_strdup(text): a copy of text.
// mem_free(p, tag): releases a block; fatal when p has no header of ours.
// mem_install(): routes the standard library's allocation failures here.
// reserve_alloc() / reserve_free(): the emergency reserve of 1000 bytes.
// zat_abort(message): closes the plotter output, reports, exits with status 1.
#pragma once
#include <cstddef>

void *mem_alloc(size_t size);
void *mem_allocz(size_t size);
void *mem_allocz(size_t count, size_t size);
char *mem_strdup(const char *text);
void mem_free(void *p, const char *tag = "UNKNOWN");
void mem_install();

void reserve_alloc();
void reserve_free();

[[noreturn]] void zat_abort(const char *message);

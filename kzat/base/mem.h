// The tagged allocator and the fatal-error path.
//
// Every block carries an 8-byte header (magic 1234, size + 8) so that a release
// of something that is not ours is caught; every release names the kind of
// block (a tag) for that message. Running out of memory first asks for memory
// back (the font store gives its data back), then ends on the fatal path. The
// standard library's own allocation failures end on the same path. What the
// allocator and the fatal path call above them, start-up installs as handlers
// (mem_install): the allocator knows nothing of who set them.
//
// mem_alloc(size) / mem_allocz(size) / mem_allocz(n, size): a block; fatal on
//   failure or a size of 0. mem_strdup(text): a copy of text.
// mem_free(p, tag): releases a block; fatal when p has no header of ours.
// mem_install(handlers): routes the standard library's allocation failures
//   here and keeps the handlers; a handler left empty is not called.
// mem_new_handler(): where mem_install routes them (nullptr before): a
//   module with a standard library of its own routes its failures there too.
// reserve_alloc() / reserve_free(): the emergency reserve of 1000 bytes.
// zat_abort(message): closes the output (close_output), reports, exits with
//   status 1; while mem_fatal_returns(true) is in force it throws FatalEnd{1}
//   instead, for a caller that runs one script after another (the watch loop)
//   to catch, reset the run's state and go on.
#pragma once
#include <cstddef>
#include <new>

// What the allocator calls above it.
struct MemHandlers {
  void (*make_room)() = nullptr;    // gives memory back before an allocation fails
  void (*close_output)() = nullptr; // closes the picture on the fatal path
};

void *mem_alloc(size_t size);
void *mem_allocz(size_t size);
void *mem_allocz(size_t count, size_t size);
char *mem_strdup(const char *text);
void mem_free(void *p, const char *tag = "UNKNOWN");
void mem_install(const MemHandlers &handlers);
std::new_handler mem_new_handler();

// The fatal path's end when it returns to the caller of the run.
struct FatalEnd {
  int status; // what the process would have ended with
};
void mem_fatal_returns(bool on);

void reserve_alloc();
void reserve_free();

[[noreturn]] void zat_abort(const char *message);

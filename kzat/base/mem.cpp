#include "kzat/base/mem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kzat/base/msg.h"
#include "kzat/base/textbuf.h"
#include "lib/platform/console.h"

namespace {

constexpr int32_t magic = 1234;
constexpr size_t header = 8;          // magic and size, 32 bits each
constexpr size_t big_block = 40000;   // larger requests are worth a warning

struct MemState {
  void *reserve = nullptr;   // released just before a fatal allocation message
  bool in_new_handler = false; // memory was already asked back once
  MemHandlers handlers;        // what start-up installed
  bool fatal_returns = false;  // the fatal path throws FatalEnd rather than exit
};
MemState mem;

char fatal_text[200]; // allocation messages are formatted here, not on the heap

void *with_header(void *raw, size_t size) {
  auto *h = static_cast<int32_t *>(raw);
  h[0] = magic;
  h[1] = static_cast<int32_t>(size + header); // wraps for giant blocks; only read in messages
  return static_cast<char *>(raw) + header;
}

void make_room() {
  if (mem.handlers.make_room) mem.handlers.make_room();
}

void *obtain(size_t size, bool zero) {
  void *raw = zero ? std::calloc(1, size + header) : std::malloc(size + header);
  if (!raw) {
    make_room();
    raw = zero ? std::calloc(1, size + header) : std::malloc(size + header);
  }
  return raw;
}

// The standard library asks here when operator new fails: memory is asked
// back once, then the fatal path is taken.
void new_handler() {
  if (!mem.in_new_handler) {
    mem.in_new_handler = true;
    make_room();
    return;
  }
  reserve_free();
  std::snprintf(fatal_text, sizeof fatal_text, "\n Memory allocation failure (size %d)  \n", 0);
  zat_abort(fatal_text);
}

} // namespace

void mem_install(const MemHandlers &handlers) {
  mem.handlers = handlers;
  std::set_new_handler(new_handler);
}

std::new_handler mem_new_handler() { return std::get_new_handler(); }

namespace {

// The two allocators differ only in zero-filling and in the words of their messages.
struct AllocTexts {
  bool zero;            // zero-fill the block
  const char *no_size;  // fatal text for a request of 0 bytes
  const char *big;      // warning for a large block
  const char *failure;  // fatal text when the system has no memory left
};
constexpr AllocTexts plain_texts = {false, " error, attempt to allocate ZERO memory \n",
                                    " allocating alot of memory %ld \n",
                                    "\n Memory allocation failure (size %ld)  \n"};
constexpr AllocTexts zero_texts = {true, " zerror, attempt to allocate ZERO memory \n",
                                   " zallocating alot of memory %ld \n",
                                   "\n\n zMemory allocation failure %ld  \n\n"};

void *allocate(size_t size, const AllocTexts &t) {
  if (size == 0) {
    if (t.zero) reserve_free();
    zat_abort(t.no_size);
  }
  // Every block is the program's own: a large one is worth a word, but it is
  // no error in the script, so the question after compiling is not asked for it.
  if (size > big_block) msg_note(t.big, static_cast<long>(size));
  void *raw = size < SIZE_MAX - header ? obtain(size, t.zero) : nullptr;
  if (!raw) {
    reserve_free();
    std::snprintf(fatal_text, sizeof fatal_text, t.failure, static_cast<long>(size));
    zat_abort(fatal_text);
  }
  return with_header(raw, size);
}

} // namespace

void *mem_alloc(size_t size) { return allocate(size, plain_texts); }
void *mem_allocz(size_t size) { return allocate(size, zero_texts); }

void *mem_allocz(size_t count, size_t size) {
  // A product that does not fit is a request no system can serve.
  if (size != 0 && count > SIZE_MAX / size) return allocate(SIZE_MAX, zero_texts);
  return mem_allocz(count * size);
}

char *mem_strdup(const char *text) {
  size_t n = std::strlen(text) + 1;
  char *p = static_cast<char *>(mem_alloc(n));
  std::memcpy(p, text, n);
  return p;
}

void mem_free(void *p, const char *tag) {
  if (!p) return;
  auto *h = reinterpret_cast<int32_t *>(static_cast<char *>(p) - header);
  if (h[0] != magic) {
    std::snprintf(fatal_text, sizeof fatal_text, "Free memory (%s) not mine %ld  %ld \n", tag,
                  static_cast<long>(h[1]), static_cast<long>(h[1]));
    zat_abort(fatal_text);
  }
  h[0] = 0; // a second release of the same block is caught too
  std::free(h);
}

void reserve_alloc() {
  if (!mem.reserve) mem.reserve = std::malloc(1000);
}

void reserve_free() {
  std::free(mem.reserve);
  mem.reserve = nullptr;
}

void mem_fatal_returns(bool on) { mem.fatal_returns = on; }

void zat_abort(const char *message) {
  if (mem.handlers.close_output) mem.handlers.close_output();
  // The pause lets the report be read before the screen is reset; a run
  // that returns leaves the report standing.
  if (!mem.fatal_returns) con_sleep_seconds(1);
  status_stop();
  con_raw_end();
  std::fflush(stdout);
  std::printf("\n\n\n\n %s \nZat is aborting, Attempting to save file in abort.zat\n", message);
  // The text buffer has no writer: the script on disk is the user's copy.
  textbuf_set_name("abort.zat");
  std::printf("File is now saved (hopefully)\n");
  if (std::strstr(message, "alloc") || std::strstr(message, "Init")) {
    std::printf("\nZAT is short of memory!!\n\n");
    std::printf("If you are using very large datasets you should try\n");
    std::printf("the BIGFILE option, otherwise you probably have too\n");
    std::printf("many memory resident programs on your pc and to make ZAT work\n");
    std::printf("you should remove these from your CONFIG.SYS and AUTOEXEC.BAT\n");
    std::printf("\n  (make coppies of these files before altering them)\n");
  }
  con_reset_screen();
  std::fflush(stdout);
  if (mem.fatal_returns) throw FatalEnd{1};
  std::exit(1);
}

// What the fuzz targets share: a scratch folder of their own, files written
// into it, and standard input answering the programs' questions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// For LLVMFuzzerInitialize: the scratch folder becomes the current folder,
// so the folders and files named on the command line (corpus folders,
// -dict=, -artifact_prefix= and its default, the current folder) are made
// absolute first.
void start(int *argc, char ***argv);

// The scratch folder (made on first use in $TMPDIR or /tmp, the current
// folder from then on), ending in "/".
const std::string &scratch();
// Writes data to the file name in the scratch folder (or to an absolute path).
void write_file(const std::string &name, const uint8_t *data, size_t size);
void write_file(const std::string &name, const std::string &text);
// Standard input reads text from now on (the answers to a program's questions).
void answer(const std::string &text);
// The part of data up to the first zero byte, and the part after it.
std::string first_part(const uint8_t *data, size_t size);
std::string second_part(const uint8_t *data, size_t size);

} // namespace fuzz

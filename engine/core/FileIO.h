// Whole-file reads with C stdio, so the product carries no iostreams (web code size).
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace grooble {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);
std::optional<std::string> ReadFileText(const std::string& path);

// A file named from outside (a command line, a data folder): only a regular file of at most
// `maxBytes` is read. A FIFO, device, socket or folder is refused without blocking on it or
// reading it; a longer file is refused without reading more than maxBytes + 1.
struct FileRead {
    enum class Status { Ok, Missing, Refused };
    Status status = Status::Ok;
    std::string bytes;  // Ok
    std::string error;  // Missing, Refused: "/dev/zero: not a regular file (a character device)"
    explicit operator bool() const { return status == Status::Ok; }
};
FileRead ReadRegularFile(const std::string& path, size_t maxBytes);
// Opens an output file for writing from the start (or appending) as a regular file only,
// never through a symbolic link planted at its name, never waiting on a FIFO: nullptr with
// why in `error` ("out/s.json: a symbolic link; outputs are not written through one").
std::FILE* OpenOutputFile(const std::string& path, bool append, std::string* error = nullptr);

// "a FIFO", "a folder", ... for a file mode that is not a regular file.
const char* FileKindName(unsigned mode);

}  // namespace grooble

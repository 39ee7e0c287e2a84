// Preloaded into the real program, this plays the board writing to a file
// list at one exact moment of a run, which no timing from outside could
// hit: the board appends TAGSMITH_TEST_BOARD_LINE to the list (creating it
// when it is gone) once, right after the program has synced a new list
// ("sync"), closed the old one after copying it ("close") or deleted it
// ("unlink"), as TAGSMITH_TEST_BOARD_AT says.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool written = false;

bool endsWith(const std::string& text, const char* end) {
  const std::size_t length = std::strlen(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

std::string pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// The board appends its entry to the list in `directory`.
void boardWrites(const char* moment, const std::string& directory) {
  const char* at = std::getenv("TAGSMITH_TEST_BOARD_AT");
  const char* line = std::getenv("TAGSMITH_TEST_BOARD_LINE");
  if (written || at == nullptr || line == nullptr || std::strcmp(at, moment) != 0) return;
  written = true;
  const std::string list = directory + "files.bbs";
  const int fd = open(list.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) return;
  const std::string bytes = std::string(line) + "\r\n";
  if (write(fd, bytes.data(), bytes.size()) < 0) std::perror("board_writes_shim");
  close(fd);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  const int result = real(fd);
  const std::string path = pathOf(fd);
  if (result == 0 && endsWith(path, "/filesa.bbs")) {
    boardWrites("sync", path.substr(0, path.size() - std::strlen("filesa.bbs")));
  }
  return result;
}

extern "C" int unlink(const char* name) {
  static const auto real = next<int (*)(const char*)>("unlink");
  const int result = real(name);
  const std::string path = name;
  if (result == 0 && endsWith(path, "/files.bbs")) {
    boardWrites("unlink", path.substr(0, path.size() - std::strlen("files.bbs")));
  }
  return result;
}

extern "C" int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  const std::string path = pathOf(fd);
  const int result = real(fd);
  if (result == 0 && endsWith(path, "/files.bbs")) {
    boardWrites("close", path.substr(0, path.size() - std::strlen("files.bbs")));
  }
  return result;
}

// copy_floor: the least any program can do for the job on a board, with
// the program's durability.
//
//   copy_floor [-j] [-b BYTES] UPLOADS   (run in the board's root, where ul.log is)
//
// For each new upload named in UPLOADS (as make_board writes it) the file
// list of its directory is copied once with large buffers, and the copy
// takes the list's place; then the upload log is copied once and rotated.
// The syncs are the program's, call for call: per upload the new list and
// its directory before the old list goes, and the directory after the
// rename; at the end the temporary log and the directory before the upload
// log gives up its name, the directory after that rename, the temporary log
// and the directory again once the rotation is checked, and the directory
// after the last rename.  Nothing is parsed, tagged or looked up: this is
// the floor the program is measured against.
//
// With -j the syncs are only those the job's files need, whatever else the
// program makes durable to recover from an interrupted run: per upload the
// same three, at the end the temporary log and the directory before the
// upload log gives up its name, and the directory after each rename.  What
// the program syncs beyond these counts against it.
//
// The copies go through a buffer of 1 MiB, or of BYTES: with -b 512 the
// floor moves its bytes in the blocks the program's channels must keep, and
// shows what those blocks cost by themselves.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

class Descriptor {
 public:
  Descriptor(const std::string& path, int flags)
      : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {
    if (fd_ < 0) fail(path);
  }
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::vector<char> buffer;
bool jobSyncsOnly = false;

void copyFile(const std::string& from, const Descriptor& to) {
  const Descriptor source(from, O_RDONLY);
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
    if (got < 0) fail(from);
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to.get(), buffer.data() + done, static_cast<size_t>(got - done));
      if (put <= 0) fail("write");
      done += put;
    }
  }
}

void syncFile(const Descriptor& file) {
  if (::fsync(file.get()) != 0) fail("fsync");
}

void syncDirectory(const std::string& path) {
  const Descriptor directory(path, O_RDONLY | O_DIRECTORY);
  if (::fsync(directory.get()) != 0) fail(path);
}

void rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail(from);
}

void replaceList(const std::string& directory, std::string& listName) {
  const std::string list = directory + "/" + listName;
  const std::string newList = directory + "/filesa.bbs";
  {
    const Descriptor copy(newList, O_WRONLY | O_CREAT | O_TRUNC);
    copyFile(list, copy);
    syncFile(copy);
  }
  syncDirectory(directory);
  if (::unlink(list.c_str()) != 0) fail(list);
  // The program names a list it creates in lower case.
  listName = "files.bbs";
  rename(newList, directory + "/" + listName);
  syncDirectory(directory);
}

void rotateLog() {
  {
    const Descriptor temporary("tgs.log", O_WRONLY | O_CREAT | O_TRUNC);
    copyFile("ul.log", temporary);
    syncFile(temporary);
  }
  syncDirectory(".");
  rename("ul.log", "tgs.old");
  syncDirectory(".");
  if (!jobSyncsOnly) {
    const Descriptor temporary("tgs.log", O_WRONLY);
    syncFile(temporary);
    syncDirectory(".");
  }
  rename("tgs.log", "ul.log");
  syncDirectory(".");
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t block = 1 << 20;
  int next = 1;
  if (next < argc && std::string(argv[next]) == "-j") {
    jobSyncsOnly = true;
    ++next;
  }
  if (next + 1 < argc && std::string(argv[next]) == "-b") {
    block = std::strtoul(argv[next + 1], nullptr, 10);
    next += 2;
  }
  if (next + 1 != argc || block == 0) {
    std::fprintf(stderr, "usage: copy_floor [-j] [-b BYTES] UPLOADS\n");
    return 2;
  }
  buffer.resize(block);
  std::ifstream uploads(argv[argc - 1]);
  std::map<std::string, std::string> listNames;
  std::string directory;
  std::string listName;
  while (std::getline(uploads, directory) && std::getline(uploads, listName)) {
    replaceList(directory, listNames.try_emplace(directory, listName).first->second);
  }
  rotateLog();
  return 0;
}

// Preloaded into the real program, this plays the board writing to a file
// list at one exact moment of a run, which no timing from outside could
// hit: the board appends BOARD_SHIM_LINE to the list (creating it
// when it is gone) once, right after the program has synced a new list
// ("sync"), recorded the replacement it is about to make, on the new list
// before its sync or in a record file of its own ("record"), closed a
// file list ("close") or deleted the old one ("unlink"), as BOARD_SHIM_AT
// says.
//
// Five more moments play a board in a process of its own, which has a
// file open while the program deletes it:
// - "open-across-unlink": the board opens the list as the program opens
//   it to copy it, and appends once the program has deleted it (or after
//   two seconds, should the program wait for it first);
// - "open-while-held": the board opens the list while the program holds
//   writers off it, and waits there, as the kernel makes it, until the
//   program lets it in;
// - "open-at-unlink": the same, the board asking to open the list as the
//   program deletes it, its name not yet gone;
// - "log-open-across-drop": the board starts a new upload log once the
//   rotation has renamed the old one to tgs.old, and logs its line once
//   the program has deleted the log it started, set aside as tgs.new (or
//   after two seconds).
// - "torn-during-copy": the board has written the first five bytes of its
//   entry when the program opens the list to copy it, and the rest half a
//   second later, then closes it.
// - "editor-rename" and "editor-overwrite": the sysop saves the list in an
//   editor once the copy is synced (see editorSaves);
// - "log-emptied", "log-edited" and "log-moved": the upload log is
//   changed once the copy is synced (see sysopChangesLog).
// With BOARD_SHIM_KILL_AFTER_UNLINK set, the program is killed by
// SIGKILL right after it has deleted a files.bbs, in any spelling.  With
// BOARD_SHIM_NO_NOTES set, the disk keeps no note of the program's (the
// user.tagsmith attribute), as one that keeps no user attributes.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool written = false;
// The board process of "open-across-unlink" and "log-open-across-drop"
// waits on this for the deletion of the file of that name.
int deletedSignal = -1;
const char* deletedName = "";

bool endsWith(const std::string& text, const char* end) {
  const std::size_t length = std::strlen(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// The same, a to z matched with their capitals: a list may be FILES.BBS.
bool endsWithFolded(const std::string& text, const char* end) {
  const std::size_t length = std::strlen(end);
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != end[i]) {
      return false;
    }
  }
  return true;
}

std::string pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

bool boardActsAt(const char* moment) {
  const char* at = std::getenv("BOARD_SHIM_AT");
  return !written && at != nullptr && std::strcmp(at, moment) == 0 &&
         std::getenv("BOARD_SHIM_LINE") != nullptr;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The descriptor on which the program holds writers off `path`, or -1.
int heldDescriptorOf(const std::string& path) {
  static const auto real = next<int (*)(int, int, ...)>("fcntl");
  for (int fd = 3; fd < 256; ++fd) {
    if (pathOf(fd) == path && real(fd, F_GETLEASE) == F_RDLCK) return fd;
  }
  return -1;
}

// The board appends its entry to the list in `directory`, from a process
// of its own, as the board does: where the program holds writers off the
// list, the kernel keeps the board waiting until the program lets it in,
// and this returns once it waits there; else once it has written.
void boardWrites(const char* moment, const std::string& directory) {
  if (!boardActsAt(moment)) return;
  written = true;
  const std::string list = directory + "files.bbs";
  const int held = heldDescriptorOf(list);
  const pid_t board = fork();
  if (board == 0) {
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    const int fd = open(list.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    const std::string bytes = std::string(std::getenv("BOARD_SHIM_LINE")) + "\r\n";
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) < 0) std::perror("board_writes_shim");
    _exit(0);
  }
  if (board < 0) return;
  static const auto real = next<int (*)(int, int, ...)>("fcntl");
  if (held >= 0) {
    for (int tries = 0; tries < 2000 && real(held, F_GETLEASE) == F_RDLCK; ++tries) usleep(1000);
  } else {
    int status = 0;
    (void)waitpid(board, &status, 0);
  }
}

// Forks the board's process, which opens the list, tells the program it
// has, waits for `go` to be readable (at most two seconds; not at all
// without one), appends and ends.  The program's own descriptors are
// closed in it, so its locks stay the program's.  With `go`, returns once
// the board has opened the list.  `create`: the board makes the file when
// it is not there.
void boardProcess(const std::string& list, int go, bool create = false) {
  int opened[2];
  if (pipe(opened) != 0) return;
  const pid_t board = fork();
  if (board == 0) {
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != opened[1] && fd != go) close(fd);
    }
    const int fd = open(list.c_str(), O_WRONLY | O_APPEND | (create ? O_CREAT : 0), 0644);
    (void)!write(opened[1], "o", 1);
    pollfd waitFor{go, POLLIN, 0};
    if (go >= 0) (void)poll(&waitFor, 1, 2000);
    const std::string bytes = std::string(std::getenv("BOARD_SHIM_LINE")) + "\r\n";
    if (fd >= 0 && write(fd, bytes.data(), bytes.size()) < 0) std::perror("board_writes_shim");
    _exit(0);
  }
  close(opened[1]);
  char byte;
  if (go >= 0) (void)!read(opened[0], &byte, 1);
  close(opened[0]);
}

}  // namespace

// What a file holds, read whole.
std::string contentsOf(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char block[4096];
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
    bytes.append(block, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

// The sysop's editor saves the list with BOARD_SHIM_LINE put in front of
// its lines: by writing a new file and renaming it onto the list
// ("editor-rename"), or by writing over the list where it is, from a
// process of its own, which the kernel keeps waiting while the program
// holds writers off the list ("editor-overwrite").
void editorSaves(const std::string& directory) {
  if (!boardActsAt("editor-rename") && !boardActsAt("editor-overwrite")) return;
  const std::string list = directory + "files.bbs";
  const std::string edited =
      std::string(std::getenv("BOARD_SHIM_LINE")) + "\r\n" + contentsOf(list);
  if (boardActsAt("editor-rename")) {
    written = true;
    const std::string saved = directory + "files.bbs~";
    const int fd = open(saved.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, edited.data(), edited.size()) < 0) std::perror("board_writes_shim");
    close(fd);
    if (std::rename(saved.c_str(), list.c_str()) != 0) std::perror("board_writes_shim");
  }
  if (boardActsAt("editor-overwrite")) {
    written = true;
    const int held = heldDescriptorOf(list);
    if (fork() == 0) {
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      const int fd = open(list.c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0 || write(fd, edited.data(), edited.size()) < 0) std::perror("board_writes_shim");
      _exit(0);
    }
    static const auto real = next<int (*)(int, int, ...)>("fcntl");
    for (int tries = 0; held >= 0 && tries < 2000 && real(held, F_GETLEASE) == F_RDLCK; ++tries) {
      usleep(1000);
    }
  }
}

// The sysop, or another tool, changes the upload log BOARD_SHIM_LOG while
// the run goes on, and the board logs BOARD_SHIM_LINE into what is then
// the log: "log-emptied" empties it where it is (a rotation that copies
// the log and empties it) before the line goes in; "log-edited" saves it
// through a new file renamed onto it, without its last line (sed -i);
// "log-moved" moves it to ul.log.1, and the board starts a new one.
void sysopChangesLog() {
  const char* log = std::getenv("BOARD_SHIM_LOG");
  if (log == nullptr) return;
  const std::string path = log;
  const std::string line = std::string(std::getenv("BOARD_SHIM_LINE")) + "\r\n";
  std::string bytes = line;
  const bool edited = boardActsAt("log-edited");
  if (edited) {
    std::string kept = contentsOf(path);
    kept.erase(kept.rfind('\n', kept.size() - 2) + 1);
    bytes = kept + line;
  } else if (boardActsAt("log-moved")) {
    if (std::rename(path.c_str(), (path + ".1").c_str()) != 0) std::perror("board_writes_shim");
  } else if (!boardActsAt("log-emptied")) {
    return;
  }
  written = true;
  const std::string target = edited ? path + "~" : path;
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) < 0) std::perror("board_writes_shim");
  close(fd);
  if (target != path && std::rename(target.c_str(), path.c_str()) != 0) {
    std::perror("board_writes_shim");
  }
}

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  const int result = real(fd);
  const std::string path = pathOf(fd);
  if (result == 0 && endsWith(path, "/filesa.bbs")) {
    boardWrites("sync", path.substr(0, path.size() - std::strlen("filesa.bbs")));
    editorSaves(path.substr(0, path.size() - std::strlen("filesa.bbs")));
    sysopChangesLog();
  }
  if (result == 0 && endsWith(path, "/filesa.rec")) {
    boardWrites("record", path.substr(0, path.size() - std::strlen("filesa.rec")));
  }
  return result;
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  static const auto real = next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
  if (std::strcmp(name, "user.tagsmith") == 0 && std::getenv("BOARD_SHIM_NO_NOTES")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int result = real(fd, name, value, size, flags);
  const std::string path = pathOf(fd);
  if (result == 0 && std::strcmp(name, "user.tagsmith") == 0 && endsWith(path, "/filesa.bbs")) {
    boardWrites("record", path.substr(0, path.size() - std::strlen("filesa.bbs")));
  }
  return result;
}

// Forks the board's process of "torn-during-copy"; returns once it has
// written the first part of its entry.
void tornBoardProcess(const std::string& list) {
  int written[2];
  if (pipe(written) != 0) return;
  if (fork() == 0) {
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != written[1]) close(fd);
    }
    const std::string bytes = std::string(std::getenv("BOARD_SHIM_LINE")) + "\r\n";
    const int fd = open(list.c_str(), O_WRONLY | O_APPEND);
    bool whole = fd >= 0 && write(fd, bytes.data(), 5) == 5;
    (void)!write(written[1], "w", 1);
    usleep(500000);
    whole = whole && write(fd, bytes.data() + 5, bytes.size() - 5) > 0;
    _exit(whole ? 0 : 1);
  }
  close(written[1]);
  char byte;
  (void)!read(written[0], &byte, 1);
  close(written[0]);
}

// The board asks to open the list that the program holds writers off on
// `fd`; returns once the kernel has it waiting.
void boardWaitsToOpen(const std::string& list, int fd) {
  static const auto real = next<int (*)(int, int, ...)>("fcntl");
  boardProcess(list, -1);
  for (int tries = 0; tries < 2000 && real(fd, F_GETLEASE) == F_RDLCK; ++tries) usleep(1000);
}

extern "C" int unlink(const char* name) {
  static const auto real = next<int (*)(const char*)>("unlink");
  static const auto realFcntl = next<int (*)(int, int, ...)>("fcntl");
  const std::string path = name;
  if (endsWith(path, "/files.bbs") && boardActsAt("open-at-unlink")) {
    for (int fd = 3; fd < 256; ++fd) {
      if (pathOf(fd) == path && realFcntl(fd, F_GETLEASE) == F_RDLCK) {
        written = true;
        boardWaitsToOpen(path, fd);
        break;
      }
    }
  }
  const int result = real(name);
  if (result == 0 && endsWith(path, "/files.bbs")) {
    boardWrites("unlink", path.substr(0, path.size() - std::strlen("files.bbs")));
  }
  if (result == 0 && endsWithFolded(path, "/files.bbs") &&
      std::getenv("BOARD_SHIM_KILL_AFTER_UNLINK") != nullptr) {
    kill(getpid(), SIGKILL);
  }
  if (result == 0 && deletedSignal >= 0 && endsWith(path, deletedName)) {
    static const auto realClose = next<int (*)(int)>("close");
    realClose(deletedSignal);
    deletedSignal = -1;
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

extern "C" int open(const char* name, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  const std::string path = name;
  if (endsWith(path, "/files.bbs") && (flags & O_ACCMODE) == O_RDONLY &&
      boardActsAt("torn-during-copy")) {
    written = true;
    tornBoardProcess(path);
  }
  if (endsWith(path, "/files.bbs") && (flags & O_ACCMODE) == O_RDONLY &&
      boardActsAt("open-across-unlink")) {
    written = true;
    // The board waits until the write end is closed: at the deletion.
    int deleted[2];
    if (pipe(deleted) == 0) {
      deletedSignal = deleted[1];
      deletedName = "/files.bbs";
      boardProcess(path, deleted[0]);
      static const auto realClose = next<int (*)(int)>("close");
      realClose(deleted[0]);
    }
  }
  return real(name, flags, mode);
}

// The program renames through the system call itself, so that a rename
// never replaces a file; it is watched there.
extern "C" long syscall(long number, ...) {
  static const auto real = next<long (*)(long, ...)>("syscall");
  va_list arguments;
  va_start(arguments, number);
  long argument[5];
  for (long& each : argument) each = va_arg(arguments, long);
  va_end(arguments);
  const long result = real(number, argument[0], argument[1], argument[2], argument[3], argument[4]);
  if (number != SYS_renameat2 || result != 0) return result;
  const std::string from = reinterpret_cast<const char*>(argument[1]);
  const std::string to = reinterpret_cast<const char*>(argument[3]);
  if (endsWith(from, "/ul.log") && endsWith(to, "/tgs.old") &&
      boardActsAt("log-open-across-drop")) {
    written = true;
    int deleted[2];
    if (pipe(deleted) == 0) {
      deletedSignal = deleted[1];
      deletedName = "/tgs.new";
      boardProcess(from, deleted[0], true);
      static const auto realClose = next<int (*)(int)>("close");
      realClose(deleted[0]);
    }
  }
  return result;
}

extern "C" int fcntl(int fd, int command, ...) {
  static const auto real = next<int (*)(int, int, ...)>("fcntl");
  va_list arguments;
  va_start(arguments, command);
  const long argument = va_arg(arguments, long);
  va_end(arguments);
  const int result = real(fd, command, argument);
  const std::string path = pathOf(fd);
  if (result == 0 && command == F_SETLEASE && argument == F_RDLCK && endsWith(path, "/files.bbs") &&
      boardActsAt("open-while-held")) {
    written = true;
    // The board's open waits in the kernel, which marks the lease as being
    // broken: the program sees that when it looks, as with any writer.
    boardWaitsToOpen(path, fd);
  }
  return result;
}

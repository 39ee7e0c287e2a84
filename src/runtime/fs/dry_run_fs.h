// DryRunFileSystem: the board as it is, with every change kept in memory.
//
// A sysop tries a run on the only copy of the lists first: the run reads
// the board through this file system, and whatever it would write, create,
// delete or rename happens in memory only.  The first time a run touches a
// path, the board's bytes there are read and kept, so a file replaced,
// renamed or removed reads on as the run left it; paths never touched are
// the board's own.  changes() tells, at the end, which files would differ
// from the board and how.
//
// The board is only ever opened for reading.  Directories are the board's:
// the job creates none.  A path is taken as written: two paths that reach
// one file through a symbolic link are two files here.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/fs/host_fs.h"

namespace tagsmith {

// A file whose bytes the run would change; nothing stands for no file.
struct FileChange {
  std::string path;
  std::optional<std::string> before;
  std::optional<std::string> after;
};

class DryRunFileSystem final : public HostFileSystem {
 public:
  explicit DryRunFileSystem(HostFileSystem& board) : board_(board) {}
  DryRunFileSystem(const DryRunFileSystem&) = delete;
  DryRunFileSystem& operator=(const DryRunFileSystem&) = delete;

  HostResult<HostHandle> open(const std::string& path, HostAccess access, bool create) override;
  HostResult<std::size_t> readAt(HostHandle file, std::int64_t offset, char* buffer,
                                 std::size_t size) override;
  HostResult<std::size_t> writeAt(HostHandle file, std::int64_t offset, const char* data,
                                  std::size_t size) override;
  HostResult<std::int64_t> size(HostHandle file) override;
  HostResult<void> truncate(HostHandle file, std::int64_t length) override;
  HostResult<void> sync(HostHandle file) override;
  HostResult<void> close(HostHandle file) override;
  bool lockedByOther(HostHandle file, HostAccess access) override;

  HostResult<void> remove(const std::string& path) override;
  HostResult<void> renameNoReplace(const std::string& from, const std::string& to) override;
  HostResult<void> syncDirectory(const std::string& path) override;
  HostResult<void> syncOpenDirectory(HostHandle directory) override;

  HostResult<HostStatus> status(const std::string& path) override;
  HostResult<HostStatus> openStatus(HostHandle file) override;
  HostResult<void> list(const std::string& directory, const EntryVisitor& visit) override;
  HostResult<HostStatus> linkStatus(const std::string& path) override;
  HostResult<std::string> linkTarget(const std::string& path) override;
  // Rights and attributes are kept in memory with the file, as the run
  // would leave them.  Only what Linux refuses whatever the file system
  // fails: a user other than root giving a file away, or changing the
  // mode or access list of another user's file (EPERM).
  HostResult<void> setOwner(HostHandle file, HostId owner, HostId group) override;
  HostResult<void> setMode(HostHandle file, std::uint32_t mode) override;
  // A file of the board's has the board's attributes until the run sets
  // one; a file the run makes has none.
  HostResult<std::vector<std::string>> extendedAttributeNames(HostHandle file) override;
  HostResult<std::string> extendedAttribute(HostHandle file, const std::string& name) override;
  HostResult<void> setExtendedAttribute(HostHandle file, const std::string& name,
                                        const std::string& value) override;
  HostResult<void> removeExtendedAttribute(HostHandle file, const std::string& name) override;
  HostResult<void> removeExtendedAttributeAt(const std::string& path,
                                             const std::string& name) override;
  // The board's: the run resolves only its drives' directories, which it
  // never changes.
  HostResult<std::string> realPath(const std::string& path) override {
    return board_.realPath(path);
  }
  // The board's own lock: a dry run never reads a board that a real run is
  // changing, and a real run waits until the dry run has read it.
  HostResult<HostHandle> lockDirectory(const std::string& path, bool wait) override;
  // A dry run deletes nothing, so no writer's data can be lost with a file
  // it deletes: writers are never held off the board's files.
  HostResult<void> holdOffWriters(HostHandle, const WriterWait&) override { return {}; }
  HostResult<bool> writerWaiting(HostHandle) override { return false; }
  HostResult<void> letWritersIn(HostHandle) override { return {}; }
  // The process's own: run as root, a dry run reads the board as the
  // board's user, as a real run would.
  HostId effectiveUser() override { return board_.effectiveUser(); }
  HostResult<void> becomeUser(HostId user, HostId group) override {
    return board_.becomeUser(user, group);
  }

  // Every file whose bytes differ from the board's, or that would appear
  // or vanish, in byte order of the paths.
  std::vector<FileChange> changes() const;

 private:
  struct File {
    std::string bytes;
    bool writable = true;
    // Which file it is and when it last changed, as a status tells: the
    // board's own for a file read from it, numbers of the run's own for a
    // file it made.
    std::uint64_t inode = 0;
    std::uint64_t links = 1;
    std::int64_t changeTime = 0;
    std::uint32_t mode = 0;
    HostId owner = 0;
    HostId group = 0;
    // Where the board has the file, for its attributes; empty for one
    // the run made.  They are read at the first call that needs them.
    std::string boardPath;
    bool attributesRead = false;
    std::map<std::string, std::string> attributes;
  };
  struct Handle {
    std::shared_ptr<File> file;
    HostAccess access;
    // The board's own file, open for reading while it is the one the path
    // holds, so a lock that another process holds on it is still seen.
    HostHandle board;
  };
  // The present state of a touched path: a file, or nothing (errno ENOENT),
  // or the board's errno when it holds no regular file there.
  struct Touched {
    std::shared_ptr<File> file;
    int error = 0;
  };

  Touched touch(const std::string& path);
  // 0, or the errno a new entry in the path's directory meets.
  int directoryError(const std::string& path);
  Handle* handleFor(HostHandle file);
  // The file's attributes, read from the board the first time; 0 or the
  // errno.
  int readAttributes(File& file);
  // Whether the process may change the file's mode and access list.
  bool ownsOrIsRoot(const File& file);
  // A file the run makes: an inode number no file of the board has (the
  // top bit set), and a change time after every one of the board's.
  std::shared_ptr<File> newFile();
  void changed(File& file);

  HostFileSystem& board_;
  // Every path the run has touched: what it holds now (null for nothing),
  // and what the board held there before (nothing for no file).
  std::map<std::string, std::shared_ptr<File>> present_;
  std::map<std::string, std::optional<std::string>> original_;
  std::map<std::string, std::shared_ptr<File>> boardFiles_;
  std::map<int, Handle> handles_;
  int nextHandle_ = 1;
  std::uint64_t filesMade_ = 0;
  std::int64_t lastChange_ = 0;
};

}  // namespace tagsmith

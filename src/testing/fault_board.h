// The board the fault tests run over, and the states an interrupted run can
// leave it in.
//
// The board holds processed lines, two uploads into one directory, one into
// another whose file list, an upper-case host name, is a link to a list
// kept elsewhere, and a second upload of the first file; the lists and the
// log have owners and modes of their own.  A Start is the
// board as a run before this one left it: untouched, or cut short at the
// first of its changes to the disk after which `stopWhen` holds, the board
// having logged one more line at the first change after which
// `boardWritesWhen` holds.  So a fault can be made to meet every recovery
// from an interrupted run, not only a clean start.
#pragma once

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/ascii.h"
#include "runtime/fs/access_list.h"
#include "testing/fatal_report.h"
#include "testing/job_harness.h"

namespace tagsmith {

inline const std::string lateLine = "Eve UL D:\\FILES\\E.ZIP (9b), Dec-22-26 09:00:00";

inline void writeFaultBoard(MemoryFileSystem& fs) {
  fs.putFile("/board/ul.log", crlfLines({"*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00",
                                         "Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00",
                                         "Ben UL D:\\FILES\\B.ZIP (1b), Dec-21-26 11:00:00",
                                         "*Older UL D:\\GAMES\\X.ZIP (1b), Dec-02-26 10:00:00",
                                         "Cy UL D:\\GAMES\\C.ZIP (1b), Dec-21-26 12:00:00",
                                         "Dee UL D:\\FILES\\A.ZIP (2b), Dec-21-26 13:00:00"}));
  fs.putFile("/board/d/FILES/files.bbs",
             crlfLines({"A.ZIP        [   3] First", "B.ZIP        Second", "             more",
                        "E.ZIP        Late", "OLD.ZIP      Old"}));
  // The games area shares a list kept elsewhere through a link, and the
  // lists and the log have rights of their own for the new ones to keep.
  fs.putFile("/board/lists/GAMES.BBS", crlfLines({"C.ZIP        [   1] Third", "X.ZIP  x"}));
  fs.makeDirectory("/board/d/games");
  fs.makeLink("/board/d/games/FILES.BBS", "../../lists/GAMES.BBS");
  fs.setAttributes("/board/ul.log", 7, 70, 0660);
  fs.setAttributes("/board/d/FILES/files.bbs", 8, 70, 0640);
  // The shared list is the board user's, so its replacement holds the
  // board's writers off it; files.bbs, another user's, cannot be held
  // until the run has made a new one its user's.
  fs.setAttributes("/board/lists/GAMES.BBS", 7, 70, 0644);
  // An access list lets another node's user write the log, and a tool
  // keeps a sum on the shared list: the new ones take both over.
  fs.putExtendedAttribute("/board/ul.log", std::string(accessListAttribute),
                          AccessList::valueOf({{AccessList::Tag::owner, 6, 0},
                                               {AccessList::Tag::user, 6, 9},
                                               {AccessList::Tag::group, 4, 0},
                                               {AccessList::Tag::mask, 6, 0},
                                               {AccessList::Tag::other, 0, 0}}));
  fs.putExtendedAttribute("/board/lists/GAMES.BBS", "user.sum", "1");
  // The board has a user of its own and the runs start as root, as a
  // service's do: each run first becomes that user, a step the faults meet
  // too.
  fs.setAttributes("/board", 7, 70, 0755);
}

using BoardWriter = void (*)(MemoryFileSystem&);

// The same board on a file system that keeps no user attributes, where
// the replacement of a list keeps its record in a file of its own.
inline void writeFaultBoardWithoutNotes(MemoryFileSystem& fs) {
  writeFaultBoard(fs);
  fs.refuseExtendedAttributes("user.");
}

// How many changes to the disk one run makes on the board `setUp` writes,
// for the sweeps that stop a run after each of them.
inline std::int64_t mutationsOfACleanRun(std::size_t block, BoardWriter setUp = writeFaultBoard) {
  JobHarness harness(block);
  setUp(harness.fs);
  const std::int64_t before = harness.fs.mutations();
  harness.run();
  return harness.fs.mutations() - before;
}

// The board appends a line as it does: open, append, close, and (so that a
// power cut cannot take it) sync.
inline void boardAppendsTo(MemoryFileSystem& fs, const std::string& path, const std::string& line) {
  const HostHandle file = fs.openOrCreate(path, HostAccess::readWrite).value;
  const std::string bytes = line + "\r\n";
  (void)fs.writeAt(file, fs.size(file).value, bytes.data(), bytes.size());
  (void)fs.sync(file);
  (void)fs.close(file);
  (void)fs.syncDirectory(path.substr(0, path.rfind('/')));
}

// A handle the board holds open on a file, to append one line through it
// and close it once that line comes, whenever that is.
class BoardHandle {
 public:
  explicit BoardHandle(MemoryFileSystem& fs) : fs_(fs) {}
  void open(const std::string& path) { handle_ = fs_.openOrCreate(path, HostAccess::write).value; }
  bool opened() const { return handle_.valid(); }
  bool written() const { return written_; }
  // Appends `line` and closes, the first time it is asked once opened.
  void appendOnce(const std::string& line) { writeOnce(line + "\r\n"); }
  // The same with bytes as they are: the rest of a line half written.
  void writeOnce(const std::string& bytes) {
    if (written_ || !handle_.valid()) return;
    written_ = true;
    (void)fs_.writeAt(handle_, fs_.size(handle_).value, bytes.data(), bytes.size());
    (void)fs_.sync(handle_);
    (void)fs_.close(handle_);
  }

 private:
  MemoryFileSystem& fs_;
  HostHandle handle_;
  bool written_ = false;
};

// The board logs one more upload, whose entry its list holds already.
inline void boardLogsLateLine(MemoryFileSystem& fs) {
  boardAppendsTo(fs, "/board/ul.log", lateLine);
}

// The board's files but the backup, by name without regard to case.  A run
// cut short between deleting a list and renaming its replacement takes the
// old list's host spelling with it, so the next run names the list in
// lower case.  Two host names of one DOS name both stay in the map.
inline std::map<std::string, std::string> withoutBackup(const MemoryFileSystem& fs) {
  std::map<std::string, std::string> files;
  for (const auto& [path, bytes] : fs.files()) {
    std::string folded = asciiLower(path);
    if (folded == "/board/tgs.old") continue;
    if (files.contains(folded)) folded += " (a second spelling)";
    files[folded] = bytes;
  }
  return files;
}

using DiskCondition = std::function<bool(const MemoryFileSystem&)>;

struct Start {
  const char* name;
  DiskCondition stopWhen;         // null: the board as the sysop set it up
  DiskCondition boardWritesWhen;  // null: the board stays quiet
};

// What the board holds once every line is handled: the board run once on
// a healthy disk, with the late line logged before the run when `start`
// has the board write it.
inline std::map<std::string, std::string> finishedBoard(const Start& start) {
  JobHarness reference;
  writeFaultBoard(reference.fs);
  if (start.boardWritesWhen) boardLogsLateLine(reference.fs);
  reference.run();
  return withoutBackup(reference.fs);
}

// Thrown from a hook to stop a run abruptly, as a kill would.
struct StopRun {};

// Runs `step` right after each change to the disk from now on, for as long
// as it answers true.  It may throw StopRun to stop the run there.
inline void afterEachChange(MemoryFileSystem& fs, const std::function<bool()>& step) {
  fs.afterMutation(fs.mutations() + 1, [&fs, step] {
    if (step()) afterEachChange(fs, step);
  });
}

// Sets the board up as `start` says; false when no run comes to that state.
[[nodiscard]] inline bool setUpBoard(JobHarness& harness, const Start& start,
                                     BoardWriter writeBoard = writeFaultBoard) {
  writeBoard(harness.fs);
  if (!start.stopWhen) return true;
  bool boardWrote = false;
  // A run that never comes to the state leaves the watch behind; it must
  // not act in the runs after this one.
  const auto watching = std::make_shared<bool>(true);
  afterEachChange(harness.fs, [&, watching] {
    if (!*watching) return false;
    if (!boardWrote && start.boardWritesWhen && start.boardWritesWhen(harness.fs)) {
      boardWrote = true;
      boardLogsLateLine(harness.fs);
    }
    if (start.stopWhen(harness.fs)) throw StopRun{};
    return true;
  });
  try {
    harness.run();
  } catch (const StopRun&) {
    return !start.boardWritesWhen || boardWrote;
  }
  *watching = false;
  return false;
}

// "a new list beside no old one" becomes ANewListBesideNoOldOne, for the
// test names.
inline std::string camelCase(std::string_view words) {
  std::string name;
  bool wordStart = true;
  for (const char c : words) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      wordStart = true;
      continue;
    }
    name += wordStart ? asciiUpper(c) : c;
    wordStart = false;
  }
  return name;
}

inline bool holds(const MemoryFileSystem& fs, const char* path) {
  return fs.fileBytes(path).has_value();
}

inline const std::vector<Start>& faultStarts();

inline const Start& startNamed(const std::string& name) {
  for (const Start& start : faultStarts()) {
    if (start.name == name) return start;
  }
  throw std::logic_error("no start named " + name);
}

inline const std::vector<Start>& faultStarts() {
  static const std::vector<Start> all = {
      {"a fresh board", nullptr, nullptr},
      {"a stale temporary log",
       [](const MemoryFileSystem& fs) {
         return holds(fs, "/board/ul.log") &&
                fs.fileBytes("/board/tgs.log").value_or("").size() > 100;
       },
       nullptr},
      {"a new list beside no old one",
       [](const MemoryFileSystem& fs) {
         return holds(fs, "/board/d/FILES/filesa.bbs") && !holds(fs, "/board/d/FILES/files.bbs");
       },
       nullptr},
      {"a late line and the rotation between its renames",
       [](const MemoryFileSystem& fs) {
         return holds(fs, "/board/tgs.old") && !holds(fs, "/board/ul.log");
       },
       // The pass has read the log to its end and closed the temporary
       // log (the board's lock and the log, kept for the rotation, are
       // all that is open), so the line comes too late for it.
       [](const MemoryFileSystem& fs) {
         return fs.fileBytes("/board/tgs.log").value_or("").find("*Dee") != std::string::npos &&
                fs.openHandles() == 2;
       }},
      {"a new upload log the board started, set aside",
       [](const MemoryFileSystem& fs) { return holds(fs, "/board/tgs.new"); },
       [](const MemoryFileSystem& fs) { return !holds(fs, "/board/ul.log"); }},
  };
  return all;
}

}  // namespace tagsmith

// Channels: the numbered text-file channels 1 to 255.
//
// Every file the job reads or writes goes through a channel opened in one of
// three modes.  Lines are read and written a line at a time through a buffer
// of one block per channel; bytes are never translated.  Deleting and renaming work on names
// alone.  No operation returns a status: each failure raises the RunError
// whose number the callers rely on (53 for a missing file, 58 for a rename
// onto an existing name, 52 for a test on a channel with no file, ...).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/notices.h"
#include "runtime/base/run_error.h"
#include "runtime/base/text.h"
#include "runtime/channels/channel_number.h"
#include "runtime/channels/line_stops.h"
#include "runtime/channels/link_ends.h"
#include "runtime/channels/name_lookup.h"
#include "runtime/fs/host_fs.h"
#include "runtime/names/dos_names.h"
#include "runtime/names/host_paths.h"

namespace tagsmith {

class DirectoryLocks;

// What an open channel does with its file: reads it from the start,
// writes it anew, or writes on after its last line.
enum class ChannelMode { input, output, append };

// The line end a channel writes, or the one an input file's first line
// ended with.
enum class LineEnd { crLf, cr, lf };

// Which file a name or an open channel leads to, and in what state: what
// a run records of the files it works on, to recognise them afterwards.
// The device is left out on purpose: its number may change across the
// reboot that follows a power cut.
struct FileIdentity {
  HostKind kind = HostKind::missing;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t changeTime = 0;
  std::uint64_t links = 1;

  [[nodiscard]] bool isPlainFile() const { return kind == HostKind::regular; }
  // The same file: a plain file with that inode number.  A deleted file's
  // number may be given to a new one, so this alone never tells that a
  // file is unchanged.
  [[nodiscard]] bool isFile(std::uint64_t number) const { return isPlainFile() && inode == number; }
  // The same file, neither written nor renamed nor given other rights
  // since `other` was taken.
  [[nodiscard]] bool unchangedSince(const FileIdentity& other) const {
    return isFile(other.inode) && size == other.size && changeTime == other.changeTime;
  }
};

// What a channel read from a file's start: its length and a digest of its
// bytes, to tell later whether the file still begins with them.
struct ReadSummary {
  std::int64_t length = 0;
  std::uint64_t digest = 0;
};

class Channels {
 public:
  static constexpr int count = 255;
  // The longest line readLine reads: one short of the text limit, so that
  // a line read can still be joined to one more character.
  static constexpr int longestLine = Text::maxLength - 1;
  // What a channel reads or writes per host call.  Nothing outside the
  // program reads a file while a channel writes it in several blocks (a new
  // file list is synced and renamed into place first), so the size only
  // trades system calls against memory.  At this size a list of a few
  // hundred kilobytes takes three reads and three writes, a list's input
  // and output blocks still lie in a core's cache together while the scan
  // goes from one to the other (with blocks of a megabyte the host's copy
  // into them grows dearer), and the few channels open at once stay well
  // under a megabyte.
  static constexpr std::size_t defaultBlockSize = std::size_t{128} * 1024;

  // An ambiguous name is refused with 75, and its candidates are told in
  // `notices`.  `blockSize` is for tests that want many blocks out of a
  // small file.
  Channels(HostFileSystem& fs, const DriveTable& drives, Notices& notices,
           std::size_t blockSize = defaultBlockSize);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  void openForInput(const PlacedName& name, ChannelNumber channel);
  void openForOutput(const PlacedName& name, ChannelNumber channel,
                     LineEnd lineEnd = LineEnd::crLf);
  void openForAppend(const PlacedName& name, ChannelNumber channel,
                     LineEnd lineEnd = LineEnd::crLf);
  // Writes pending output and frees the channel; a free channel is left
  // alone.  The channel is free afterwards even when the write failed.
  void closeChannel(ChannelNumber channel);
  // Closes every open channel; stops at the first failure (raised after
  // that channel is freed), so calling it again closes the rest.
  void closeAllChannels();

  bool atEndOfFile(ChannelNumber channel);
  // Input: whether there is more to read, the file looked at again even
  // after its end was read, so that what another process appended since is
  // read next.  52 for a free channel, 54 for an output one, 70 or 75 when
  // the read fails.
  bool hasGrown(ChannelNumber channel);
  // Input: the offset in the file of the next byte a read takes.  52 for a
  // free channel, 54 for an output one.
  std::int64_t readOffset(ChannelNumber channel);
  // Input: keeps other processes from writing the channel's file, so that
  // once it is deleted nothing can reach it unseen: waits while another
  // open of it may write, as long and looking as often as `wait` says,
  // then holds every new open for
  // writing back until letWritersIn or the channel's close; held already,
  // it stays held with no host call.  70 when another process
  // keeps it open for writing beyond what the host waits, with a notice.
  // False where the host cannot hold writers off, which the notices tell
  // once per directory for a file system without leases, once per file
  // for a file of another user; 75 for any other failure.
  [[nodiscard]] bool holdOffWriters(ChannelNumber channel, const WriterWait& wait);
  // Input: whether no other process has the file open for writing, looked
  // at once without waiting and let go at once.  False too where the host
  // cannot tell, which the notices tell as for holdOffWriters; 75 for any
  // other failure.
  [[nodiscard]] bool noWriterHasItOpen(ChannelNumber channel);
  // Input, writers held off: whether an open for writing waits since.
  // 75 when the host cannot tell.
  [[nodiscard]] bool writerWaiting(ChannelNumber channel);
  // Input: a waiting writer goes ahead (75 on failure).
  void letWritersIn(ChannelNumber channel);
  // Input: deletes the file open on the channel, which goes on reading it:
  // what a process that has it open still writes is read next.  Fails as
  // deleteFile does; dropOpenFile as dropFile does.
  void deleteOpenFile(ChannelNumber channel);
  void dropOpenFile(ChannelNumber channel);
  // Reads the next line, without its line end, into `variable`.  CR, CR LF
  // and a lone LF each end a line.
  void readLine(ChannelNumber channel, Text& variable);
  // Reads the next line as readLine does, except that a line longer than
  // longestLine comes in parts of that length instead of raising 5: false
  // while `variable` holds such a part and the rest of the line is unread.
  [[nodiscard]] bool readLinePart(ChannelNumber channel, Text& variable);
  void writeLine(ChannelNumber channel, const Text& text);
  // Moves whole lines from input channel `from` straight into output
  // channel `to`, each written as setLineEnd(to, lineEndOf(from)) and
  // writeLine(to, line) would write it, without taking them into a
  // variable.  Stops before a line that `stops` picks, holds a NUL, is
  // longer than longestLine, is not whole in the block read (its end, or
  // the LF after its CR, may lie in the next), or would not fit in the room
  // the output block has left: those lines are for readLinePart and
  // writeLine.  It neither reads nor writes the host, so a read or write
  // failure still comes at the read or write that meets it.  True while
  // unread bytes are left in the block.
  [[nodiscard]] bool passLines(ChannelNumber from, ChannelNumber to, const LineStops& stops);
  // Writes the text's bytes without a line end: a part of a long line.
  void writeText(ChannelNumber channel, const Text& text);

  // True when the line last read on an input channel ended with a line
  // end, false when it ended with the file's data: a last line the writer
  // may not have finished yet.  52 for a free channel.
  bool lineEnded(ChannelNumber channel) const;
  // The line end of the first line read on an input channel (crLf before
  // any line end was seen); on an output or append channel, the one it
  // writes.  52 for a free channel.
  LineEnd lineEndOf(ChannelNumber channel) const;
  // Sets the line end an output or append channel writes from now on (54
  // on an input channel), for a file written on behalf of another that
  // should keep that file's style.
  void setLineEnd(ChannelNumber channel, LineEnd lineEnd);

  // Writes pending output and makes the file durable; raises 61 for a full
  // disk, 57 "Device I/O error" for a failed sync.
  void syncChannel(ChannelNumber channel);
  // Makes the entries of the directory holding `name` durable (57 on failure).
  void syncDirectoryOf(const PlacedName& name);

  void deleteFile(const PlacedName& name);
  // The file a later rename or open for writing makes under `name` bears
  // the host name `hostName`: the spelling the file that bore the name had
  // before an earlier run deleted it.  64 or 68 for a name that cannot be
  // resolved.
  void expectSpelling(const PlacedName& name, const std::string& hostName);
  void renameFile(const PlacedName& from, const PlacedName& to);
  // The same, handing back the host's refusal of the rename itself (58
  // most often: the new name is taken) where renameFile raises it; every
  // other failure is raised all the same.
  [[nodiscard]] std::optional<RunError> tryRenameFile(const PlacedName& from, const PlacedName& to);

  // True when a plain file of that name exists; false also when a
  // directory on the way is missing.  64 or 68 for a name that cannot be
  // resolved, 75 when a directory on the way cannot be listed: the
  // recovery acts on the answer, and a wrong "no" would have it take lines
  // a second time or leave a set-aside log behind.  Used only by the
  // recovery from an interrupted run; the job itself learns of a missing
  // file from the error of its open.  The files it asks about may be
  // absent: the last component is looked at under its three spellings
  // only (see HostPaths), and so it is for dropFile, entryKind, dropLink
  // and the file an open for writing makes.
  [[nodiscard]] bool exists(const PlacedName& name);
  // Deletes a file the recovery is done with.  deleteFile reports most
  // host failures as 53, which the job's trap warns about and goes on
  // from; a log left behind here would have its lines taken twice, so
  // every failure raises 75 instead (55 when the file is open).  A file
  // that is gone already is no failure.
  void dropFile(const PlacedName& name);
  bool isOpen(ChannelNumber channel) const;

  // What the entry under a name is, a symbolic link not followed; kind
  // missing when nothing is there.  A name the program makes for itself
  // may be absent by design: its three spellings are all that is looked
  // at.  64 or 68 for a name that cannot be resolved, 75 when the host
  // cannot tell.
  [[nodiscard]] FileIdentity identityOf(const PlacedName& name,
                                        Presence presence = Presence::mustExist);
  // The file open on a channel, whatever name leads to it now.  52 for a
  // free channel, 75 when the host cannot tell.
  [[nodiscard]] FileIdentity identityOfOpen(ChannelNumber channel);
  // While what this gives lives, the lookups of names in one directory
  // walk down to it once (HostPaths::SharedWalk): for a test that looks
  // at several names of one directory in the same breath.
  [[nodiscard]] HostPaths::SharedWalk oneWalk() { return HostPaths::SharedWalk(paths_); }
  // Which file is open on a channel: its inode, which stays so while it is
  // open, asked of the host the first time only.  Raises as identityOfOpen.
  [[nodiscard]] std::uint64_t inodeOfOpen(ChannelNumber channel);
  // The file open on a channel where `name` still leads to the plain file
  // of number `inode`, nothing where it does not: the name is looked up as
  // identityOf looks, and the file open on the channel is asked after as
  // identityOfOpen asks unless that lookup has just taken the status of
  // the very file the channel holds.  Raises as those two do.
  [[nodiscard]] std::optional<FileIdentity> identityOfOpenStillNamed(ChannelNumber channel,
                                                                     const PlacedName& name,
                                                                     std::uint64_t inode);
  // Input: the file stays open on the channel while it is renamed, or a
  // file renamed onto its name replaces it (the rename meets it as a file
  // that is there, not one that is open), so that the file a run renames
  // or deletes is the one the channel read.
  void markBeingReplaced(ChannelNumber channel);
  // Input, just opened: from now on the channel keeps a digest of what it
  // reads.
  void watchForChanges(ChannelNumber channel);
  // Input, just opened: from now on each block read first makes sure that
  // the file still holds the last bytes read where they were, and raises
  // 70 when it does not: the file was emptied and written anew, or
  // written over, since, and reading on would take the middle of another
  // line.  70 or 75 when that read fails.
  void refuseRewrites(ChannelNumber channel);
  // Input, watched: how much the channel has read from the file's start,
  // and the digest of it; nothing for a channel not watched.
  [[nodiscard]] std::optional<ReadSummary> readSummary(ChannelNumber channel);
  // Input: the length and digest of the file's first `most` bytes (fewer
  // in a shorter file), read past the channel's own reading.  70 or 75
  // when the read fails.
  [[nodiscard]] ReadSummary summaryOfStart(ChannelNumber channel, std::int64_t most);
  // Input: whether the file holds, from its start, the bytes `summary`
  // tells of.  70 or 75 when the read fails.
  [[nodiscard]] bool beginsWith(ChannelNumber channel, const ReadSummary& summary);
  // Input, watched: whether the file still holds, from its start, exactly
  // the bytes the channel has read; false for a channel not watched.  It
  // may hold more after them: a writer that appended.  70 or 75 when the
  // read fails.
  [[nodiscard]] bool stillBeginsAsRead(ChannelNumber channel);
  // Input: up to `most` bytes of the channel's file from offset `from`, read
  // past the channel's own reading.  52, 54, or 70 and 75 when the read fails.
  [[nodiscard]] std::string peekBytes(ChannelNumber channel, std::int64_t from, std::size_t most);
  // Input: cuts the closed file `target` back to `targetLength`, appends to
  // it the bytes of the channel's file from `from` to its end, as they
  // are, and makes them durable; gives the offset in the channel's file
  // reached.  53 for a missing target, 55 for an open one, 75 for one
  // shorter than `targetLength`, 61 for a full disk, 57 for a failed sync,
  // 70 or 75 when a read or write fails.
  std::int64_t carryBytes(ChannelNumber channel, std::int64_t from, const PlacedName& target,
                          std::int64_t targetLength);

  // Notes: facts a run keeps on a file of its own making, in an extended
  // attribute (`attribute`, a user. one).  A note reaches the disk with
  // the file's data at its sync, without a file of its own to make and
  // sync, and goes where the file goes.  A file system that keeps no such
  // attributes takes none: the caller keeps its facts elsewhere.
  //
  // Output or append: writes what the channel holds, then gives the open
  // file the note, made or replaced; false where the file system keeps
  // none, or the file's rights let the process give it none.  52 for a
  // free channel, 61 for a full disk, else 75.
  [[nodiscard]] bool noteOnOpen(ChannelNumber channel, const std::string& attribute,
                                const std::string& value);
  // Gives the closed file `name` the note and makes it durable; false
  // where the file takes none, as above.  53 for a missing file, 55 for an
  // open one, 57 for a failed sync, 61 for a full disk, else 75.
  [[nodiscard]] bool noteDurably(const PlacedName& name, const std::string& attribute,
                                 const std::string& value);
  // The note on the plain file `name`; nothing when there is no such
  // file, it holds none, or its file system keeps none.  75 when it
  // cannot be read.
  [[nodiscard]] std::optional<std::string> noteOf(const PlacedName& name,
                                                  const std::string& attribute);
  // Takes the note off the plain file `name`, if it has one and its rights
  // let the process.  75 when it cannot be taken.
  void dropNote(const PlacedName& name, const std::string& attribute);

  // Symbolic links at the names the job works with.
  //
  // What the entry under that name is: missing, a plain file, a directory,
  // a symbolic link (whatever it leads to, or nowhere) or something else.
  // 64 or 68 for a name that cannot be resolved, 75 when the host cannot
  // tell.
  [[nodiscard]] HostKind entryKind(const PlacedName& name);
  [[nodiscard]] bool isLink(const PlacedName& name) { return entryKind(name) == HostKind::link; }
  // Removes a symbolic link under that name, the link alone and never what
  // it leads to, or the name of a plain file that other names share (a
  // hard link), the file staying under those; nothing when neither is
  // there.  75 when it cannot be removed or the host cannot tell.
  struct DroppedName {
    std::string hostPath;
    std::uint64_t sharedBy = 0;  // the names the file had; 0 for a symbolic link
  };
  [[nodiscard]] std::optional<DroppedName> dropForeignName(const PlacedName& name);
  // A file that is a symbolic link is replaced where the link leads, and
  // the link stays: in the link ends given back, `name` stands for the
  // file at the end of its links, and each name of `beside`, a name of the
  // same directory, for the lower-case entry of its own name next to that
  // file.  A new file made under `beside` and renamed onto `name`, both
  // placed through them, then takes the place of what the link leads to,
  // on its disk.  Without a link at `name`, no name is moved.  75 when the
  // link cannot be followed.
  [[nodiscard]] LinkEnds linkEndsOf(const Text& name, std::initializer_list<Text> beside);
  // Gives the file open on an output or append channel the group, the
  // permission bits, the access list and the user. and security. extended
  // attributes of the file `model`, and its owner where the host allows
  // (KeptAttributes).  What cannot be kept, or read, is told in the
  // notices, a line for the owner, group or mode each and one for the
  // attributes, and the run goes on: the new file is whole, only its
  // rights differ.  Nothing happens when `model` is missing.  52 for a
  // free channel.
  void keepAttributesOf(ChannelNumber channel, const PlacedName& model);
  // Where the file open on a channel was found, and how many names (hard
  // links) lead to it now: a file with more is one that the replacement
  // of its name parts from the others.  1 when the host cannot tell.  The
  // file is asked through its handle, with no lookup: it is the one the
  // channel reads, whatever its name leads to.  52 for a free channel.
  struct FileNames {
    std::string hostPath;
    std::uint64_t count = 0;
  };
  [[nodiscard]] FileNames namesOfOpen(ChannelNumber channel);

  // Runs at the start of every operation that looks a name up on the disk
  // or makes data durable (the opens, syncs, renames and deletions), any of
  // which may keep the run waiting; the program sends its screen output
  // out there.  Reading and writing lines never runs it.
  void setBeforeWaiting(std::function<void()> hook) { beforeWaiting_ = std::move(hook); }
  // The locks whose handles sync the directories they are held on: the
  // directory an upload's list is replaced in is locked for the span, and
  // each of its syncs is spared an open and a close.
  void syncThroughLocks(const DirectoryLocks& locks) { directoryLocks_ = &locks; }

  // Where the file of that name lies on the host, to name it to the sysop;
  // its DOS full name when it cannot be located.  64 or 68 for a name that
  // cannot be resolved.
  [[nodiscard]] std::string hostPathOf(const PlacedName& name);
  // Where the file open on a channel was found when it was opened, with
  // no lookup.  52 for a free channel.
  [[nodiscard]] std::string hostPathOfOpen(ChannelNumber channel) const;

  // Adds to an error the host refused for rights (EACCES) whose right is
  // missing where, for the sysop to mend (see missingRightAdvice).
  void explainRefusal(ErrorContext& context);

 private:
  struct TextFile;
  struct PendingFailure;
  // Whether the number names a channel of the table, free or not.
  static constexpr bool inTable(ChannelNumber channel) {
    return channel.number() >= 1 && channel.number() <= count;
  }
  // Where a channel of the table is kept in it.
  static constexpr std::size_t slot(ChannelNumber channel) {
    return static_cast<std::size_t>(channel.number());
  }
  // Asked for by every line read or written, so kept where the compiler
  // can inline it.
  TextFile& openFile(ChannelNumber channel, ErrorNumber errorWhenFree) const {
    if (!inTable(channel) || !table_[slot(channel)]) {
      raiseError(errorWhenFree);
    }
    return *table_[slot(channel)];
  }
  // The file of an input channel: 52 for a free channel, 54 for another
  // mode.  Defined beside TextFile, for the same inlining.
  TextFile& inputFile(ChannelNumber channel) const;
  void open(const PlacedName& name, ChannelNumber channel, ChannelMode mode, LineEnd lineEnd);
  void aboutToWait() {
    if (beforeWaiting_) beforeWaiting_();
  }
  // readLine and readLinePart; with `inParts` false an overlong line raises 5.
  bool collectLine(ChannelNumber channel, Text& variable, bool inParts);
  // Adds bytes to an output channel's buffer, writing it out when full.
  void put(ChannelNumber channel, TextFile& file, std::string_view bytes);
  // 55 when a channel holds the file of that full name; with `replacing`,
  // one held by markBeingReplaced is no refusal.
  void refuseIfOpen(const std::string& fullName, bool replacing = false) const;
  // The lookup, with an ambiguous name refused (75) and its candidates told.
  HostLocation locate(const ResolvedName& name, const LinkEnds& ends, Presence presence);
  // The entry under a name, links not followed, and where the lookup
  // found it; raises as entryKind does.
  struct Entry {
    HostLocation where;
    HostKind kind = HostKind::missing;
    HostStatus status;  // of the entry itself, when there
  };
  Entry entryOf(const ResolvedName& resolved, const LinkEnds& ends, Presence presence);
  // Where a file is to be created or renamed to.  A name the run vacated
  // gets back the host spelling it had, so a replacement keeps the name of
  // what it replaces; where that spelling was the name's own, namesakes in
  // other case are other files and do not stand in the way.  A name the
  // run vacated may be absent whatever `presence` says.  With `toMake`, a
  // name that is not there may come with its directories taken on trust
  // (HostPaths::locateToMake).
  HostLocation locateTarget(const ResolvedName& name, const LinkEnds& ends, Presence presence,
                            bool toMake = false);
  // The file of that full name, host path `hostPath`, is gone (deleted or
  // renamed away); what takes its place is to bear the same spelling.
  void vacated(const std::string& fullName, const std::string& hostPath);
  // Where a plain file that no channel holds lies on the host: 64 for a
  // pattern, 55 when it is open, the locating error, or 53 when missing.
  struct ClosedFile {
    std::string fullName;
    HostLocation where;
  };
  ClosedFile locateClosedFile(const PlacedName& name);
  // The plain file `name` opened to be read, for a look at its notes: an
  // invalid handle when there is none; 75 when it cannot be opened.
  struct NotedFile {
    std::string fullName;
    std::string hostPath;
    HostHandle handle;
  };
  NotedFile openNotedFile(const PlacedName& name);
  // Removes the plain file of that full name at `hostPath`, whose status
  // the caller has just taken, refused for a read-only one (75).  A failed
  // removal is what deleteFile raises, or when `dropping`, what dropFile
  // raises, to which a file gone already is no failure.
  void removeHostFile(const std::string& fullName, const std::string& hostPath,
                      const HostResult<HostStatus>& status, bool dropping);
  // A failed block write: a full disk closes and frees the channel.
  [[noreturn]] void failWrite(ChannelNumber channel, const PendingFailure& failure);

  HostFileSystem& fs_;
  HostPaths paths_;
  Notices& notices_;
  const std::size_t blockSize_;
  // Full name -> the host spelling of the file that bore it until the run
  // deleted or renamed it, until something takes its place.
  std::map<std::string, std::string> vacated_;
  std::function<void()> beforeWaiting_;
  const DirectoryLocks* directoryLocks_ = nullptr;
  // No "{}" initializer: with one, every includer would need TextFile's
  // definition to destroy the elements.  unique_ptr starts empty anyway.
  std::array<std::unique_ptr<TextFile>, count + 1> table_;
  // One past the highest slot a file was ever opened in: the looks through
  // the open files, made by every rename and open for writing, stop there
  // rather than pass some 250 slots that never held one.
  std::size_t slotsUsed_ = 0;
  [[nodiscard]] std::span<const std::unique_ptr<TextFile>> usedSlots() const {
    return {table_.data(), slotsUsed_};
  }
  // Where readLine assembles a line that does not lie whole in the buffer;
  // kept so that its memory is reused from line to line.
  std::string scratch_;
};

}  // namespace tagsmith

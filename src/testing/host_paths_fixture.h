// The name lookup over a real temporary directory, for the tests of its
// parts: C: is that directory, D: names one that is not there.  Real,
// because what a lookup meets there (links, a pipe, one file under two
// names) is what a board meets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/fs/posix_fs.h"
#include "runtime/names/host_paths.h"
#include "testing/test_dir.h"

namespace tagsmith {

class HostPathsTest : public ::testing::Test {
 protected:
  HostPathsTest() {
    drives.roots['C' - 'A'] = dir.path();
    drives.roots['D' - 'A'] = dir / "no-such-drive";
    drives.currentDrive = 'C';
  }

  HostLocation locate(const std::string& name, Presence presence = Presence::mustExist) {
    return paths.locate(resolveFileName(name, drives), presence);
  }
  MatchedFiles match(const std::string& name) {
    return paths.matchPlainFiles(resolveFileName(name, drives));
  }

  // A name located without failure: an entry of `kind` (missing for a name
  // that is not there) at `path` in `directory`.
  static void expectLocated(const HostLocation& where, HostKind kind, const std::string& path,
                            const std::string& directory) {
    EXPECT_EQ(where.failure, std::nullopt);
    EXPECT_EQ(where.exists, kind != HostKind::missing);
    EXPECT_EQ(where.kind, kind);
    EXPECT_EQ(where.path, path);
    EXPECT_EQ(where.directory, directory);
  }

  TestDir dir;
  DriveTable drives;
  PosixFileSystem fs;
  HostPaths paths{fs, drives};
};

}  // namespace tagsmith

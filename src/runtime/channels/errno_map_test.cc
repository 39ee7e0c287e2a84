#include "runtime/channels/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace tagsmith {
namespace {

// One errno, the error number each kind of operation makes of it.  The
// same errno means different things to them, which is what this table
// holds in place.
struct Row {
  int errnoValue;
  int openForInput, openForOutput, openForAppend, creating, written, deleted, renamed;
};

// clang-format off
constexpr Row rows[] = {
  //  errno      input output append create write delete rename
    {ENOENT,      53,   76,   76,    76,    75,   53,    53},
    {ENOTDIR,     76,   76,   76,    76,    75,   53,    76},
    {EAGAIN,      70,   70,   70,    70,    70,   53,     5},
    {EDEADLK,     70,   70,   70,    70,    70,   53,     5},
    {EACCES,      75,   75,   75,    75,    75,   75,    75},
    {EPERM,       75,   75,   75,    75,    75,   75,    75},
    {EROFS,       75,   75,   75,    75,    75,   75,    75},
    {ETXTBSY,     75,   75,   75,    75,    75,   75,    75},
    {EEXIST,      75,   75,   75,    75,    75,   75,    58},
    {ELOOP,       75,   75,   75,    75,    75,   75,    58},
    {ENOSPC,      53,   67,   75,    67,    61,   53,     5},
    {EFBIG,       53,   67,   75,    67,    61,   53,     5},
    {EMFILE,      53,   67,   75,    67,    75,   53,     5},
    {EBUSY,       53,   67,   75,    75,    75,   75,    75},
    {EXDEV,       53,   67,   75,    75,    75,   53,    74},
    {EINVAL,      53,   67,   75,    75,    75,   53,    58},
    {ENOTEMPTY,   53,   67,   75,    75,    75,   53,    58},
    {EIO,         53,   67,   75,    75,    75,   53,     5},
};
// clang-format on

TEST(ErrnoMapTest, EachOperationHasItsOwnNumberForAnErrno) {
  for (const Row& row : rows) {
    const int e = row.errnoValue;
    SCOPED_TRACE(std::strerror(e));
    EXPECT_EQ(numberValue(openErrorNumber(e, ChannelMode::input, false)), row.openForInput);
    EXPECT_EQ(numberValue(openErrorNumber(e, ChannelMode::output, false)), row.openForOutput);
    EXPECT_EQ(numberValue(openErrorNumber(e, ChannelMode::append, false)), row.openForAppend);
    EXPECT_EQ(numberValue(openErrorNumber(e, ChannelMode::output, true)), row.creating);
    EXPECT_EQ(numberValue(writeErrorNumber(e)), row.written);
    EXPECT_EQ(numberValue(deleteErrorNumber(e)), row.deleted);
    EXPECT_EQ(numberValue(renameErrorNumber(e)), row.renamed);
  }
}

}  // namespace
}  // namespace tagsmith

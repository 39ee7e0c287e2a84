// The names of an upload's list and of the files its replacement makes,
// in the directory of the upload being handled, placed through the link
// ends its replacement found: where the list is a link, they stand where
// it leads.
#pragma once

#include "job/job.h"
#include "job/vocabulary.h"

namespace tagsmith {

inline PlacedName oldListOf(const Job& job) {
  return {job.record.directory + fileName::fileList, job.replacement.linkEnds};
}
inline PlacedName newListOf(const Job& job) {
  return {job.record.directory + fileName::newFileList, job.replacement.linkEnds};
}
inline PlacedName recordOf(const Job& job) {
  return {job.record.directory + fileName::listRecord, job.replacement.linkEnds};
}

}  // namespace tagsmith

// The names of an upload's list and of the files its replacement makes,
// in the directory of the upload being handled.
#pragma once

#include "job/job.h"
#include "job/vocabulary.h"

namespace tagsmith {

inline Text oldListOf(const Job& job) {
  return job.record.directory + fileName::fileList;
}
inline Text newListOf(const Job& job) {
  return job.record.directory + fileName::newFileList;
}
inline Text recordOf(const Job& job) {
  return job.record.directory + fileName::listRecord;
}

}  // namespace tagsmith

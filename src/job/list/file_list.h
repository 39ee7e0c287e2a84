// The rewrite of one directory's file list for a new upload.
//
// copyFileList copies `directory` + "files.bbs" line by line into
// `directory` + "filesa.bbs", tagging the lines of the uploaded file, and
// carries what the board appended to the old list meanwhile;
// replaceFileList then renames the new list over the old one.  The rename
// always meets the old list first ("File already exists"); the job's error
// handler deletes the old list and runs the rename again (see
// file_list_recovery.h for a list the board starts meanwhile).  A list that
// holds no entry of the upload is not replaced: the new list is dropped and
// the run notes it for the sysop.
#pragma once

#include "job/job.h"

namespace tagsmith {

void copyFileList(Job& job);
void replaceFileList(Job& job);

}  // namespace tagsmith

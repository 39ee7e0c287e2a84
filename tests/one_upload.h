// The board most whole-program tests start from: one upload, Ann's A.ZIP,
// in ul.log, and the list of D:\FILES holding A.ZIP without an uploader;
// with the line the run makes of it once tagged.
#pragma once

#include <string>

#include "program_runner.h"
#include "upload_lines.h"

namespace tagsmith::testing::oneUpload {

inline const std::string logLine = uploadLine("Ann", "D:\\FILES\\A.ZIP");
inline const std::string listLine = "A.ZIP        First";
inline const std::string taggedLine = "A.ZIP        [   0] Uploader: Ann on Dec-21-26 First";

// ul.log and d/FILES/files.bbs of that board.
inline void write(const Board& board) {
  board.write("ul.log", crlf({logLine}));
  board.write("d/FILES/files.bbs", crlf({listLine}));
}

}  // namespace tagsmith::testing::oneUpload

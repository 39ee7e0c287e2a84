// make_board: writes a board for the benchmarks, the same for the same
// size and seed.
//
//   make_board small|medium|large|huge|fixed|processed|crowded|crowded-upper|
//              crowded-lower|bare|packed SEED OUT
//
// OUT/board is the board: its upload log ul.log (drive C: and the working
// directory) and OUT/board/d (drive D:) with one file list per directory
// under D:\FILES.  The upload log holds processed lines first and the new
// uploads last, as the board leaves it when it appended uploads since the
// last run.  New uploads fall on the directories unevenly: a few busy
// directories take most of them.  Directories and file lists are kept in
// upper or lower case on disk, as boards under a DOS emulator and native
// ones keep them.
//
// "crowded" is one upload directory that holds the uploaded files
// themselves, 20,000 of them beside its list, as a board without a separate
// download area keeps them; "bare" is the same board, seed for seed,
// without those files; "crowded-upper" and "crowded-lower" are "crowded"
// with its list stored as FILES.BBS and as files.bbs, the two spellings a
// lookup can meet first; "packed" has 100,000 of them and few uploads, for
// the memory a run needs there.  "huge" has lists of 50,000 lines and a log
// of 500,000, and the backup of the run before, for the memory a run needs
// with long files.  "processed" is a
// log of 20,000 lines all processed already.
//
// OUT/uploads lists, one per new upload in log order, the host directory
// (from the board's root) and the host name of the file list the job
// rewrites for it: the copy
// floor reads it so that it copies exactly those lists.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Size {
  std::string_view name;
  int logLines;
  int directories;
  int listLines;
  int newUploads;
  int uploadedFiles;  // empty files beside the list of the first directory
  // The spelling every list is stored under; empty for either, by chance.
  std::string_view listName = {};
  // The backup the run before left: the log's processed lines, as a board
  // that runs after every upload keeps it.
  bool withBackup = false;
};

// "fixed" is the run that has nothing to do: a short log of processed lines
// and no file list touched, so its time is start-up, screens and rotation.
constexpr Size sizes[] = {
    {"small", 1'000, 10, 500, 100, 0},
    {"medium", 20'000, 100, 5'000, 2'000, 0},
    {"large", 200'000, 200, 20'000, 5'000, 0},
    {"fixed", 20, 10, 500, 0, 0},
    {"processed", 20'000, 10, 500, 0, 0},
    {"crowded", 1'200, 1, 2'000, 200, 20'000},
    {"bare", 1'200, 1, 2'000, 200, 0},
    {"packed", 1'020, 1, 2'000, 20, 100'000},
    {"huge", 500'000, 10, 50'000, 100, 0, {}, true},
    {"crowded-upper", 1'200, 1, 2'000, 200, 20'000, "FILES.BBS"},
    {"crowded-lower", 1'200, 1, 2'000, 200, 20'000, "files.bbs"},
};

constexpr std::string_view words[] = {
    "archive", "utility",  "for",       "DOS",   "the",     "BBS",   "door",   "game",
    "with",    "source",   "shareware", "v2.1",  "fast",    "QWK",   "mail",   "reader",
    "FidoNet", "nodelist", "update",    "and",   "doc",     "menu",  "editor", "ANSI",
    "screens", "pack",     "of",        "fonts", "driver",  "modem", "ZMODEM", "protocol",
    "(c)",     "1993",     "freeware",  "new",   "release", "patch", "fixes",  "tools"};
constexpr std::string_view extensions[] = {"ZIP", "ARJ", "LZH", "TXT", "EXE", "RAR", "ZOO"};
constexpr std::string_view firstNames[] = {"Ann",  "Ben", "Carla", "Dov", "Eve", "Frank",
                                           "Gina", "Hal", "Ines",  "Jon", "Kay", "Lou"};
constexpr std::string_view lastNames[] = {"Archer",   "Okafor", "Mendes", "Levi",  "Smith",
                                          "Nakamura", "Olsen",  "Petrov", "Quinn", "Rossi"};
constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

class Board {
 public:
  Board(const Size& size, unsigned seed) : size_(size), random_(seed) {}

  void write(const fs::path& out) {
    const fs::path root = out / "board";
    fs::create_directories(root / "d" / "FILES");
    std::vector<std::vector<std::string>> names(static_cast<std::size_t>(size_.directories));
    // Relative to the board's root, so that a copy of the board is measured
    // with the same list.
    std::vector<std::string> hostDirectory;
    std::vector<std::string> listName;
    for (int d = 0; d < size_.directories; ++d) {
      char area[16];
      std::snprintf(area, sizeof area, "AREA%03d", d + 1);
      const bool lowerDirectory = chance(0.25);
      std::string onDisk = lowerDirectory ? lower(area) : area;
      hostDirectory.push_back("d/FILES/" + onDisk);
      // Drawn on every board, so that the draws after it stay the same.
      const bool lowerList = chance(0.5);
      listName.push_back(!size_.listName.empty() ? std::string(size_.listName)
                         : lowerList             ? "files.bbs"
                                                 : "FILES.BBS");
      fs::create_directories(root / hostDirectory.back());
      writeList((root / hostDirectory.back() / listName.back()).string(),
                names[static_cast<std::size_t>(d)]);
      dosDirectory_.push_back(std::string("D:\\FILES\\") + area + "\\");
    }
    // Made from the names alone, so that the random draws, and with them
    // the rest of the board, are those of the same board without them.
    for (int n = 0; n < size_.uploadedFiles; ++n) {
      const auto& inList = names.front();
      char spare[24];
      std::snprintf(spare, sizeof spare, "UP%06d.ZIP", n);
      const std::string name =
          static_cast<std::size_t>(n) < inList.size() ? inList[static_cast<std::size_t>(n)] : spare;
      std::ofstream(root / hostDirectory.front() / name, std::ios::binary);
    }
    std::ofstream log(root / "ul.log", std::ios::binary);
    std::ofstream backup;
    if (size_.withBackup) backup.open(root / "tgs.old", std::ios::binary);
    std::ofstream uploads(out / "uploads", std::ios::binary);
    const std::vector<double> weights = busyness();
    std::discrete_distribution<int> pickBusy(weights.begin(), weights.end());
    std::uniform_int_distribution<int> pickAny(0, size_.directories - 1);
    for (int line = 0; line < size_.logLines; ++line) {
      const bool isNew = line >= size_.logLines - size_.newUploads;
      const int d = isNew ? pickBusy(random_) : pickAny(random_);
      const auto& inList = names[static_cast<std::size_t>(d)];
      const std::string& file = inList[uniform(inList.size())];
      const std::string text = logLine(dosDirectory_[static_cast<std::size_t>(d)] + file);
      log << (isNew ? "" : "*") << text << "\r\n";
      if (backup.is_open() && !isNew) backup << "*" << text << "\r\n";
      if (isNew) {
        uploads << hostDirectory[static_cast<std::size_t>(d)] << '\n'
                << listName[static_cast<std::size_t>(d)] << '\n';
      }
    }
  }

 private:
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  std::size_t uniform(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  template <std::size_t N>
  std::string_view pick(const std::string_view (&from)[N]) {
    return from[uniform(N)];
  }

  static std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  std::string description(int wordCount) {
    std::string text;
    for (int w = 0; w < wordCount; ++w) {
      if (w > 0) text += ' ';
      text += pick(words);
    }
    return text;
  }

  // Zipf weights over the directories in a shuffled order: the busiest
  // takes about a fifth of the uploads on the medium board.
  std::vector<double> busyness() {
    std::vector<double> weights(static_cast<std::size_t>(size_.directories));
    for (std::size_t rank = 0; rank < weights.size(); ++rank) weights[rank] = 1.0 / (rank + 1.0);
    std::shuffle(weights.begin(), weights.end(), random_);
    return weights;
  }

  // A header, then entries: a name padded to 13 columns with a download
  // counter or without, each followed now and then by continuation lines.
  void writeList(const std::string& path, std::vector<std::string>& names) {
    std::ofstream list(path, std::ios::binary);
    list << "-------------------------------------------------------------\r\n"
         << " " << description(5) << "\r\n"
         << "-------------------------------------------------------------\r\n";
    int lines = 3;
    std::string prefix;
    for (int letter = 0; letter < 3; ++letter) prefix += static_cast<char>('a' + uniform(26));
    while (lines < size_.listLines) {
      char name[16];
      std::snprintf(name, sizeof name, "%.3s%05zu.%.3s", prefix.c_str(), names.size(),
                    std::string(pick(extensions)).c_str());
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      names.push_back(upper);
      char head[32];
      if (chance(0.5)) {
        std::snprintf(head, sizeof head, "%-13s[%4zu] ", upper.c_str(), uniform(300));
      } else {
        std::snprintf(head, sizeof head, "%-13s", upper.c_str());
      }
      list << head << description(4 + static_cast<int>(uniform(6))) << "\r\n";
      ++lines;
      for (std::size_t more = uniform(3); more > 0 && lines < size_.listLines; --more, ++lines) {
        list << std::string(20, ' ') << "| " << description(3 + static_cast<int>(uniform(6)))
             << "\r\n";
      }
    }
  }

  std::string logLine(const std::string& dosPath) {
    char tail[64];
    std::snprintf(tail, sizeof tail, " (%zub), %s-%02zu-93 %02zu:%02zu:%02zu",
                  1000 + uniform(900'000), std::string(pick(months)).c_str(), 1 + uniform(28),
                  uniform(24), uniform(60), uniform(60));
    return std::string(pick(firstNames)) + " " + std::string(pick(lastNames)) + " UL " + dosPath +
           tail;
  }

  Size size_;
  std::mt19937 random_;
  std::vector<std::string> dosDirectory_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: make_board small|medium|large|huge|fixed|processed|crowded|crowded-upper|"
                 "crowded-lower|bare|packed SEED OUT\n");
    return 2;
  }
  const auto size = std::find_if(std::begin(sizes), std::end(sizes),
                                 [&](const Size& s) { return s.name == argv[1]; });
  if (size == std::end(sizes)) {
    std::fprintf(stderr, "make_board: no size %s\n", argv[1]);
    return 2;
  }
  Board(*size, static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))).write(argv[3]);
  return 0;
}

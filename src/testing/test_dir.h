// TestDir: a fresh host directory for one test, removed with all it holds
// when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tagsmith {

class TestDir {
 public:
  TestDir() {
    // The buffer must be writable because mkdtemp replaces the six X characters in place, which is
    // why the path is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "tagsmith-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
    path_ = pattern;
  }
  ~TestDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still used it.
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  void makeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  void writeFile(const std::string& relative, const std::string& contents = "") const {
    std::ofstream(*this / relative, std::ios::binary) << contents;
  }
  std::string readFile(const std::string& relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& relative) const {
    // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
    // existing.
    struct stat entry {};
    return ::lstat((*this / relative).c_str(), &entry) == 0;
  }

 private:
  std::string path_;
};

}  // namespace tagsmith

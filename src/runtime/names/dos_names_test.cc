/*
 * Checks how DOS names are resolved, recognised as devices and made from host names, mostly
 * through tables of input and expected result. For resolveFileName, boardDrives builds the drive
 * table, resolve turns a result or a raised error into one plain value, and expectResolutions
 * compares that with each row. Names that work and names that are refused can so stand side by
 * side in one table. The resolved components and their spellings are not compared here, only the
 * full name, the pattern flag and the error number.
 */
#include "runtime/names/dos_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

// C: is current with \MAX as its directory; D: exists at its root; no
// other drive exists.
DriveTable boardDrives(std::vector<std::string> currentPath = {"max"}) {
  // The path holds host names, so the default "max" shows up as MAX in the full names.
  DriveTable drives;
  drives.roots['C' - 'A'] = "/srv/c";
  drives.roots['D' - 'A'] = "/srv/d";
  drives.currentDrive = 'C';
  drives.setCurrentPath(std::move(currentPath));
  return drives;
}

struct Resolution {
  std::string fullName;
  bool isPattern = false;
  int error = 0;
};

// A RunError becomes its number with an empty full name, the same shape a NameCase has for a
// refused name; an exception of another type passes through and fails the test.
Resolution resolve(std::string_view name, const DriveTable& drives) {
  try {
    const ResolvedName resolved = resolveFileName(name, drives);
    return {resolved.fullName, resolved.isPattern, 0};
  } catch (const RunError& error) {
    return {"", false, numberValue(error.number)};
  }
}

// The error stands before isPattern so that a refused name needs three values; a pattern row has
// to write the 0 out.
struct NameCase {
  std::string name;
  std::string fullName;  // empty when `error` is expected
  int error = 0;
  bool isPattern = false;
};

// EXPECT lets the remaining rows run after a mismatch, and the quotes make an empty name visible
// in the message.
void expectResolutions(const std::vector<NameCase>& cases, const DriveTable& drives) {
  for (const NameCase& c : cases) {
    const Resolution got = resolve(c.name, drives);
    EXPECT_EQ(got.error, c.error) << '"' << c.name << '"';
    EXPECT_EQ(got.fullName, c.fullName) << '"' << c.name << '"';
    EXPECT_EQ(got.isPattern, c.isPattern) << '"' << c.name << '"';
  }
}

// A ninth character gets a dot before it, so "abcdefghij" becomes ABCDEFGH.IJ. In "abcdefghi.txt"
// that dot is already set when the written one comes, which makes it a second dot and error 64.
// Bytes above 0x7F pass unchanged, as only a to z are upper-cased.
TEST(ResolveFileNameTest, EightAndThreeShortening) {
  expectResolutions({{"ul.log", R"(C:\MAX\UL.LOG)"},
                     {"abcdefghij", R"(C:\MAX\ABCDEFGH.IJ)"},
                     {"abcdefghijklmnop", R"(C:\MAX\ABCDEFGH.IJK)"},
                     {"file.text", R"(C:\MAX\FILE.TEX)"},
                     {"abcdefgh.txt", R"(C:\MAX\ABCDEFGH.TXT)"},
                     {"abcdefgh", R"(C:\MAX\ABCDEFGH)"},
                     {"abcdefghi.txt", "", 64},
                     {"abcdefghijkl.txt", "", 64},
                     {"a.b.c", "", 64},
                     {"readme.", R"(C:\MAX\README.)"},
                     {R"(longdirectory\files.bbs)", R"(C:\MAX\LONGDIRE.CTO\FILES.BBS)"},
                     {R"(longdirectory.x\files.bbs)", "", 64},
                     {"my file.txt", R"(C:\MAX\MY FILE.TXT)"},
                     {"\xe9t\xe9.txt", "C:\\MAX\\\xe9T\xe9.TXT"}},
                    boardDrives());
}

TEST(ResolveFileNameTest, DrivesAndStartingDirectory) {
  expectResolutions({{R"(D:\BBS\UPLOADS\files.bbs)", R"(D:\BBS\UPLOADS\FILES.BBS)"},
                     {"d:files.bbs", R"(D:\FILES.BBS)"},
                     {"c:ul.log", R"(C:\MAX\UL.LOG)"},
                     {R"(\ul.log)", R"(C:\UL.LOG)"},
                     {"", R"(C:\MAX\)"},
                     {"C:", R"(C:\MAX\)"},
                     {"D:", R"(D:\)"},
                     {"E:ul.log", "", 68},
                     {"E:", "", 68},
                     {R"(E:\ul.log)", R"(E:\UL.LOG)"},
                     {"1:ul.log", "", 68},
                     {"E:a+b", "", 68}},
                    boardDrives());
  expectResolutions({{"ul.log", R"(C:\UL.LOG)"}, {"", R"(C:\)"}}, boardDrives({}));
  expectResolutions({{"files.bbs", R"(C:\BBS\UPLOADS\FILES.BBS)"}},
                    boardDrives({"bbs", "uploads"}));

  // With no current drive a bare name has nowhere to start. C: still exists but is no longer
  // current, so its names start at the root and not in \MAX.
  DriveTable noCurrent = boardDrives();
  noCurrent.currentDrive = DriveTable::noCurrentDrive;
  expectResolutions({{"ul.log", "", 68}, {"C:ul.log", R"(C:\UL.LOG)"}}, noCurrent);
}

// A separator from the name is copied as it is, while those of the current directory are
// backslashes, so both kinds can meet in one full name. ".." cuts back to where the last component
// began, which takes that component's separator along.
TEST(ResolveFileNameTest, SlashesSeparateAndAreKeptAsWritten) {
  expectResolutions({{"/max/ul.log", "C:/MAX/UL.LOG"},
                     {"sub/ul.log", R"(C:\MAX\SUB/UL.LOG)"},
                     {"D:/bbs\\x", R"(D:/BBS\X)"},
                     {"sub/../ul.log", R"(C:\MAX\UL.LOG)"},
                     {"abcdefghij/x", R"(C:\MAX\ABCDEFGH.IJ/X)"}},
                    boardDrives());
}

// Each ".." takes back one component, those of the current directory included, and raises 64 when
// none is left. From \MAX, "a\b" makes three components: three ".." reach the root, a fourth is
// refused. Any other component that begins with a dot is refused too.
TEST(ResolveFileNameTest, DotAndDotDotComponents) {
  expectResolutions({{R"(..\FILES\files.bbs)", R"(C:\FILES\FILES.BBS)"},
                     {R"(.\ul.log)", R"(C:\MAX\UL.LOG)"},
                     {R"(sub\.\.\ul.log)", R"(C:\MAX\SUB\UL.LOG)"},
                     {R"(sub\.)", R"(C:\MAX\SUB\)"},
                     {R"(sub\..)", R"(C:\MAX\)"},
                     {".", R"(C:\MAX\)"},
                     {"..", R"(C:\)"},
                     {R"(..\..)", "", 64},
                     {R"(\..)", "", 64},
                     {R"(D:..)", "", 64},
                     {R"(a\b\..\..\..\..\x)", "", 64},
                     {R"(a\b\..\..\..\x)", R"(C:\X)"},
                     {".bbs", "", 64},
                     {"...", "", 64},
                     {"..a", "", 64},
                     {R"(sub\.hidden\x)", "", 64}},
                    boardDrives());
  // At the root there is nothing to take back, so a single ".." already fails.
  expectResolutions({{"..", "", 64}, {R"(.\x)", R"(C:\X)"}}, boardDrives({}));
}

TEST(ResolveFileNameTest, RefusedCharacters) {
  for (const std::string& bad :
       std::vector<std::string>{"+", ",", ":", ";", "<", "=", ">", "[", "]", "|", "\"", "\x01",
                                "\x1f", std::string(1, '\0')}) {
    // Each character is tried in the last component and in a directory. Two letters stand before
    // it because a colon in second place would be read as the end of a drive letter.
    expectResolutions({{"ab" + bad + "c", "", 64}, {"ab" + bad + "c\\ul.log", "", 64}},
                      boardDrives());
  }
  // Device names are files' names here, and their colon is refused.
  expectResolutions({{"KYBD:", "", 64}, {"a b", R"(C:\MAX\A B)"}, {"a~b", R"(C:\MAX\A~B)"}},
                    boardDrives());
}

// Wildcards are looked for only after the last separator of the finished full name, so one in a
// directory, or in a component that ".." took back, does not count. In "abcdefghij*" the star is
// the third extension character and survives the cut.
TEST(ResolveFileNameTest, OnlyTheLastComponentMakesAPattern) {
  expectResolutions({{"*.bbs", R"(C:\MAX\*.BBS)", 0, true},
                     {"file?.log", R"(C:\MAX\FILE?.LOG)", 0, true},
                     {"*.*", R"(C:\MAX\*.*)", 0, true},
                     {R"(*\ul.log)", R"(C:\MAX\*\UL.LOG)"},
                     {R"(up?\*.zip)", R"(C:\MAX\UP?\*.ZIP)", 0, true},
                     {"abcdefghij*", R"(C:\MAX\ABCDEFGH.IJ*)", 0, true},
                     {R"(*\..\ul.log)", R"(C:\MAX\UL.LOG)"}},
                    boardDrives());
}

TEST(ResolveFileNameTest, FullNameLimitIs128Characters) {
  std::string path = "\\";
  for (int i = 0; i < 13; ++i) path += "aaaaaaaa\\";
  // "C:" and the root's backslash, thirteen components of nine, then eight.
  const std::string exactly = path + "abcdefgh";
  // 3 + 13 * 9 + 8 = 128, the longest full name accepted.
  const Resolution fits = resolve(exactly, boardDrives());
  EXPECT_EQ(fits.error, 0);
  EXPECT_EQ(fits.fullName.size(), 128U);
  // A trailing dot stays in the full name and makes it 129.
  EXPECT_EQ(resolve(path + "abcdefgh.", boardDrives()).error, 64);
  // The limit is on the full name, not on what was written.
  EXPECT_EQ(resolve("\\" + std::string(200, 'x'), boardDrives()).fullName, R"(C:\XXXXXXXX.XXX)");
  // The name passes 128 on the way, but the length is checked only after ".." has taken the last
  // component back to 120.
  EXPECT_EQ(resolve(path + R"(abcdefgh.txt\..)", boardDrives()).error, 0);
  // Nine components of twelve, their separators and one of seven: 124.
  std::vector<std::string> deepPath(9, std::string(11, 'a'));
  // With the separator after it and the three characters of the root, the directory alone comes to
  // 128, so a single further character is too much.
  deepPath.emplace_back(7, 'a');
  const DriveTable deep = boardDrives(deepPath);
  EXPECT_EQ(resolve("", deep).fullName.size(), 128U);
  EXPECT_EQ(resolve("x", deep).error, 64);
}

// What follows the colon is not looked at, so "com2:x" counts.
TEST(IsDeviceNameTest, FourLettersOfAKnownDeviceThenAColon) {
  for (const char* name : {"KYBD:", "kybd:", "Scrn:", "CONS:", "COM1:", "com2:x",
                           "LPT1:", "lpt2:", "LPT3:", "PIPE:anything"}) {
    EXPECT_TRUE(isDeviceName(name)) << name;
  }
  // The colon has to be the fifth character: "NUL:" is too short, and "KYBDX:" and "C:KYBD:" have
  // something else in that place.
  for (const char* name : {"KYBD", "COM3:", "NUL:", "KYBDX:", "C:KYBD:", "LPT:", "", "kybd.txt"}) {
    EXPECT_FALSE(isDeviceName(name)) << name;
  }
}

// Every DOS form is a valid DOS name: what DOS cannot hold is left out, the
// last dot starts the extension, and nothing is left for a hidden file.
TEST(DosComponentTest, HostNamesAndTheirDosForm) {
  // A name without a dot runs over into an extension, as UPLOADSA.REA shows, but one that has an
  // extension is cut at eight, as VERYLONG.TXT shows. Dots before the last are dropped first, so
  // "archive.tar.gz" is shortened as "archivetar.gz". In " .txt" only the extension is left once
  // the blank is gone, and that makes no name.
  const std::map<std::string, std::string> cases = {{"files.bbs", "FILES.BBS"},
                                                    {"UploadsArea", "UPLOADSA.REA"},
                                                    {"readme.first", "README.FIR"},
                                                    {"my file", "MYFILE"},
                                                    {"Uploads Long Name", "UPLOADSL.ONG"},
                                                    {"\xe9t\xe9", "\xe9T\xe9"},
                                                    {"a.b.c", "AB.C"},
                                                    {"verylongname.txt", "VERYLONG.TXT"},
                                                    {"archive.tar.gz", "ARCHIVET.GZ"},
                                                    {".hidden", ""},
                                                    {".", ""},
                                                    {"..", ""},
                                                    {"", ""},
                                                    {" .txt", ""},
                                                    {"+++", ""},
                                                    {"a*b", "AB"},
                                                    {"a?b", "AB"},
                                                    {"back\\slash", "BACKSLAS.H"},
                                                    {"a+b", "AB"},
                                                    {"tab\there", "TABHERE"},
                                                    {" +x.y", "X.Y"},
                                                    {"..a.b", ""}};
  for (const auto& [host, dos] : cases) {
    EXPECT_EQ(dosComponent(host), dos) << host;
    // dosInitial walks the host name by itself and must skip the same characters as dosComponent;
    // if the two drift apart, a search that filters by the initial would miss files.
    EXPECT_EQ(dosInitial(host), dos.empty() ? '\0' : dos.front()) << host;
    if (!dos.empty()) {
      // Making the form of a DOS form must change nothing.
      EXPECT_EQ(dosComponent(dos), dos) << host;
    }
  }
}

}  // namespace
}  // namespace tagsmith

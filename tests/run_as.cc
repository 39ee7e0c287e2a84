// run_as: starts a program as another user, for the tests of who a run is.
//
//   run_as USER GROUP GROUPS SETID PROGRAM [ARGUMENT...]
//
// GROUPS is a comma-separated list of supplementary groups, or "-" for
// none.  SETID "keep" leaves the program the right to change its ids (it
// has it when USER is 0); "drop" takes it away first, so a program started
// as root cannot become anyone else.
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fputs("usage: run_as USER GROUP GROUPS keep|drop PROGRAM [ARGUMENT...]\n", stderr);
    return 125;
  }
  const uid_t user = static_cast<uid_t>(std::stoul(argv[1]));
  const gid_t group = static_cast<gid_t>(std::stoul(argv[2]));
  std::vector<gid_t> groups;
  if (std::string(argv[3]) != "-") {
    std::stringstream list(argv[3]);
    for (std::string one; std::getline(list, one, ',');) groups.push_back(std::stoul(one));
  }
  const bool dropSetId = std::string(argv[4]) == "drop";
  // Out of the bounding set, the rights are not given back by the exec,
  // root or not.
  if (dropSetId && (::prctl(PR_CAPBSET_DROP, CAP_SETUID, 0, 0, 0) != 0 ||
                    ::prctl(PR_CAPBSET_DROP, CAP_SETGID, 0, 0, 0) != 0)) {
    std::perror("run_as: prctl");
    return 125;
  }
  if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(group, group, group) != 0 ||
      ::setresuid(user, user, user) != 0) {
    std::perror("run_as");
    return 125;
  }
  ::execv(argv[5], argv + 5);
  std::perror("run_as: exec");
  return 126;
}

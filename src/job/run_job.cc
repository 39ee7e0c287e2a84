#include "job/run_job.h"

#include "job/error_handler.h"
#include "job/screens.h"
#include "job/upload_pass.h"

namespace tagsmith {

void runJob(Job& job, ErrorTrap& trap) {
  job.run.statement([&] { trap.installTrap([&] { onRunError(job, trap); }); });
  showOpeningScreen(job);
  runUploadPass(job);
  showClosingScreen(job);
  trap.endRun();
}

}  // namespace tagsmith

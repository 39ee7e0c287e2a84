// DirectStatements: the job's statements run as plain calls, without the
// trap, so a benchmark or a fuzz target sees a raised RunError directly.
#pragma once

#include "runtime/base/statements.h"

namespace tagsmith {

class DirectStatements final : public Statements {
 public:
  void statement(FunctionRef<void()> body, SourcePlace) override { body(); }
  bool condition(FunctionRef<bool()> test, SourcePlace) override { return test(); }
};

}  // namespace tagsmith

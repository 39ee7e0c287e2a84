// Statements: how the job's code hands its statements to the error trap.
//
// The job is written as a sequence of statements, each a small callable:
// a service call together with the computing of its operands, an
// assignment, or the test of a loop or a condition.  ErrorTrap runs them
// under its resume rules; DirectStatements runs them as plain calls, so unit
// tests of the job see a raised RunError directly.
#pragma once

#include <functional>
#include <source_location>

namespace tagsmith {

class Statements {
 public:
  virtual ~Statements() = default;
  virtual void statement(const std::function<void()>& body,
                         std::source_location where = std::source_location::current()) = 0;
  virtual bool condition(const std::function<bool()>& test,
                         std::source_location where = std::source_location::current()) = 0;
};

class DirectStatements final : public Statements {
 public:
  void statement(const std::function<void()>& body, std::source_location) override { body(); }
  bool condition(const std::function<bool()>& test, std::source_location) override {
    return test();
  }
};

}  // namespace tagsmith

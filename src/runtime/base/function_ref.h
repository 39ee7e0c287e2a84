// FunctionRef: a call of some callable, passed down without owning it.
//
// A statement of the job is a lambda handed to the trap for the length of
// one call.  std::function would copy it into storage of its own (on the
// heap once it captures more than two references) and call it through a
// manager; the job runs a handful of statements for every line of every
// file list it copies, so it gets this instead: a pointer to the caller's
// lambda and one function that calls it.  The lambda must outlive the
// FunctionRef, which a temporary passed as an argument always does.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tagsmith {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
 public:
  // Implicit, so that a lambda is passed where a FunctionRef is taken; the
  // constraint keeps copies and moves of a FunctionRef off this overload,
  // which the forwarding-reference check cannot see.
  // NOLINTBEGIN(google-explicit-constructor, bugprone-forwarding-reference-overload)
  template <typename Callable>
  requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
           std::is_invocable_r_v<Result, Callable&, Args...>) FunctionRef(Callable&& callable)
  noexcept
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        call_([](void* object, Args... args) -> Result {
          return (*static_cast<std::remove_reference_t<Callable>*>(object))(
              std::forward<Args>(args)...);
        }) {}
  // NOLINTEND(google-explicit-constructor, bugprone-forwarding-reference-overload)

  Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  Result (*call_)(void*, Args...);
};

}  // namespace tagsmith

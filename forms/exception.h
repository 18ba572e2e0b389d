/* exception.h -- the toolkit's exception, shown to the user by the application */
#ifndef VORELK_FORMS_EXCEPTION_H
#define VORELK_FORMS_EXCEPTION_H

#include <exception>
#include <string>

namespace forms {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The window system cannot be reached, so nothing can be shown: the caller
// reports it on the console instead of through the application.
class EDisplayUnavailable : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace forms

#endif

// The error classes every part of the module shares.
#ifndef JX_XXLIB_XXERROR_H
#define JX_XXLIB_XXERROR_H

#include <exception>
#include <string>

// Base of the module's own errors: carries a message text.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  const std::string& Msg() const noexcept { return Message; }

 private:
  std::string Message;
};

// The silent abort: ends an operation (Esc on the progress bar, a request the
// module cannot serve) without any message to anybody.
class EAbort : public Exception {
 public:
  EAbort() : Exception(std::string()) {}
};

// An operating-system call failed; Code is what GetLastError gave.
class EOSError : public Exception {
 public:
  EOSError(std::string message, unsigned long code) : Exception(std::move(message)), Code(code) {}
  unsigned long Code;
};

#endif  // JX_XXLIB_XXERROR_H

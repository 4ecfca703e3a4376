// Where the module's errors meet the host. The host's frames cannot unwind a
// C++ exception, so every call the host makes into the module (the ten
// exports and the settings dialog's procedure) runs its work through
// AnswerHost, and this is the one place that tells the silent abort from
// every other error.
#ifndef JX_PLUGIN_BOUNDARY_H
#define JX_PLUGIN_BOUNDARY_H

#include "xxlib/xxerror.h"

// What the host gets back when the work of a call does not finish: Aborted
// when it ended in the silent abort (EAbort: Esc, a request the module cannot
// serve), Failed for any other error.
template <typename R>
struct TxxHostAnswers {
  R Failed;
  R Aborted;
};

// Runs work and answers its result; an error that ends it answers the
// matching one of answers instead, and nothing leaves.
template <typename R, typename Work>
R AnswerHost(const TxxHostAnswers<R>& answers, Work&& work) noexcept {
  try {
    return work();
  } catch (const EAbort&) {
    return answers.Aborted;
  } catch (...) {
    return answers.Failed;
  }
}

// For a call with nothing to answer: an error ends the work, and the host
// keeps whatever was written for it before that.
template <typename Work>
void AnswerHost(Work&& work) noexcept {
  try {
    work();
  } catch (...) {
  }
}

#endif  // JX_PLUGIN_BOUNDARY_H

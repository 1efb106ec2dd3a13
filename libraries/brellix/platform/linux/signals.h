// Signals are the host's: the layer blocks them where it must and takes none it did not
// cause.
#ifndef BRELLIX_LINUX_SIGNALS_H
#define BRELLIX_LINUX_SIGNALS_H

#include <signal.h>

// Blocks every signal on this thread for its life: a thread started meanwhile inherits
// the mask and takes none of the host's signals.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked();
  ~AllSignalsBlocked();
  AllSignalsBlocked(const AllSignalsBlocked &) = delete;
  AllSignalsBlocked &operator=(const AllSignalsBlocked &) = delete;

 private:
  sigset_t previous_;
};

// For its life, a write of this thread to a socket whose server has gone raises no SIGPIPE
// that a host which does not ignore it would die of: that one is held back and dropped.
// A SIGPIPE sent to the process meanwhile is left pending for the host, as is everything
// on a thread that had SIGPIPE blocked already.
class OwnSigpipeHeld {
 public:
  OwnSigpipeHeld();
  ~OwnSigpipeHeld();
  OwnSigpipeHeld(const OwnSigpipeHeld &) = delete;
  OwnSigpipeHeld &operator=(const OwnSigpipeHeld &) = delete;

 private:
  bool blocked_before_;
};

#endif

// The one message of a feature the program does not carry out. The
// dispatcher's stand-in handler and the few such features of the subsystems
// all answer through it, so the user reads the same sentence everywhere.
#pragma once

// Tells the user that a command's feature is not available yet, naming the
// command as the user finds it, menu and item ("File > Print..."), else by
// its string; returns 0.
int CommandNotAvailable(int command);
// While it lives (user-interface thread), a stand-in reached names this
// command instead: the one the user chose, of which the missing one is a step.
struct NotAvailableAs {
  explicit NotAvailableAs(int command);
  ~NotAvailableAs();
  NotAvailableAs(const NotAvailableAs &) = delete;
  NotAvailableAs &operator=(const NotAvailableAs &) = delete;

 private:
  int keep_;
};
// The same sentence for a feature named by the caller ("Help"); returns 0.
int FeatureNotAvailable(const char *what);

#pragma once
// The remote breakpoints at shutdown: their objects are deleted, and the console gets back
// the words their XOPs replaced, so that the program left on it does not run into a
// breakpoint nobody answers.
class CRemoteSystem;

// Puts each saved word back where the console still holds the breakpoint word (a
// breakpoint read from a list and never placed has no known word and leaves memory
// alone), deletes each breakpoint once and empties the map.  A link without time-out gets
// one for this, so that a console that is gone cannot hold up the exit.  Answers the
// number of words put back.
int ReleaseRemoteBreakpoints(CRemoteSystem& remote);

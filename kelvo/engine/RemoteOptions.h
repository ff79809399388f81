#pragma once
// What the Options sheet's Remote page does to the remote console's link: the lines and
// contact mode a setting names, the page's "Test" and "Move it".
#include "kelvo/engine/Options.h"

class CPioLink;
class CRemoteSystem;

// The PC port, "Handshake in:", "Handshake out:" and contact mode of the settings; the
// time-out and the XOP are left to the caller.
void GiveLinkLines(CPioLink& link, const COptions& settings);

// "Test": the link takes the page's port, lines and contact mode, and a short time-out
// for the test, and is opened with its messages on; when the hook answers, the page's
// hook location and workspace become what it reports and "It worked!" is shown.  The
// link then takes the page's time-out.  The link keeps what it was given even when the
// sheet is cancelled.  1 when the hook answered.
int TestRemoteLink(CRemoteSystem& remote, COptions& page);

// "Move it": the hook routine moves to the page's location and workspace; "Operation
// failed" when it cannot.  1 on success.
int MoveRemoteHook(CRemoteSystem& remote, const COptions& page);

// The bridge's one piece of state: whether the platform connected its thunk table when the
// library was loaded. Without the connection the 16-bit half cannot reach the bridge, and an
// entry reached some other way refuses to run.
#pragma once

namespace lumo::bridge {

bool ThunkConnected();

}  // namespace lumo::bridge

/*
 * Keeps the call log and the per-file behaviour that the fakes and the tests share: Record appends
 * to the log, CallsOf and Count filter it by a linear scan, and BehaviourOf fills unset fields
 * only in the copy it returns.
 */
#include "controller/tests/fakes/fake_world.h"

namespace lumo::controller_test {

FakeWorld& FakeWorld::Get() {
  static FakeWorld world;
  return world;
}

// Assigns over the one instance, so references from Get stay valid while the log, transports and
// settings return to their defaults.
void FakeWorld::Reset() { *this = FakeWorld(); }

void FakeWorld::Record(const std::string& who, const std::string& what, int64_t first,
                       int64_t second) {
  calls.push_back({who, what, first, second});
}

TransportBehaviour FakeWorld::BehaviourOf(const std::string& file) const {
  auto found = transports.find(file);
  TransportBehaviour behaviour = found != transports.end() ? found->second : TransportBehaviour();
  if (behaviour.name.empty()) behaviour.name = file;
  if (behaviour.profile.RowCount == 0) behaviour.profile = defaultProfile;
  return behaviour;
}

std::vector<Call> FakeWorld::CallsOf(const std::string& who) const {
  std::vector<Call> result;
  for (const Call& call : calls) {
    if (call.who == who) result.push_back(call);
  }
  return result;
}

int FakeWorld::Count(const std::string& who, const std::string& what) const {
  int count = 0;
  for (const Call& call : calls) count += call.who == who && call.what == what ? 1 : 0;
  return count;
}

}  // namespace lumo::controller_test

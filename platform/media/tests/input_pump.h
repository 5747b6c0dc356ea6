// Letting a sound input that plays a file at the fast pace run to the end of it.
#pragma once

namespace lumo::media::test {

// Handles this thread's messages until every open sound input has handed back all it will and
// nothing it set off is left to handle. A file at the fast pace ends, so this ends too.
void PumpUntilInputsDrained();

}  // namespace lumo::media::test

#pragma once
// What this binary is: the project's version and the git revision it was built from
// ("unknown" outside a git checkout, "-modified" when the tree had uncommitted changes).

namespace portivo {
const char* BuildVersion();
const char* BuildRevision();
}  // namespace portivo

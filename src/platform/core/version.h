// The program's version, from the one number in CMakeLists.txt, with the git commit when built from a
// checkout.
#pragma once

namespace destruct {

/// "0.9.0", or "0.9.0 (git 1a2b3c4d5e6f)" from a checkout; static storage.
const char* versionText();

} // namespace destruct

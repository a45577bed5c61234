#include "operator/password.h"

// Linked into every test that can set a password: the cheapest hash keeps those tests quick
// and is checked exactly like the program's own.
namespace {
[[maybe_unused]] const bool light = (zozi::password::setCost(zozi::password::Cost::Minimum), true);
}

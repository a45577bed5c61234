#pragma once
// Waits that keep the screens live: a nested event loop ended by a single-shot timer.

namespace zozi {

// Espera: returns after ms milliseconds while events go on being processed.
void espera(int ms);

} // namespace zozi

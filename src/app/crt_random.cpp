/*
 * Keeps one process-wide cCrtRandom, made on the first call to GameRandom.
 */
#include "app/crt_random.h"

namespace m4::app {

cCrtRandom& GameRandom() {
  static cCrtRandom generator;
  return generator;
}

}  // namespace m4::app

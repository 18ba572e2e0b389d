/* crc_engine_kernel.h -- which of CrcEngine's two paths runs: for the tests and the benchmark */
#ifndef VORELK_CALC_CRC_ENGINE_KERNEL_H
#define VORELK_CALC_CRC_ENGINE_KERNEL_H

#include "calc/crc_engine.h"

namespace calc {

// An engine folds with carry-less multiplication where the processor has it
// (PCLMULQDQ and SSE4.1) and uses its byte tables otherwise and for short
// runs. Both give the same results; these let a check run each one alone.
struct CrcEngineKernel {
  // Whether this processor can fold.
  static bool FoldingSupported();
  // Whether the engine folds its long runs.
  static bool Folds(const CrcEngine& engine) { return engine.folding_; }
  // The engine on its tables alone (false), or folding (true): false and the
  // engine unchanged when folding is asked for and the processor cannot.
  static bool UseFolding(CrcEngine& engine, bool folding);
};

}  // namespace calc

#endif

#!/usr/bin/env bash
# Every libFuzzer target for a short while (30 s each unless JX_FUZZ_SECONDS
# says otherwise), after the kept reproducers; any finding fails the stage.
set -euo pipefail
exec bash "$JX_ROOT/scripts/fuzz.sh" "${JX_FUZZ_SECONDS:-30}"
